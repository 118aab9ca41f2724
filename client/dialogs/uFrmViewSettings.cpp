/*
 * Edits the file types registered on this host and the viewer and editor programs of each type.
 * The top list shows one row per document type. Selecting a row copies its registration into
 * selected_ and fills the Viewers and Editors grids from SettingsGridRows. Each change is first
 * worked out by a planning function and then written through the database package inside a
 * BusyScope, after which the show types are reloaded and the list and grids refilled. Every button
 * and grid handler returns at once while cache_.Busy is set, and filling_ and gridFilling_ keep
 * list and grid signals from acting during refills and after close.
 */
#include "client/dialogs/uFrmViewSettings.h"

#include "client/dialogs/uShowKinds.h"

#include "client/common/ShellExt.h"
#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "platform/core/messageseam.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

namespace Box = vardomel::MessageBoxSeam;

// Document-type mode of the registration list: the extension and the type's description.
constexpr int kDocumentTypeList = 2;
// The folder proposed in the program dialog when the shell knows no program for the extension.
const QString kProgramFolder = QStringLiteral("/usr/bin");

// A button with a name, a caption and a tooltip.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

// A grid whose keys can be edited, because the key of a row is the registration's name that
// ledViewersValidate saves.
vardomel::ValueListEditor* Grid(QWidget* parent, const char* name)
{
    auto* grid = new vardomel::ValueListEditor(parent);
    grid->setObjectName(QLatin1String(name));
    grid->SetTitleRowVisible(false);
    grid->SetKeysEditable(true);
    return grid;
}

} // namespace

// The window owns shellExt_ and selected_. selected_ holds a copy of the chosen type's
// registration, or an initialised empty one.
TfrmViewSettings::TfrmViewSettings(TfrmArchParameters& cache, const TLvwSubs& lvwSubs,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), cache_(cache),
      lvwSubs_(lvwSubs), shellExt_(std::make_unique<TShellExt>()),
      selected_(std::make_unique<TSHOWTYPE>())
{
    BuildComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmViewSettings::~TfrmViewSettings() = default;

void TfrmViewSettings::BuildComponents()
{
    setObjectName(QStringLiteral("frmViewSettings"));
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);

    auto* types = new QGroupBox(QStringLiteral("Registered file types"), this);
    types->setObjectName(QStringLiteral("pnlFileTypes"));
    auto* typesLayout = new QVBoxLayout(types);
    lvwFileTypes = new QTreeWidget(types);
    lvwFileTypes->setObjectName(QStringLiteral("lvwFileTypes"));
    lvwFileTypes->setRootIsDecorated(false);
    lvwFileTypes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwFileTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwFileTypes->setAlternatingRowColors(true);
    typesLayout->addWidget(lvwFileTypes);
    auto* typeButtons = new QHBoxLayout;
    btnNewExtent = Button(types, "btnNewExtent", QStringLiteral("New document type"),
                          QStringLiteral("Register new file type"));
    btnDelShowType = Button(types, "btnDelShowType", QStringLiteral("Remove document type"),
                            QStringLiteral("Unregister file type"));
    typeButtons->addWidget(btnNewExtent);
    typeButtons->addWidget(btnDelShowType);
    typeButtons->addStretch();
    typesLayout->addLayout(typeButtons);
    layout->addWidget(types, 1);

    grpSelExt = new QGroupBox(this);
    grpSelExt->setObjectName(QStringLiteral("grpSelExt"));
    auto* selectedLayout = new QVBoxLayout(grpSelExt);
    pgsEditors = new QTabWidget(grpSelExt);
    pgsEditors->setObjectName(QStringLiteral("pgsEditors"));
    ledViewers = Grid(pgsEditors, "ledViewers");
    ledEditors = Grid(pgsEditors, "ledEditors");
    pgsEditors->addTab(ledViewers, QStringLiteral("Viewers"));
    pgsEditors->addTab(ledEditors, QStringLiteral("Editors"));
    selectedLayout->addWidget(pgsEditors);
    auto* gridButtons = new QHBoxLayout;
    btnAdd = Button(grpSelExt, "btnAdd", QStringLiteral("Add viewer"),
                    QStringLiteral("Register viewer/editor"));
    btnDelViewer = Button(grpSelExt, "btnDelViewer", QStringLiteral("Delete viewer"),
                          QStringLiteral("Unregister viewer/editor"));
    btnCancel = Button(grpSelExt, "btnCancel", QStringLiteral("Exit"), QString());
    gridButtons->addWidget(btnAdd);
    gridButtons->addWidget(btnDelViewer);
    gridButtons->addStretch();
    gridButtons->addWidget(btnCancel);
    selectedLayout->addLayout(gridButtons);
    layout->addWidget(grpSelExt, 1);
}

