#pragma once

class QApplication;

namespace vardomel {

// Where the keys go, for every window of the program: Ctrl+Tab and Ctrl+PgDn (Ctrl+Shift+Tab
// and Ctrl+PgUp backwards) switch the page of the innermost tab widget around the control with
// the focus, whichever control that is, and the focus moves to the new page; every tool button
// is named for assistive tools by its hint, in the language shown, and the other controls of a
// window as NameControlsForScreenReaders names them, when the window is shown.
void InstallFocusConventions(QApplication& application);

} // namespace vardomel
