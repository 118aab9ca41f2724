/*
 * Starts the client or the administration program inside the test process, over a demo archive
 * written to a temporary folder. The screen size, host name, message boxes and modal dialogs are
 * replaced by test functions, and the program is driven through the object names of its windows,
 * menus and views. Every modal dialog passes through RunModal. RunModal shows the dialog, records
 * its name and title, runs once the step registered for it by WhenShown, then hides it and returns
 * its result. A step must therefore be registered before the command that opens its dialog. Stop,
 * Start and Restart rebuild the program objects while the archive and settings stay.
 */
#include "programinlanguage.h"

#include "admin/adminidentity.h"
#include "admin/uAdminWindowFactories.h"
#include "admin/ufrmDomainAdm.h"
#include "client/common/program.h"
#include "client/dialogs/uDlgSearchProgress.h"
#include "client/shell/uWindowFactories.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uLangConsts.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/qttranslation.h"
#include "platform/ui/screenseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/widgetmessagebox.h"
#include "tests/cache/cachefixture.h"
#include "tools/mkarchive/mkarchive.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

namespace Box = vardomel::MessageBoxSeam;
using vardomel::Program;

std::vector<ProgramRun> EveryProgramAndLanguage()
{
    // Client runs come first, then Admin runs, each over every language index.
    std::vector<ProgramRun> runs;
    for (const ProgramKind program : {ProgramKind::Client, ProgramKind::Admin})
        for (int language = 0; language < TLangConsts::LanguageCount; ++language)
            runs.push_back({program, language});
    return runs;
}

std::string NameOfRun(const ProgramRun& run)
{
    // The names follow language-index order, so {Admin, 2} gives "AdminRussian". Language must be
    // below the six names listed.
    static const char* const languages[] = {"English", "German",  "Russian",
                                            "French",  "Italian", "Spanish"};
    return std::string(run.Program == ProgramKind::Client ? "Client" : "Admin") +
           languages[run.Language];
}

namespace {

void TypeInto(QDialog& dialog, const char* name, const QString& text)
{
    // A field missing from the dialog is skipped without notice.
    if (auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name))) {
        edit->clear();
        // The text is typed key by key rather than set, so the field reacts as it would to typing.
        QTest::keyClicks(edit, text);
    }
}

} // namespace

::testing::AssertionResult QtCatalogueInstalled(int language)
{
    // Returning an AssertionResult lets the caller's EXPECT print the missing file's path.
    const QString file = vardomel::QtCatalogueFile(TLangConsts::LanguageCodes().at(language));
    if (QFile::exists(file))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "Qt's own texts cannot be shown in "
           << TLangConsts::LanguageNames().at(language).toStdString() << ": " << file.toStdString()
           << " is missing (Debian package qt6-translations-l10n, installed by "
              "scripts/install-deps)";
}

QStringList ButtonCaptions(const QString& text, int type, int buttons)
{
    // This builds the same box the program would show, without showing it.
    const std::unique_ptr<QMessageBox> box = vardomel::MakeMessageBox(text, type, buttons);
    QStringList captions;
    for (const QAbstractButton* button : box->buttons())
        captions << QString(button->text()).remove(QLatin1Char('&'));
    return captions;
}

ProgramInLanguage::ProgramInLanguage(ProgramKind kind) : kind_(kind)
{
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    // If the archive cannot be written, the constructor returns before any seam is installed or
    // the program started, and error_ holds the reason.
    if (!dir_.isValid() || !vardomel::mkarchive::WriteArchive(dir_.path(), options, &error_)) {
        error_ = QStringLiteral("no demo archive: ") + error_;
        return;
    }
    vardomel::ScreenSeam::Install([] { return QSize(1024, 768); });
    vardomel::HostNameSeam::Install([] { return QStringLiteral("WS-042"); });
    // Every question is counted, its button captions are collected in BoxButtons, and it is
    // answered with Abort.
    Box::Install([this](const QString& text, int type, int buttons) {
        ++BoxesShown;
        BoxButtons += ButtonCaptions(text, type, buttons);
        return int(Box::AnswerAbort);
    });
    Box::InstallNotice([this](const QString&) { ++BoxesShown; });
    // All modal dialogs are routed to RunModal, so no exec() blocks the test.
    vardomel::ModalSeam::Install([this](QDialog& dialog) { return RunModal(dialog); });
    Start();
}

