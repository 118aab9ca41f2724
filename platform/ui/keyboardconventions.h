#pragma once

class QApplication;

namespace vardomel {

// What the desktop's keyboard conventions need and Qt does not do on its own, for every
// window of the program: the underlined letters of a window's menu bar and buttons chosen
// when it is shown, those of a menu when it opens (so always from the captions shown, in
// the language shown), F10 opening the first menu of the active window's menu bar, and Return
// pressing the button that has the focus; and the focus and list conventions
// (focusconventions.h, listconventions.h).
void InstallKeyboardConventions(QApplication& application);

} // namespace vardomel
