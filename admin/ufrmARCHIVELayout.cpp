// The administration main window's menu bar, tool bar and status bar, and what each of
// their commands runs.

#include "admin/ufrmARCHIVE.h"
#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uPics.h"
#include "data/uArchParameters.h"
#include "platform/ui/mnemonics.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace vardomel::admin {

namespace {

constexpr int kToolButtonSize = 24;

struct ToolButtonLook
{
    const char* Name;
    const char* Hint;
    int Picture; // in the shared tool bar list
};

constexpr ToolButtonLook kToolButtons[] = {
    {"btnConnect", "Connect", 0},
    {"btnDisconnect", "Disconnect", 1},
    {"btnSetViewer", "Viewer/editors", 11},
    {"btnLibraries", "Create/Delete/Edit libraries", 26},
    {"btnDomainMnger", "Domain management", 24},
    {"btnEmpAdmin", "User management", 13},
    {"btnTemplsys", "Templates", 14},
    {"btnHelp", "Help", 22},
    {"btnExit", "Exit", 15},
};

QAction* AddMenuItem(QMenu& menu, const char* name, const char* caption)
{
    QAction* item = menu.addAction(QLatin1String(caption));
    item->setObjectName(QLatin1String(name));
    return item;
}

} // namespace

void TfrmARCHIVE::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("SeSkinMenuBar1"));
    const auto topMenu = [bar](const char* name, const char* caption) {
        QMenu* menu = bar->addMenu(QLatin1String(caption));
        menu->setObjectName(QLatin1String(name));
        return menu;
    };

    mnuDb = topMenu("mnuDb", "Database");
    mniNLSs = mnuDb->addMenu(QStringLiteral("Language"));
    mniNLSs->setObjectName(QStringLiteral("mniNLSs"));
    mniNLSs->menuAction()->setObjectName(QStringLiteral("mniNLSsItem"));
    mnuConnect = AddMenuItem(*mnuDb, "mnuConnect", "Log on");
    mnuDisconnect = AddMenuItem(*mnuDb, "mnuDisconnect", "Log off");
    AddMenuItem(*mnuDb, "mnuChngPas", "Change password");
    mnuDb->addSeparator();
    Mnemonics::PreferLetter(*AddMenuItem(*mnuDb, "mnuExit", "Exit"), QLatin1Char('x'));

    QMenu* administration = topMenu("mnuAdmin", "Administration");
    QAction* showTools = AddMenuItem(*administration, "mnuShowTools", "Show tool buttons");
    showTools->setCheckable(true);
    showTools->setChecked(true);
    AddMenuItem(*administration, "mnuSetViewer", "Viewers and editors");
    AddMenuItem(*administration, "mnuLibraries", "Libraries");
    AddMenuItem(*administration, "mnuDomains", "Domains");
    AddMenuItem(*administration, "mnuUsers", "Users");
    AddMenuItem(*administration, "mnuTemplates", "Templates");

    QMenu* help = topMenu("mnuHelpMenu", "Help");
    AddMenuItem(*help, "mnuWebHelp", "Help on the WEB");
    help->addSeparator();
    AddMenuItem(*help, "mnuHelp", "About...");
}

void TfrmARCHIVE::BuildToolBar()
{
    SeSkinToolBar1 = addToolBar(QStringLiteral("Tools"));
    SeSkinToolBar1->setObjectName(QStringLiteral("SeSkinToolBar1"));
    SeSkinToolBar1->setMovable(false);
    SeSkinToolBar1->setIconSize(QSize(kToolButtonSize - 4, kToolButtonSize - 4));
    const TfrmPics* pics = Program().frmPics;
    for (const ToolButtonLook& look : kToolButtons) {
        auto* button = new QToolButton(SeSkinToolBar1);
        button->setObjectName(QLatin1String(look.Name));
        button->setToolTip(QLatin1String(look.Hint));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFixedSize(kToolButtonSize, kToolButtonSize);
        button->setAutoRaise(true);
        if (pics)
            button->setIcon(pics->imlTools.Icon(look.Picture));
        SeSkinToolBar1->addWidget(button);
    }
    btnConnect = SeSkinToolBar1->findChild<QToolButton*>(QStringLiteral("btnConnect"));
    btnDisconnect = SeSkinToolBar1->findChild<QToolButton*>(QStringLiteral("btnDisconnect"));
}