void TfrmViewSettings::ConnectHandlers()
{
    connect(lvwFileTypes, &QTreeWidget::itemSelectionChanged, this,
            &TfrmViewSettings::lvwFileTypesChange);
    connect(btnNewExtent, &QPushButton::clicked, this, &TfrmViewSettings::btnUpdExtentClick);
    connect(btnDelShowType, &QPushButton::clicked, this, &TfrmViewSettings::btnDelShowTypeClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmViewSettings::btnAddClick);
    connect(btnDelViewer, &QPushButton::clicked, this, &TfrmViewSettings::btnDelViewerClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pgsEditors, &QTabWidget::currentChanged, this, &TfrmViewSettings::pgsEditorsChange);
    // Both grids get the same connections. The grid number captured in each lambda tells the
    // shared handlers which grid raised the signal.
    for (auto [editor, grid] :
         {std::pair{ledViewers, int(ViewersGrid)}, std::pair{ledEditors, int(EditorsGrid)}}) {
        connect(editor, &vardomel::ValueListEditor::EditButtonClicked, this,
                [this, grid](int row) { ledViewersEditButtonClick(grid, row); });
        connect(editor, &vardomel::ValueListEditor::Validate, this,
                [this, grid](int row, int column, const QString& text) {
                    // Only edits in the key column are saved; values are set only through the
                    // ellipsis.
                    if (column == vardomel::ValueListEditor::KeyColumn)
                        ledViewersValidate(grid, row, text);
                });
        // The key of row 0 names the default registration and stays as it is.
        editor->SetSelectCellHandler([](int row, int column) {
            return !(row == 0 && column == vardomel::ValueListEditor::KeyColumn);
        });
    }
}

void TfrmViewSettings::FormCreate()
{
    // The window starts with no type chosen and with both guards open.
    selected_->InitShowType();
    filling_ = false;
    gridFilling_ = false;
    setWindowTitle(Tr(QStringLiteral("Viewers and Editors settings")));
    // Translates the window's widget texts after the title has been set.
    vardomel::TranslateWindow(*this);
}

QString TfrmViewSettings::Tr(const QString& text) const
{
    return lvwSubs_.Translate(text);
}

bool TfrmViewSettings::Busy() const
{
    // The flag shared through cache_ that the writes raise through BusyScope.
    return cache_.Busy;
}

QString TfrmViewSettings::SelectedExtension() const
{
    return selected_->SHEXTENT.str();
}

int TfrmViewSettings::CurrentGrid() const
{
    // Tab 1 is the Editors grid; any other index counts as Viewers.
    return pgsEditors->currentIndex() == 1 ? EditorsGrid : ViewersGrid;
}

void TfrmViewSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The list and grids are refilled on every show, keeping the row of selected_->SHID.
    FormShow();
}

void TfrmViewSettings::closeEvent(QCloseEvent* event)
{
    // Both guards stay set after close, so late list or grid signals do nothing.
    filling_ = true;
    gridFilling_ = true;
    QDialog::closeEvent(event);
}

void TfrmViewSettings::FormShow()
{
    FillList(selected_->SHID);
    FillGrids();
}

void TfrmViewSettings::FillList(int selectShowTypeId)
{
    // filling_ keeps lvwFileTypesChange idle while the list is rebuilt. It is then called once
    // explicitly, so selected_ and the grids follow the row left selected, or the empty selection.
    filling_ = true;
    QTreeWidgetItem* selected = lvwSubs_.FillShowTypeList(
        lvwFileTypes, FillSourcesOf(cache_), QString(), cache_.HostName, kDocumentTypeList,
        selectShowTypeId, TLvwSubs::DescribeTypesWith(*shellExt_));
    lvwFileTypes->clearSelection();
    if (selected) {
        lvwFileTypes->setCurrentItem(selected);
        selected->setSelected(true);
    }
    filling_ = false;
    lvwFileTypesChange();
}

