#include "client/dialogs/uFrmEQsearch.h"

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/dialogs/uDlgSearchProgress.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uAttributeGroups.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "platform/dataset/tablecopy.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/modalseam.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kErrorBox = 1;
constexpr int kButtonOk = 4;
constexpr int kButtonAbort = 16;

} // namespace

TfrmEQsearch::TfrmEQsearch(TfrmArchParameters& cache, TAboutBox& about, TdmXdb& xdb,
                           const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), about_(about), xdb_(xdb), lvwSubs_(lvwSubs)
{
    setObjectName(QStringLiteral("frmEQsearch"));
    setWindowTitle(QStringLiteral("frmEQsearch"));
    resize(kWidth, kHeight);
    BuildComponents();
    FormCreate();
}

TfrmEQsearch::~TfrmEQsearch()
{
    // The grid must not outlive the table it shows, which the next search replaces.
    dxDBGrid1->SetTable(nullptr);
}

QString TfrmEQsearch::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

bool TfrmEQsearch::IsCrp() const
{
    return about_.DatabaseKind == QLatin1String("CRP");
}

// ---- components ----

void TfrmEQsearch::BuildComponents()
{
    dxDBGrid1 = new vardomel::DataGrid(this);
    vardomel::NameForScreenReaders(dxDBGrid1->View(), "Search results");
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->SetBands({Tr("General"), Tr("Attributes"), Tr("Signatures")});
    connect(dxDBGrid1, &vardomel::DataGrid::rowActivated, this, &TfrmEQsearch::SeSkinButton2Click);
    tools_ = std::make_unique<TGridTools>(*this, *dxDBGrid1, cache_, about_, lvwSubs_,
                                          GridWindowSettings::Search(about_));

    BuildMenus();
    BuildToolBar();

    SeSkinButton2 = new QPushButton(QStringLiteral("Select"), this);
    SeSkinButton2->setObjectName(QStringLiteral("SeSkinButton2"));
    SeSkinButton2->setToolTip(QStringLiteral("Jump to the selected document"));
    SeSkinButton2->setDefault(true);
    SeSkinButton3 = new QPushButton(QStringLiteral("&Close"), this);
    SeSkinButton3->setObjectName(QStringLiteral("SeSkinButton3"));
    SeSkinButton3->setToolTip(QStringLiteral("Exit"));
    connect(SeSkinButton2, &QPushButton::clicked, this, &TfrmEQsearch::SeSkinButton2Click);
    connect(SeSkinButton3, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(dxDBGrid1, 1);
    body->addWidget(tools_->ChooserPanel());
    auto* status = new QHBoxLayout;
    status->addStretch(1);
    status->addWidget(SeSkinButton2);
    status->addWidget(SeSkinButton3);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar_);
    layout->addWidget(tools_->ToolBar());
    layout->addLayout(body, 1);
    layout->addLayout(status);
}

void TfrmEQsearch::BuildMenus()
{
    menuBar_ = new QMenuBar(this);
    tools_->AddSettingsMenu(*menuBar_);
    connect(tools_->AddDatasetMenu(*menuBar_, "mniRestoreData"), &QAction::triggered, this,
            &TfrmEQsearch::btnRestoreDataClick);
    tools_->AddReportsMenu(*menuBar_);
}

void TfrmEQsearch::BuildToolBar()
{
    tools_->AddLayoutButtons();
    tools_->ToolBar()->addSeparator();
    tools_->AddViewButtons();
    QAction* filter = tools_->AddToolButton("btnFilter", "Filter", "view-filter",
                                            QStyle::SP_FileDialogContentsView);
    connect(filter, &QAction::triggered, this, &TfrmEQsearch::btnFilterClick);
    filter->setVisible(false);
    tools_->ToolBar()->addSeparator();
    tools_->AddReportButtons();
    connect(tools_->AddToolButton("btnRestoreData", "Load dataset", "document-open",
                                  QStyle::SP_DialogOpenButton),
            &QAction::triggered, this, &TfrmEQsearch::btnRestoreDataClick);
}

void TfrmEQsearch::FormCreate()
{
    const int bandWidth = IsCrp() ? kHiddenBandWidth : kBandWidth;
    dxDBGrid1->SetBandWidth(1, bandWidth);
    dxDBGrid1->SetBandWidth(2, bandWidth);

    const int library = LibraryOfFolder(cache_.CurrentFolder, &cache_.FolderCache);
    sharedDefinitions_ = SearchAttributeDefinitions(cache_.ParameterCache, kRootAttributeGroup);
    libraryDefinitions_ =
        SearchAttributeDefinitions(cache_.ParameterCache, AttributeGroupOf(library));
    lvwSubs_.TranslateForm(*this);
}

void TfrmEQsearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

// ---- the result set ----

