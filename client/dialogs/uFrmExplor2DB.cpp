/*
 * Shows the files and directories dropped on the folder tree and, on Upload, imports them below a
 * target folder on a background batch, writing each log line into the window's log.
 * BatchImportFactory builds the window from the program objects, fills it with ShowDroppedItems,
 * runs it modally and reports Imported(). btnStartUplClick starts the import at most once, and the
 * worker gets its own copies of the target and the paths.
 */
#include "client/dialogs/uFrmExplor2DB.h"

#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "data/uFolderTreeImport.h"
#include "data/uTranslate.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/modalseam.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kDirectoryColumnWidth = 250;
// A drop is mostly one directory or a few files: the list keeps to a few rows, so the
// log below it, which grows with every file, gets the height of the window.
constexpr int kDroppedRowsShown = 5;

// Row height is the taller of text and icon plus 4 pixels; with a 16 px font, 16 px icons and a 1
// px frame, 5 rows give 5 * 20 + 2 = 102 pixels.
int HeightForRows(const QTreeWidget& list, int rows)
{
    const int row = std::max(list.fontMetrics().height(), list.iconSize().height()) + 4;
    return rows * row + 2 * list.frameWidth();
}

// Each entry shows only the file name; the full path goes into its tooltip so that entries with
// the same name can still be told apart.
void AddItems(QTreeWidget& list, const QStringList& paths, QStyle::StandardPixmap icon)
{
    for (const QString& path : paths) {
        auto* item = new QTreeWidgetItem(&list, {QFileInfo(path).fileName()});
        item->setIcon(0, list.style()->standardIcon(icon));
        item->setToolTip(0, path);
    }
}

} // namespace

// cache and dbpack are held by reference and must outlive the window and any batch it starts.
TfrmExplor2DB::TfrmExplor2DB(TfrmArchParameters& cache, TDbpack& dbpack, const TFOLDER& target,
                             QWidget* parent)
    : TBatchWindow(QStringLiteral("ImportLog"), u'I', parent), cache_(cache), dbpack_(dbpack),
      target_(target)
{
    setObjectName(QStringLiteral("frmExplor2DB"));
    setWindowTitle(Translate(QStringLiteral("Uploading")));
    resize(626, 520);

    lbTopDir = new QLabel(this);
    lbTopDir->setObjectName(QStringLiteral("lbTopDir"));
    lbTopFlder = new QLabel(this);
    lbTopFlder->setObjectName(QStringLiteral("lbTopFlder"));
    lvwDirFiles = new QTreeWidget(this);
    lvwDirFiles->setObjectName(QStringLiteral("lvwDirFiles"));
    vardomel::NameForScreenReaders(*lvwDirFiles, "Files");
    lvwDirFiles->setRootIsDecorated(false);
    lvwDirFiles->setHeaderHidden(true);
    lvwDirFiles->setColumnWidth(0, kDirectoryColumnWidth);
    lvwDirFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only a maximum is set, so the list can shrink with a short drop but never grows past five
    // rows.
    lvwDirFiles->setMaximumHeight(HeightForRows(*lvwDirFiles, kDroppedRowsShown));
    btnStartUpl = new QPushButton(QStringLiteral("Upload"), this);
    btnStartUpl->setObjectName(QStringLiteral("btnStartUpl"));

    TopLayout().addWidget(lbTopDir);
    TopLayout().addWidget(lvwDirFiles);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(lbTopFlder, 1);
    targetRow->addWidget(btnStartUpl);
    TopLayout().addLayout(targetRow);
    // The window opens with the keys on its list; Tab goes on to the log and the buttons.
    lvwDirFiles->setFocus();

    connect(btnStartUpl, &QPushButton::clicked, this, &TfrmExplor2DB::btnStartUplClick);
    vardomel::TranslateWindow(*this);
}

void TfrmExplor2DB::ShowDroppedItems(const QStringList& paths)
{
    // The unsorted paths are kept for the import; only the display below is sorted, with
    // directories before files.
    dropped_ = paths;
    const TFolderTreeImport::DroppedItems items = TFolderTreeImport::SortDropped(paths);
    lvwDirFiles->clear();
    AddItems(*lvwDirFiles, items.Directories, QStyle::SP_DirIcon);
    AddItems(*lvwDirFiles, items.Files, QStyle::SP_FileIcon);
    // The label shows the parent directory of the last dropped path with a trailing slash, and
    // stays empty for an empty drop.
    lbTopDir->setText(paths.isEmpty() ? QString() : QFileInfo(paths.back()).absolutePath() + u'/');
    lbTopFlder->setText(cache_.BuildFolderPath(target_.FOLDID));
}

void TfrmExplor2DB::btnStartUplClick()
{
    // Upload runs once per window: a second click, or one while a batch is still running, does
    // nothing.
    if (imported_ || Running())
        return;
    // The flag is set before the batch starts, so Imported() is true even when the import is
    // stopped early.
    imported_ = true;
    btnStartUpl->setEnabled(false);
    // Shared ownership keeps the importer alive inside the batch lambda after this handler
    // returns.
    auto importer = std::make_shared<TFolderTreeImport>(cache_, dbpack_);
    importer->TransferLog().LineWritten = [this](const QString& line) { PostLine(line); };
    // target and paths are captured by value so the worker never reads the window's members.
    StartBatch([importer, target = target_, paths = dropped_](const std::atomic<bool>& stop) {
        // The stop flag is bound inside the worker, where the reference StartBatch passes is valid
        // for the whole Run call.
        importer->StopRequested = [&stop] { return stop.load(); };
        importer->Run(target, paths);
    });
}

std::function<bool(QWidget& owner, const TFOLDER& target, const QStringList& paths)>
BatchImportFactory()
{
    // Returns false without opening anything while the cache or the database pack is missing;
    // otherwise the result is the window's Imported() after the modal run.
    return [](QWidget& owner, const TFOLDER& target, const QStringList& paths) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        if (!program.frmArchParameters || !program.Dbpack)
            return false;
        TfrmExplor2DB window(*program.frmArchParameters, *program.Dbpack, target, &owner);
        window.ShowDroppedItems(paths);
        vardomel::ModalSeam::Run(window);
        return window.Imported();
    };
}