void TfrmViewSettings::lvwFileTypesChange()
{
    if (filling_)
        return;
    const QList<QTreeWidgetItem*> rows = lvwFileTypes->selectedItems();
    // Only the first selected row counts. With no selection, or with an id missing from the cache,
    // selected_ is reset and the group title cleared.
    const TSHOWTYPE* registration =
        rows.isEmpty()
            ? nullptr
            : cache_.ShowTypeCache.FindById(vardomel::TwoPictureTree::KeyOf(rows.front()).Id);
    if (!registration) {
        selected_->InitShowType();
        grpSelExt->setTitle(QString());
    } else {
        selected_->CopyShowType(*registration);
        // The title joins column 0 and column 1 of the row, for example "Document type: .pdf
        // [description]".
        grpSelExt->setTitle(Tr(QStringLiteral("Document type: ")) + rows.front()->text(0) +
                            QStringLiteral(" [") + rows.front()->text(1) + QStringLiteral("]"));
    }
    FillGrids();
}

void TfrmViewSettings::pgsEditorsChange(int tab)
{
    const bool editors = tab == 1;
    // Only the captions change here; the add and delete handlers read the current tab themselves.
    btnAdd->setText(Tr(editors ? QStringLiteral("Add editor") : QStringLiteral("Add viewer")));
    btnDelViewer->setText(
        Tr(editors ? QStringLiteral("Delete editor") : QStringLiteral("Delete viewer")));
}

void TfrmViewSettings::FillGrids()
{
    // gridFilling_ stops Validate signals raised by SetLines from being saved as renames.
    gridFilling_ = true;
    FillGrid(*ledViewers, ViewersGrid);
    FillGrid(*ledEditors, EditorsGrid);
    gridFilling_ = false;
}

void TfrmViewSettings::FillGrid(vardomel::ValueListEditor& editor, int grid)
{
    const std::vector<SettingsGridRow> rows =
        SettingsGridRows(cache_.ShowTypeCache, cache_.HostName, SelectedExtension(), grid);
    QList<vardomel::ValueListLine> lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        const SettingsGridRow& row = rows[i];
        // Row 0 speaks in the program's own words; the other rows are the user's.
        const bool ownWords = i == 0;
        // Row 0 is the default registration: its key and its placeholder values "Unavailable" and
        // "Internal" are translated, while every other row is shown exactly as stored.
        const bool placeholder =
            row.Value == QLatin1String("Unavailable") || row.Value == QLatin1String("Internal");
        lines.push_back({ownWords ? Tr(row.Key) : row.Key,
                         ownWords && placeholder ? Tr(row.Value) : row.Value, row.ShowTypeId});
    }
    editor.SetLines(lines);
    for (int i = 0; i < int(rows.size()); ++i) {
        vardomel::ValueListItemProps props;
        // An ellipsis row shows a button whose click reaches ledViewersEditButtonClick.
        props.EditStyle = rows[size_t(i)].Ellipsis ? vardomel::ValueEditStyle::Ellipsis
                                                   : vardomel::ValueEditStyle::Simple;
        props.ReadOnly = true; // programs are chosen through the ellipsis, never typed
        editor.SetItemProps(i, props);
    }
}

TSHOWTYPE* TfrmViewSettings::RegistrationOfRow(int grid, int row) const
{
    // Calls the free function of the same name, with this window's cache, host and extension.
    return ::RegistrationOfRow(cache_.ShowTypeCache, cache_.HostName, SelectedExtension(), grid,
                               row);
}

QString TfrmViewSettings::ChooseProgram()
{
    // Without a chosen extension nothing is asked, and the empty result stops the callers.
    if (SelectedExtension().isEmpty())
        return {};
    shellExt_->SetExtension(SelectedExtension());
    QString proposed = kProgramFolder;
    // The shell's associated program is proposed when a lookup finds one; otherwise the program
    // folder is.
    if (shellExt_->LookupAssociation() && !shellExt_->OpenWith().isEmpty())
        proposed = shellExt_->OpenWith();
    return vardomel::FileDialogSeam::OpenFileName(this, Tr(QStringLiteral("Choose program")),
                                                  proposed, Tr(QStringLiteral("All files (*)")));
}