bool TfrmEQsearch::BuildLocalData()
{
    SearchRequest request;
    const TFOLDER* root = FindFolderById(cache_.FolderCache, cache_.CurrentFolder.FOLDID);
    request.Root.CopyFolder(root ? *root : cache_.CurrentFolder);
    request.Fields = SearchResultFields(sharedDefinitions_, libraryDefinitions_, !IsCrp());
    request.Signatures = SignatureLookups::From(cache_.ParameterCache, cache_.EmployeeCache);
    std::unique_ptr<vardomel::Table> result;
    TDbpack& pack = cache_.Dbpack();
    const int outcome =
        TdlgSearchProgress::Run(parentWidget(), cache_.Busy,
                                [&pack, &request, &result](const std::atomic<bool>& cancelled) {
                                    return RunSearch(pack, request, result, &cancelled);
                                });
    if (outcome == TdlgSearchProgress::kCancelled)
        return false;
    if (outcome < 0 || !result) {
        pack.ShowError(outcome);
        return false;
    }
    setWindowTitle(Tr("Folder \"") + cache_.CurrentFolder.FOLDCODE.str() + QLatin1Char('"'));
    dxDBGrid1->SetTable(nullptr);
    xdb_.AdoptLocalData(std::move(result));
    BuildColumns();
    return true;
}

void TfrmEQsearch::BuildColumns()
{
    vardomel::Table& table = xdb_.LocalTable();
    dxDBGrid1->SetTable(&table);
    vardomel::DataGridModel& model = dxDBGrid1->Model();
    for (int column = 0; column < model.columnCount(); ++column) {
        const QString name = table.Fields()[column].name;
        int band = 0;
        for (int prefix = 0; prefix < 3; ++prefix)
            if (name.startsWith(QStringLiteral("$%1").arg(prefix))) {
                band = prefix;
                model.SetCaption(column, name.mid(2));
            }
        dxDBGrid1->SetColumnBand(column, band);
    }
    dxDBGrid1->SetKeyColumn(table.FieldIndex(u"$0ID"));
    if (const int size = table.FieldIndex(u"$0Size"); size >= 0)
        model.SetSummedColumns({size});
    dxDBGrid1->BestFitColumns();
    tools_->ApplySelectedLayout();
    tools_->RefillColumnChooser();
}

int TfrmEQsearch::LoadDataset()
{
    const QString path = vardomel::FileDialogSeam::OpenFileName(
        this, Tr("Load dataset"), tools_->Settings().DatasetFile,
        QStringLiteral("Result sets (*.dxm);;All files (*)"));
    if (path.isEmpty())
        return -1;
    QString error;
    std::unique_ptr<vardomel::Table> loaded = vardomel::LoadTableWithFieldNames(path, &error);
    QString reason;
    if (loaded && !IsSearchResultSet(*loaded, &reason))
        error = Tr("The file \"") + QDir::toNativeSeparators(path) +
                Tr("\" is not a result set: ") + reason + QLatin1Char('.');
    if (!error.isEmpty() || !loaded) {
        cache_.msgWarning(error, kErrorBox, kButtonOk);
        return -1;
    }
    setWindowTitle(QFileInfo(path).fileName());
    dxDBGrid1->SetTable(nullptr);
    xdb_.AdoptLocalData(std::move(loaded));
    BuildColumns();
    return 0;
}

void TfrmEQsearch::btnRestoreDataClick()
{
    LoadDataset();
}

void TfrmEQsearch::btnFilterClick()
{
    filterDataset_ = !filterDataset_;
}

// ---- Select ----

void TfrmEQsearch::SeSkinButton2Click()
{
    const vardomel::Table& table = xdb_.LocalTable();
    const int slot = dxDBGrid1->CurrentSlot();
    const int idField = table.FieldIndex(u"$0ID");
    if (slot < 0 || idField < 0 || table.IsNull(slot, idField))
        return;
    const int id = table.AsInteger(slot, idField);
    if (!cache_.DocumentCache.ContainsId(id)) {
        const int result = cache_.LoadDocumentIfMissing(id);
        if (result < 0) {
            cache_.Dbpack().ShowError(result);
            return;
        }
    }
    const TDOCUMENT* document = FindDocumentById(cache_.DocumentCache, id);
    if (!document) {
        cache_.msgWarning(Tr("Can not access document."), kErrorBox, kButtonAbort);
        return;
    }
    cache_.CurrentDocument.CopyDocument(*document);
    cache_.CurrentFolder.CopyFolder(FindFolderById(cache_.FolderCache, document->DOCFOLDID));
    accept();
}

// ---- the main window's entry ----

std::function<int(QWidget&, SearchStart)> SearchWindowFactory()
{
    return [](QWidget& owner, SearchStart start) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        if (!program.frmArchParameters || !program.AboutBox || !program.dmXdb || !program.LvwSubs)
            return -1;
        TfrmEQsearch window(*program.frmArchParameters, *program.AboutBox, *program.dmXdb,
                            *program.LvwSubs, &owner);
        if (start == SearchStart::Search ? !window.BuildLocalData() : window.LoadDataset() < 0)
            return -1;
        return vardomel::ModalSeam::Run(window);
    };
}