ProgramInLanguage::~ProgramInLanguage()
{
    // The program is stopped while the seams are still installed. Only then is an empty function
    // put in each seam this object set.
    Stop();
    Box::Install({});
    Box::InstallNotice({});
    vardomel::ModalSeam::Install({});
    vardomel::ScreenSeam::Install({});
    vardomel::HostNameSeam::Install({});
}

void ProgramInLanguage::Restart()
{
    Stop();
    Start();
}

// The windows and the program objects go, as at the program's end; the archive and the
// settings stay.
void ProgramInLanguage::Stop()
{
    // The windows are reset before startup_, so they are gone while the program objects still
    // exist.
    mainWindow_ = nullptr;
    adminWindow_.reset();
    clientWindows_.main.reset();
    clientWindows_.clipboard.reset();
    clientWindows_.viewer.reset();
    startup_.reset(); // withdraws the program objects
    // The factories and Program() are emptied, so the next Start begins from nothing.
    vardomel::admin::AdminWindowFactoriesOfProgram() = {};
    WindowFactoriesOfProgram() = {};
    Program() = vardomel::ProgramObjects();
}

// As each program's main() starts it.
void ProgramInLanguage::Start()
{
    // The about box is reset on every start, because LanguageIndex is read from it.
    AboutBox() = TAboutBox();
    if (kind_ == ProgramKind::Client)
        StartTheClient();
    else
        StartTheAdministration();
}

// The client's own start, with its window factories.
void ProgramInLanguage::StartTheClient()
{
    startup_ = std::make_unique<vardomel::ProgramStartup>(dir_.path(), ProductIdentity::Client());
    // On failure, mainWindow_ stays null and error_ says which program did not start.
    if (vardomel::StartClient(*startup_, &clientWindows_) != vardomel::StartupOk) {
        error_ = QStringLiteral("the client did not start");
        return;
    }
    mainWindow_ = clientWindows_.main.get();
}

// The administration program's start as admin/main.cpp does it, with the same window
// openers.
void ProgramInLanguage::StartTheAdministration()
{
    startup_ = std::make_unique<vardomel::ProgramStartup>(dir_.path(),
                                                          vardomel::admin::AdminProductIdentity());
    if (startup_->CreateProgramObjects() != vardomel::StartupOk) {
        error_ = QStringLiteral("the administration program did not start");
        return;
    }
    // This must follow CreateProgramObjects, and the windows are installed before the main window
    // is made.
    startup_->CreateSessionHolderAndDbpack();
    vardomel::admin::InstallAdministrationWindows();
    adminWindow_ = std::make_unique<vardomel::admin::TfrmARCHIVE>();
    adminWindow_->show();
    mainWindow_ = adminWindow_.get();
}

TLangConsts& ProgramInLanguage::LangConsts() const
{
    return *Program().LangConsts;
}

int ProgramInLanguage::LanguageIndex() const
{
    return Program().AboutBox->LanguageIndex;
}

const QStringList& ProgramInLanguage::Dictionary() const
{
    // The dictionary of the language currently chosen in the about box.
    return Program().frmArchParameters->LanguageList.at(LanguageIndex())->Dictionary;
}

void ProgramInLanguage::SwitchLanguage(int index)
{
    auto* database = mainWindow_->findChild<QMenu*>(QStringLiteral("mnuDb"));
    if (!database)
        return;
    // The items mniNLS<index> exist only after the menu has filled itself, so the signal is sent
    // first. A missing menu or item changes nothing.
    Q_EMIT database->aboutToShow(); // fills the language menu
    if (auto* item = mainWindow_->findChild<QAction*>(QStringLiteral("mniNLS%1").arg(index)))
        item->trigger();
}

void ProgramInLanguage::LogOn(const char* login, const char* password)
{
    // The step is registered before the command, so RunModal finds it when the logon dialog opens.
    WhenShown(QStringLiteral("dlgLogon"), [login, password](QDialog& dialog) {
        TypeInto(dialog, "UsernameEdit", QLatin1String(login));
        TypeInto(dialog, "PasswordEdit", QLatin1String(password));
        if (auto* ok = dialog.findChild<QAbstractButton*>(QStringLiteral("btnOK")))
            ok->click();
    });
    Trigger(kind_ == ProgramKind::Client ? "mniConnect" : "mnuConnect");
}