void TfrmViewSettings::ledViewersEditButtonClick(int grid, int row)
{
    if (Busy())
        return;
    // registration may be null for a row that has none. When its SHCLIENTID is 1 or 2 its
    // SHEDEDITOR is passed on as the name; otherwise the name is empty. The grid number serves as
    // the save mode.
    const TSHOWTYPE* registration = RegistrationOfRow(grid, row);
    const QString program = ChooseProgram();
    if (program.isEmpty())
        return;
    const bool additional =
        registration && (registration->SHCLIENTID == 1 || registration->SHCLIENTID == 2);
    SaveRegistration(grid, additional ? registration->SHEDEDITOR.str() : QString(), registration,
                     program);
    FillGrids();
}

void TfrmViewSettings::ledViewersValidate(int grid, int row, const QString& key)
{
    // Ignored during a grid fill, for row 0 whose key is fixed, and while busy. The edited key is
    // saved as the name, and the row keeps its command.
    if (gridFilling_ || row < 1 || Busy())
        return;
    const TSHOWTYPE* registration = RegistrationOfRow(grid, row);
    if (!registration)
        return;
    SaveRegistration(grid, key, registration, registration->SHCOMMAND.str());
    FillGrids();
}

void TfrmViewSettings::btnAddClick()
{
    if (Busy())
        return;
    const bool editors = CurrentGrid() == EditorsGrid;
    const QString program = ChooseProgram();
    if (program.isEmpty())
        return;
    // The tab chooses the save mode and the default name of the new row.
    SaveRegistration(editors ? SaveNewEditor : SaveNewViewer,
                     editors ? QStringLiteral("New editor") : QStringLiteral("New viewer"), nullptr,
                     program);
    FillGrids();
}

int TfrmViewSettings::SaveRegistration(int mode, const QString& name, const TSHOWTYPE* registration,
                                       const QString& program)
{
    // Returns 0 when nothing is written, a negative error from the write, or the write's result.
    // For an insert that result is the new record's id.
    if (Busy())
        return 0;
    const SavePlan plan =
        PlanSaveRegistration(cache_.ShowTypeCache, cache_.HostName, SelectedExtension(), mode, name,
                             registration, program);
    if (!plan.Error.isEmpty()) {
        // A planning error is translated and shown as a warning, and nothing is written.
        cache_.msgWarning(Tr(plan.Error), Box::Error, Box::Abort);
        return 0;
    }
    if (plan.Do == SavePlan::Nothing)
        return 0;
    const TSHOWTYPE& record = plan.Record;
    const int result = WriteRegistration(plan.Do == SavePlan::Insert, record);
    if (result < 0)
        return result;
    // An insert returns the new id; an update keeps the record's SHID.
    const int changedId = plan.Do == SavePlan::Insert ? result : record.SHID;
    cache_.ReloadShowTypes();
    // The list shows one row per type: select the type's row, whichever registration it is.
    const TSHOWTYPE* changed = cache_.ShowTypeCache.FindById(changedId);
    // The list has one row per type, so the type's default registration is selected, whichever of
    // its registrations changed.
    const TSHOWTYPE* typeRow =
        changed ? DefaultShowType(cache_.ShowTypeCache, cache_.HostName, changed->SHEXTENT)
                : nullptr;
    if (typeRow)
        selected_->CopyShowType(*typeRow);
    AfterWrite(selected_->SHID);
    return result;
}

int TfrmViewSettings::WriteRegistration(bool insert, const TSHOWTYPE& record)
{
    // The current employee's id goes with every insert and update.
    const int who = cache_.CurrentEmployee.EMPID;
    int result = 0;
    {
        // The write runs inside a BusyScope on cache_.Busy, the flag that Busy() reads.
        BusyScope busy(cache_.Busy);
        result = insert ? cache_.Dbpack().NewShowType(who, record.SHMACHINE, record.SHCLIENTID,
                                                      record.SHEXTENT, record.SHKIND,
                                                      record.SHCOMMAND, record.SHEDEDITOR)
                        : cache_.Dbpack().UpdateShowType(who, record.SHID, record.SHCLIENTID,
                                                         record.SHKIND, record.SHCOMMAND,
                                                         record.SHEDEDITOR);
    }
    // Errors are shown here, so callers only test the sign.
    if (result < 0)
        cache_.Dbpack().ShowError(result);
    return result;
}

void TfrmViewSettings::AfterWrite(int selectShowTypeId)
{
    FillList(selectShowTypeId);
    FillGrids();
}

