#pragma once

#include <functional>

class QWidget;

namespace vardomel::admin {

// The windows the administration main window's commands open, one opener each: it creates
// the window owned by the main window, prepares it, shows it modally and frees it. A window
// that is not built yet has an empty opener, and its tool button and menu item stay
// disabled.
struct AdminWindowFactories
{
    using Opener = std::function<void(QWidget& owner)>;
    Opener ViewerSettings; // TfrmViewSettings
    Opener Libraries;      // TfrmLibrAdm, prepared by Prepare
    Opener Domains;        // TfrmDomainAdm, prepared by Prepare
    Opener Users;          // TfrmEmpAdmin, prepared by RefreshDepartmentTree
    Opener Templates;      // TfrmTemlateSys
};

// The openers of the running program; main() installs them before the main window is made.
AdminWindowFactories& AdminWindowFactoriesOfProgram();

// Installs the opener of every window the administration program has.
void InstallAdministrationWindows();

} // namespace vardomel::admin