void ProgramInLanguage::LogOff()
{
    Trigger(kind_ == ProgramKind::Client ? "mniDisconnect" : "mnuDisconnect");
}

bool ProgramInLanguage::Trigger(const char* name)
{
    // A tool button of that name is preferred over an action. The result is false when neither
    // exists.
    if (auto* button = mainWindow_->findChild<QToolButton*>(QLatin1String(name))) {
        button->click();
        return true;
    }
    if (auto* item = mainWindow_->findChild<QAction*>(QLatin1String(name))) {
        item->trigger();
        return true;
    }
    return false;
}

namespace {

// Gives the view the focus as a user's click does.
void Enter(QWidget& view)
{
    // The FocusIn event is sent directly with the mouse reason, so the view reacts as to a click.
    QFocusEvent entered(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&view, &entered);
}

} // namespace

vardomel::TwoPictureTree* ProgramInLanguage::View(const char* name) const
{
    return mainWindow_->findChild<vardomel::TwoPictureTree*>(QLatin1String(name));
}

bool ProgramInLanguage::SelectDemoFolder()
{
    auto* window = clientWindows_.main.get();
    TfrmArchParameters* cache = Program().frmArchParameters;
    // Only the client window has this tree, so in the administration program the result is false.
    if (!window || !cache || !View("trvFolders"))
        return false;
    const TFOLDER* folder =
        OpenFolderPath(*cache, {QStringLiteral("Main library"), QStringLiteral("NORDA"),
                                QStringLiteral("Contracts"), QStringLiteral("2024")});
    if (!folder)
        return false;
    const int folderId = folder->FOLDID;
    window->ShowFolderTree();
    vardomel::TwoPictureTree& tree = *View("trvFolders");
    Enter(tree);
    // Nodes are found by record kind and folder id.
    QTreeWidgetItem* node = tree.FindItem({static_cast<int>(RecordKind::Folder), folderId});
    if (!node || !tree.SelectItem(node))
        return false;
    window->RefreshCommands();
    // Success means the cache's current folder became the selected one, not only that the node was
    // selected.
    return cache->CurrentFolder.FOLDID == folderId;
}

bool ProgramInLanguage::SelectDemoDocument()
{
    if (!SelectDemoFolder() || !View("lvwDocs") || View("lvwDocs")->topLevelItemCount() == 0)
        return false;
    vardomel::TwoPictureTree& documents = *View("lvwDocs");
    Enter(documents);
    // The first row is made current and the whole row selected, replacing any earlier selection.
    documents.setCurrentItem(documents.topLevelItem(0), 0,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    clientWindows_.main->RefreshCommands();
    // The result is true only if the cache then holds a document with a positive id.
    return Program().frmArchParameters->CurrentDocument.DOCID > 0;
}

void ProgramInLanguage::WhenShown(const QString& windowName, std::function<void(QDialog&)> step)
{
    // There is one step per window name; registering again replaces the earlier one.
    steps_[windowName] = std::move(step);
}

bool ProgramInLanguage::WasShown(const QString& windowName) const
{
    // A window counts if RunModal recorded it or if it is a visible top-level window now.
    if (ShownWindows.contains(windowName))
        return true;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == windowName && window->isVisible())
            return true;
    return false;
}

int ProgramInLanguage::RunModal(QDialog& dialog)
{
    // Shown, as exec() shows it, so that what a window does when shown (translating itself
    // among others) is done.
    ShownWindows.append(dialog.objectName());
    // A progress dialog waits for its work's end, as the user does.
    if (qobject_cast<TdlgSearchProgress*>(&dialog))
        return dialog.exec();
    // The result is preset to Rejected, so a dialog the step leaves unanswered returns Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    ShownCaptions[dialog.objectName()] = dialog.windowTitle();
    const auto step = steps_.find(dialog.objectName());
    if (step != steps_.end()) {
        // The step is taken out before it runs. A dialog shown again without a new step therefore
        // runs none, and a step may register the next one for the same name.
        const std::function<void(QDialog&)> run = std::move(step->second);
        steps_.erase(step);
        run(dialog);
    }
    // The dialog is hidden before its result is read, as it would be after exec().
    dialog.hide();
    return dialog.result();
}