void TfrmViewSettings::btnDelViewerClick()
{
    if (Busy())
        return;
    const int grid = CurrentGrid();
    const vardomel::ValueListEditor* editor = grid == EditorsGrid ? ledEditors : ledViewers;
    // PlanDeleteRow judges the grid's current row. Delete removes the record; DeleteRegistration
    // reloads the types and refills the list itself, so only the grids are refilled here. Update
    // writes the changed record, then reloads and refills everything. Any other plan does nothing.
    const DeletePlan plan = PlanDeleteRow(cache_.ShowTypeCache, cache_.HostName,
                                          SelectedExtension(), grid, editor->CurrentRow());
    if (plan.Do == DeletePlan::Delete) {
        DeleteRegistration(plan.Record.SHID);
        FillGrids();
        return;
    }
    if (plan.Do != DeletePlan::Update)
        return;
    if (WriteRegistration(false, plan.Record) < 0)
        return;
    cache_.ReloadShowTypes();
    AfterWrite(selected_->SHID);
}

int TfrmViewSettings::DeleteRegistration(int showTypeId)
{
    // Ids below kFirstDeletableShowType are never deleted, and 0 is returned for them.
    if (Busy() || showTypeId < kFirstDeletableShowType)
        return 0;
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        result = cache_.Dbpack().DeleteShowType(0, showTypeId, cache_.ShowTypeCache);
    }
    if (result < 0) {
        cache_.Dbpack().ShowError(result);
        return result;
    }
    cache_.ReloadShowTypes();
    // When the chosen registration is gone after the reload, the choice is reset before the list
    // is refilled.
    if (!cache_.ShowTypeCache.FindById(selected_->SHID))
        selected_->InitShowType();
    FillList(selected_->SHID);
    return result;
}

void TfrmViewSettings::btnUpdExtentClick()
{
    if (Busy())
        return;
    // The selection and selected_ are cleared first, so the new type starts from nothing.
    lvwFileTypes->clearSelection();
    selected_->InitShowType();
    const QString file =
        vardomel::FileDialogSeam::OpenFileName(this, Tr(QStringLiteral("New document type")),
                                               QString(), Tr(QStringLiteral("All files (*)")));
    // Only the chosen file's suffix is used: "report.pdf" gives ".pdf". A cancelled dialog or a
    // file without a suffix stops here.
    const QString suffix = QFileInfo(file).suffix();
    if (suffix.trimmed().isEmpty())
        return;
    const QString extension = QLatin1Char('.') + suffix;
    shellExt_->SetExtension(extension);
    // The shell's associated program, when one is found, becomes the new type's first program.
    const QString program = shellExt_->LookupAssociation() ? shellExt_->OpenWith() : QString();
    const SavePlan plan =
        PlanNewDocumentType(cache_.ShowTypeCache, cache_.HostName, extension, program);
    if (plan.Do != SavePlan::Insert)
        return;
    const int result = WriteRegistration(true, plan.Record);
    if (result < 0)
        return;
    cache_.ReloadShowTypes();
    // The insert returns the new id, and that registration becomes the selection.
    if (const TSHOWTYPE* added = cache_.ShowTypeCache.FindById(result))
        selected_->CopyShowType(*added);
    AfterWrite(selected_->SHID);
}

void TfrmViewSettings::btnDelShowTypeClick()
{
    // Needs a selected row and MayRemoveDocumentType's consent for the chosen type.
    if (Busy() || lvwFileTypes->selectedItems().isEmpty() ||
        !MayRemoveDocumentType(*selected_, cache_.HostName))
        return;
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        // The registrations are deleted in the order DocumentTypeRemovalOrder gives. result keeps
        // the last deletion's value, which is checked after the loop.
        for (int id : DocumentTypeRemovalOrder(cache_.ShowTypeCache, cache_.HostName, *selected_))
            result = cache_.Dbpack().DeleteShowType(0, id, cache_.ShowTypeCache);
    }
    if (result < 0) {
        cache_.Dbpack().ShowError(result);
        return;
    }
    cache_.ReloadShowTypes();
    selected_->InitShowType();
    // -1 asks FillShowTypeList for no particular row.
    AfterWrite(-1);
}

std::function<void(QWidget& owner)> ViewerSettingsFactory()
{
    // The window lives on the stack only for the modal run. Nothing is shown when the program's
    // shared cache or list helper is missing.
    return [](QWidget& owner) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        if (!program.frmArchParameters || !program.LvwSubs)
            return;
        TfrmViewSettings settings(*program.frmArchParameters, *program.LvwSubs, &owner);
        vardomel::ModalSeam::Run(settings);
    };
}
