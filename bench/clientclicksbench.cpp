#include "bench/clientclicksbench.h"

#include "bench/benchtools.h"
#include "client/dialogs/uDlgLogon.h"
#include "client/shell/clientstart.h"
#include "data/uDmFiles.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/steelstyle.h"
#include "platform/ui/twopicturetree.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Box = vardomel::MessageBoxSeam;
using vardomel::TwoPictureTree;

namespace {

constexpr int kRounds = 5;
constexpr double kClickTarget = 0.05;
constexpr double kLogonTarget = 0.1;
// The generated archive's domain manager, who sees and may change every folder.
const char* const kLogin = "USER0";
const char* const kPassword = "pw0";

// Counts the events the application delivers, to tell when a pass of the event loop found
// nothing left to do.
class EventCounter : public QObject
{
public:
    EventCounter() { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent*) override
    {
        ++delivered_;
        return false;
    }
    int TakeCount() { return std::exchange(delivered_, 0); }

private:
    int delivered_ = 0;
};

// Delivers what a change leaves to the event loop until a pass delivers nothing: the layouts
// and paints, and what Qt leaves for a later pass (a view that lays out its rows while it
// paints, or that repaints its columns on a timer after they were resized, paints again).
// The screen is final only then.
void Settle()
{
    static EventCounter counter;
    constexpr int kMostPasses = 10;
    counter.TakeCount();
    for (int pass = 0; pass < kMostPasses; ++pass) {
        QCoreApplication::processEvents();
        if (counter.TakeCount() == 0)
            return;
    }
}

double MillisecondsOf(const std::function<void()>& action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    Settle();
    return timer.nsecsElapsed() / 1e6;
}

// The folders the clicks reach, found in the archive's tables: the folder with the most
// documents, its parent, the drawer above that, the domain folder above the drawer, and the
// middle child of the drawer (the one moved up).
struct ClickTargets
{
    int bulkFolder = -1;
    int bulkParent = -1;
    int drawer = -1;
    int domain = -1;
    int drawerChildren = 0;
    int bulkDocuments = 0;
    int folderToMove = -1;
};

class FolderTable
{
public:
    explicit FolderTable(TdmFiles& files)
        : table_(files.TableOf(TdmFiles::FOLDERS_FILE)),
          id_(table_.RequireField(QStringLiteral("FOLDID"))),
          parent_(table_.RequireField(QStringLiteral("FOLDMASTERID"))),
          order_(table_.RequireField(QStringLiteral("FOLDLOCORDER")))
    {
    }

    int ParentOf(int folderId) const
    {
        const std::vector<int> slots = table_.Find(id_, folderId);
        return slots.empty() ? -1 : table_.AsInteger(slots.front(), parent_);
    }

    // The children's ids by their local order.
    std::vector<int> ChildrenInOrder(int folderId) const
    {
        std::map<int, int> byOrder;
        for (const int slot : table_.Find(parent_, folderId))
            byOrder.emplace(table_.AsInteger(slot, order_), table_.AsInteger(slot, id_));
        std::vector<int> ids;
        for (const auto& [order, id] : byOrder)
            ids.push_back(id);
        return ids;
    }

private:
    const vardomel::Table& table_;
    int id_;
    int parent_;
    int order_;
};

ClickTargets FindTargets(TdmFiles& files)
{
    ClickTargets targets;
    const FolderTable folders(files);
    targets.bulkFolder = FullestFolder(files);
    const vardomel::Table& documents = files.TableOf(TdmFiles::DOCUMENTS_FILE);
    targets.bulkDocuments =
        int(documents.Find(documents.RequireField(QStringLiteral("DOCFOLDID")), targets.bulkFolder)
                .size());
    targets.bulkParent = folders.ParentOf(targets.bulkFolder);
    targets.drawer = folders.ParentOf(targets.bulkParent);
    targets.domain = folders.ParentOf(targets.drawer);
    const std::vector<int> children = folders.ChildrenInOrder(targets.drawer);
    targets.drawerChildren = int(children.size());
    if (!children.empty())
        targets.folderToMove = children[children.size() / 2];
    return targets;
}

// Loads the archive's table files the way the program does; the milliseconds, or a negative
// number with *error set. The first load also finds the click targets.
double LoadMilliseconds(const QString& home, ClickTargets* targets, QString* error)
{
    QElapsedTimer timer;
    timer.start();
    TdmFiles files(home);
    if (!files.DataModuleCreate(error))
        return -1;
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    if (targets)
        *targets = FindTargets(files);
    return milliseconds;
}

// Drives the main window as a user does, through its actions, keys and selections.
class ClickDriver
{
public:
    explicit ClickDriver(TfrmARCHIVE& window)
        : window_(window), tree_(View("trvFolders")), documents_(View("lvwDocs")),
          attributes_(View("lvwAttrs")), signatures_(View("lvwVisas"))
    {
    }