void TfrmARCHIVE::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatBar"));
    bar->setSizeGripEnabled(false);
    for (size_t i = 0; i < statusPanels_.size(); ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatBarPanel%1").arg(i));
        panel->setFixedWidth(StatusPanelWidths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        TLvwSubs::MarkPlain(*panel); // shows texts already translated
        const bool last = i + 1 == statusPanels_.size();
        if (last) {
            // The panels are wider than the window at its first size: the last one takes
            // what is left, up to its width, instead of pushing the window wider.
            panel->setMinimumWidth(0);
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        bar->addWidget(panel, last ? 1 : 0);
        statusPanels_[i] = panel;
    }
}

// Each menu item with a command runs the handler of its tool button.
void TfrmARCHIVE::ConnectHandlers()
{
    const auto bind = [this](std::initializer_list<const char*> names,
                             const std::function<void()>& handler) {
        for (const char* name : names) {
            if (auto* button = findChild<QToolButton*>(QLatin1String(name)))
                connect(button, &QToolButton::clicked, this, handler);
            else if (auto* item = findChild<QAction*>(QLatin1String(name)))
                connect(item, &QAction::triggered, this, handler);
        }
    };
    const auto opener = [this](AdminWindowFactories::Opener AdminWindowFactories::*which) {
        return [this, which] { OpenWindow(factories_.*which); };
    };
    bind({"btnConnect", "mnuConnect"}, [this] { btnConnectClick(); });
    bind({"btnDisconnect", "mnuDisconnect"}, [this] { btnDisconnectClick(); });
    bind({"mnuChngPas"}, [this] { btnChngPasClick(); });
    bind({"btnExit", "mnuExit"}, [this] { btnExitClick(); });
    bind({"btnSetViewer", "mnuSetViewer"}, opener(&AdminWindowFactories::ViewerSettings));
    bind({"btnLibraries", "mnuLibraries"}, opener(&AdminWindowFactories::Libraries));
    bind({"btnDomainMnger", "mnuDomains"}, opener(&AdminWindowFactories::Domains));
    bind({"btnEmpAdmin", "mnuUsers"}, opener(&AdminWindowFactories::Users));
    bind({"btnTemplsys", "mnuTemplates"}, opener(&AdminWindowFactories::Templates));
    bind({"btnHelp", "mnuWebHelp"}, [this] { btnHelpClick(); });
    bind({"mnuHelp"}, [this] { mnuHelpClick(); });
    connect(mnuDb, &QMenu::aboutToShow, this, [this] { mnuDbBeforeDropDown(mnuDb); });
}

// The one place that sets the commands' states. Log on is enabled while nobody is logged on,
// Log off while someone is (its menu item also before the first logon). A window command
// needs a logon and its window: without them it is disabled.
void TfrmARCHIVE::RefreshCommands()
{
    const TfrmArchParameters* cache = Cache();
    const bool connected = cache && cache->Connected();
    btnConnect->setEnabled(!connected);
    mnuConnect->setEnabled(!connected);
    btnDisconnect->setEnabled(connected);
    mnuDisconnect->setEnabled(connected || !logonTried_);

    struct Command
    {
        const char* Button;
        const char* Item;
        bool Built;
    };
    const Command commands[] = {
        {"btnSetViewer", "mnuSetViewer", bool(factories_.ViewerSettings)},
        {"btnLibraries", "mnuLibraries", bool(factories_.Libraries)},
        {"btnDomainMnger", "mnuDomains", bool(factories_.Domains)},
        {"btnEmpAdmin", "mnuUsers", bool(factories_.Users)},
        {"btnTemplsys", "mnuTemplates", bool(factories_.Templates)},
    };
    for (const Command& command : commands) {
        const bool enabled = command.Built && connected;
        findChild<QToolButton*>(QLatin1String(command.Button))->setEnabled(enabled);
        findChild<QAction*>(QLatin1String(command.Item))->setEnabled(enabled);
    }
}

} // namespace vardomel::admin
