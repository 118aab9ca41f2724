#pragma once

class QWidget;

namespace vardomel {

// Gives every control of the window that takes the focus a name for screen readers, where it
// has none of its own (a button's caption, a name the window set):
// - a field that follows a label in its layout (the label of a form row, the cell to its left
//   or above it in a grid, the item before it in a row or column) becomes the label's buddy,
//   so that it is read by the label's caption and reached by the label's underlined letter;
// - else it is named by its hint, or by its own container's hint;
// - else by the title of the group box around it.
// A control named with NameForScreenReaders takes that name in the language shown, before all
// of these. Names taken from captions, hints and those names are taken again at each call, so
// a window calls this whenever it shows other captions (after a translation); it runs when a
// window is shown.
void NameControlsForScreenReaders(QWidget& window);

// Names a control that no caption or hint on screen stands for (a list that fills its pane):
// english is the name in English, read in the language shown through the program-wide
// translation. A control that gives the focus to one inside it passes the name on to that.
void NameForScreenReaders(QWidget& control, const char* english);

} // namespace vardomel