    bool Ready() const { return tree_ && documents_ && attributes_ && signatures_; }

    void Trigger(const char* action) const
    {
        if (auto* found = window_.findChild<QAction*>(QLatin1String(action)))
            found->trigger();
    }

    QTreeWidgetItem* FolderNode(int folderId) const
    {
        return tree_->FindItem({static_cast<int>(RecordKind::Folder), folderId});
    }
    bool SelectFolder(int folderId) const
    {
        QTreeWidgetItem* node = FolderNode(folderId);
        return node && tree_->SelectItem(node) && tree_->currentItem() == node;
    }
    // A user clicks what the view shows: the row is scrolled into view before the click is
    // timed, so that the click's figure holds no scrolling the user did before it.
    void Reveal(QTreeWidget* view, QTreeWidgetItem* row) const
    {
        if (!row)
            return;
        view->scrollToItem(row);
        Settle();
    }
    void RevealFolder(int folderId) const { Reveal(tree_, FolderNode(folderId)); }
    // Return on the selected folder opens it, as a double-click does.
    void OpenSelectedFolder() const
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(tree_, &press);
    }
    void Enter(QWidget* view) const
    {
        QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(view, &event);
    }
    void SelectDocumentRow(QTreeWidgetItem* row) const
    {
        documents_->setCurrentItem(row, 0,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    TwoPictureTree* Tree() const { return tree_; }
    TwoPictureTree* Documents() const { return documents_; }
    TwoPictureTree* Attributes() const { return attributes_; }
    TwoPictureTree* Signatures() const { return signatures_; }

private:
    TwoPictureTree* View(const char* name) const
    {
        return window_.findChild<TwoPictureTree*>(QLatin1String(name));
    }

    TfrmARCHIVE& window_;
    TwoPictureTree* tree_;
    TwoPictureTree* documents_;
    TwoPictureTree* attributes_;
    TwoPictureTree* signatures_;
};

// The milliseconds of each click in one round, in the order they are printed.
struct RoundTimes
{
    double logon = 0;
    double openDrawer = 0;
    double selectFolder = 0;
    double selectDocument = 0;
    double deleteDocument = 0;
    double moveFolderUp = 0;
};

class ClickRound
{
public:
    ClickRound(ClickDriver& driver, const ClickTargets& targets)
        : driver_(driver), targets_(targets)
    {
    }

    // One session from logon to log-off; false with *error set when a click did not do what
    // it should.
    bool Run(RoundTimes* times, QString* error)
    {
        error_ = error;
        times->logon = MillisecondsOf([&] { driver_.Trigger("mniConnect"); });
        if (!Check(driver_.FolderNode(targets_.domain), "the domain folder is not in the tree"))
            return false;
        if (!Open(targets_.domain))
            return false;
        driver_.RevealFolder(targets_.drawer);
        if (!Check(driver_.SelectFolder(targets_.drawer), "the drawer cannot be selected"))
            return false;
        Settle(); // the selection is shown before the next click
        times->openDrawer = MillisecondsOf([&] { driver_.OpenSelectedFolder(); });
        if (!Check(driver_.FolderNode(targets_.drawer)->childCount() == targets_.drawerChildren,
                   "the drawer did not open"))
            return false;
        if (!Open(targets_.bulkParent))
            return false;
        return SelectBulkFolder(times) && SelectAndDeleteDocument(times) && MoveFolderUp(times) &&
               LogOff();
    }

private:
    bool Check(bool condition, const char* failure)
    {
        if (!condition)
            *error_ = QString::fromLatin1(failure);
        return condition;
    }

    bool Open(int folderId)
    {
        if (!Check(driver_.SelectFolder(folderId), "a folder cannot be selected"))
            return false;
        driver_.OpenSelectedFolder();
        Settle();
        return true;
    }

    bool SelectBulkFolder(RoundTimes* times)
    {
        bool selected = false;
        driver_.RevealFolder(targets_.bulkFolder);
        times->selectFolder =
            MillisecondsOf([&] { selected = driver_.SelectFolder(targets_.bulkFolder); });
        return Check(selected && driver_.Documents()->topLevelItemCount() > 1,
                     "the folder of many documents did not fill the list");
    }

    bool SelectAndDeleteDocument(RoundTimes* times)
    {
        TwoPictureTree* list = driver_.Documents();
        driver_.Enter(list);
        QTreeWidgetItem* row = list->topLevelItem(list->topLevelItemCount() / 2);
        const TreeItemKey key = TwoPictureTree::KeyOf(row);
        driver_.Reveal(list, row);
        times->selectDocument = MillisecondsOf([&] { driver_.SelectDocumentRow(row); });
        if (!Check(driver_.Attributes()->topLevelItemCount() > 0 &&
                       driver_.Signatures()->topLevelItemCount() > 0,
                   "the document's details were not filled"))
            return false;
        times->deleteDocument = MillisecondsOf([&] { driver_.Trigger("mniDeleteFLD"); });
        return Check(list->FindItem(key) == nullptr && list->topLevelItemCount() > 0,
                     "the document was not deleted");
    }

    bool MoveFolderUp(RoundTimes* times)
    {
        driver_.RevealFolder(targets_.folderToMove);
        if (!Check(driver_.SelectFolder(targets_.folderToMove), "the folder to move is not shown"))
            return false;
        driver_.Enter(driver_.Tree());
        Settle(); // the selection is shown before the next click
        QTreeWidgetItem* parent = driver_.FolderNode(targets_.drawer);
        const int before = parent->indexOfChild(driver_.FolderNode(targets_.folderToMove));
        times->moveFolderUp = MillisecondsOf([&] { driver_.Trigger("mniMoveUp"); });
        parent = driver_.FolderNode(targets_.drawer);
        const int after = parent->indexOfChild(driver_.FolderNode(targets_.folderToMove));
        return Check(after == before - 1, "the folder did not move up");
    }

    bool LogOff()
    {
        driver_.Trigger("mniDisconnect");
        Settle();
        return Check(driver_.Tree()->topLevelItemCount() == 0, "the log-off did not end");
    }

    using TreeItemKey = vardomel::TreeItemKey;

    ClickDriver& driver_;
    const ClickTargets& targets_;
    QString* error_ = nullptr;
};

// Answers the logon dialog with the manager's login and the delete question with Yes; any
// other box or dialog is a failure of the run.
void InstallAnswers(QStringList* unexpected)
{
    vardomel::ModalSeam::Install([unexpected](QDialog& dialog) {
        if (!qobject_cast<TdlgLogon*>(&dialog)) {
            *unexpected << dialog.objectName();
            return int(QDialog::Rejected);
        }
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("UsernameEdit"))
            ->setText(QLatin1String(kLogin));
        dialog.findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))
            ->setText(QLatin1String(kPassword));
        dialog.findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
        return dialog.result();
    });
    Box::Install([unexpected](const QString& text, int, int buttons) {
        if (buttons & Box::Yes && text.startsWith(QLatin1String("You are about to delete")))
            return int(Box::AnswerYes);
        *unexpected << text;
        return int(Box::AnswerAbort);
    });
    Box::InstallNotice([unexpected](const QString& text) { *unexpected << text; });
}

