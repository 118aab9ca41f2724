#pragma once

class QComboBox;

namespace vardomel {

// For a drop-down list whose choice writes at once (a rights level): the user's choice is
// made in the open list, by Return or a click, so that stepping through the entries writes
// nothing. On the closed box the arrow keys, Page Up and Down, Home and End open the list on
// the entry shown instead of choosing the next one, and the mouse wheel leaves it alone; in
// the open list F4 and Alt+Up choose the entry shown, as Return does, and Escape keeps the
// old one.
void ChooseInOpenListOnly(QComboBox& box);

} // namespace vardomel
