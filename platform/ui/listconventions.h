#pragma once

class QApplication;

namespace vardomel {

// How every list and tree of the program answers the keys, so that the keys act on the row
// the frame shows: Space selects the current row and stays on it (a blank typed in the middle
// of a type-ahead search still searches, and a check box in the current cell still takes
// it), and toggles the row's check box where the list selects whole rows and the box is in
// another column; and a list that gets the focus with a current row and nothing selected selects
// that row, so that Copy, Cut, Return and Delete act on it. Installed once however often it is
// called.
void InstallListConventions(QApplication& application);

} // namespace vardomel