int Report(double startMs, const std::vector<RoundTimes>& rounds, double loadMs,
           const ClickTargets& targets)
{
    const auto median = [&](double RoundTimes::*figure) {
        std::vector<double> values;
        for (const RoundTimes& round : rounds)
            values.push_back(round.*figure);
        return Median(values);
    };
    PrintFigure(QStringLiteral("    client start to main window (offscreen) / load archive"),
                startMs, loadMs, "ms");
    int missed = 0;
    const auto line = [&](const QString& label, double RoundTimes::*figure, double target) {
        missed += !PrintRatio(QStringLiteral("(k) ") + label + QStringLiteral(" / load archive"),
                              median(figure), loadMs, target, "ms");
    };
    line(QStringLiteral("log on until the folder tree shows"), &RoundTimes::logon, kLogonTarget);
    line(QStringLiteral("open a drawer of %L1 folders").arg(targets.drawerChildren),
         &RoundTimes::openDrawer, kClickTarget);
    line(QStringLiteral("select the folder of %L1 documents, list filled")
             .arg(targets.bulkDocuments),
         &RoundTimes::selectFolder, kClickTarget);
    line(QStringLiteral("select a document, its three detail pages filled"),
         &RoundTimes::selectDocument, kClickTarget);
    line(QStringLiteral("delete a document"), &RoundTimes::deleteDocument, kClickTarget);
    line(QStringLiteral("move a folder up among %L1").arg(targets.drawerChildren),
         &RoundTimes::moveFolderUp, kClickTarget);
    return missed;
}

} // namespace

int MeasureClientClicks(int argc, char** argv, const QString& home, double loadMs)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on what it cannot do would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication application(argc, argv);
    vardomel::ApplySteelStyle(application);
    // The delete and the move change the archive: they work on a copy.
    ScratchDir copy(home + QStringLiteral("/../bench-clicks-XXXXXX"));
    if (QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-r"), home + QStringLiteral("/DBfiles"), copy.path()}) !=
        0)
        return BenchFail(QStringLiteral("cannot copy the archive"));
    QString error;
    ClickTargets targets;
    std::vector<double> loads{LoadMilliseconds(copy.path(), &targets, &error)};
    if (loads.back() < 0)
        return BenchFail(error);
    if (targets.folderToMove < 0 || targets.domain < 0)
        return BenchFail(QStringLiteral("the archive has no drawer above its fullest folder"));

    QStringList unexpected;
    InstallAnswers(&unexpected);
    QElapsedTimer start;
    start.start();
    vardomel::ProgramStartup startup(copy.path(), ProductIdentity::Client());
    vardomel::ClientWindows windows;
    if (const int status = vardomel::StartClient(startup, &windows); status != vardomel::StartupOk)
        return status;
    QCoreApplication::processEvents();
    const double startMs = start.nsecsElapsed() / 1e6;

    ClickDriver driver(*windows.main);
    if (!driver.Ready())
        return BenchFail(QStringLiteral("the main window lacks its views"));
    // A load between the sessions, reported beside the run's load: the client's process loads
    // more slowly than a fresh one, so it is no yardstick.
    std::vector<RoundTimes> rounds(kRounds);
    for (RoundTimes& times : rounds) {
        loads.push_back(LoadMilliseconds(copy.path(), nullptr, &error));
        if (loads.back() < 0)
            return BenchFail(error);
        ClickRound round(driver, targets);
        if (!round.Run(&times, &error) || !unexpected.isEmpty())
            return BenchFail(QStringLiteral("client clicks: %1 %2")
                                 .arg(error, unexpected.join(QStringLiteral("; "))));
    }
    PrintFigure(QStringLiteral("    load inside the client's process / load of the other figures"),
                Median(loads), loadMs, "ms");
    const int missed = Report(startMs, rounds, loadMs, targets);
    HandTallyToParent();
    Box::Install({});
    Box::InstallNotice({});
    vardomel::ModalSeam::Install({});
    return missed > 0 ? 1 : 0;
}

int RunClientClicksBenchmark(const QString& home, double loadSeconds)
{
    if (loadSeconds <= 0) {
        std::vector<double> loads;
        for (int round = 0; round < kRounds; ++round) {
            QString error;
            loads.push_back(LoadMilliseconds(home, nullptr, &error));
            if (loads.back() < 0)
                return BenchFail(error);
        }
        loadSeconds = Median(loads) / 1000;
    }
    const int status = RunMeasuringProcess(
        {QStringLiteral("client-clicks"), home, QString::number(loadSeconds * 1000, 'f', 3)});
    if (status < 0)
        return BenchFail(QStringLiteral("the client clicks measurement crashed"));
    return status;
}
