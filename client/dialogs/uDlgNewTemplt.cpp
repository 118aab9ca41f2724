/*
 * Offers a choice of what to create in a folder. The caller first sets Mode and the holder
 * records. PrepareForArchive or PrepareForTemplates then fills the action combo and two ordered
 * template lists from the session cache. cbxActKindChange shows the list that matches the chosen
 * action, and btnOkClick turns the action and the selected row into ResultKind and ResultId.
 * Filling keeps the action handler idle while preparing. The two factories wrap this for the main
 * window: one runs the chooser in archive mode, and the other pastes the chosen template through
 * the database package.
 */
#include "client/dialogs/uDlgNewTemplt.h"

#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/uTranslate.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/modalseam.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Life-status values compared with FOLDLIFESTTUS and DOCLIFESTUS. Folders with the first are
// offered as folder templates, and documents with the second as document templates.
constexpr int kTopTemplateState = 1511;
constexpr int kDocumentTemplateState = 1512;
// PrepareForArchive always gathers templates from this folder id first, before the library and its
// domain subfolder.
constexpr int kRootFolder = 1;

// The records of a cache, in the order of their order column.
template <typename Record, typename List, typename Accept>
std::vector<const Record*> Ordered(const List& list, int Record::*order, Accept accept)
{
    // Null entries and those that accept rejects are dropped. stable_sort keeps cache order for
    // equal order values, so orders 2, 1, 2 come out as the second record, then the first, then
    // the third.
    std::vector<const Record*> records;
    for (const auto& record : list) {
        if (record && accept(*record))
            records.push_back(record.get());
    }
    std::stable_sort(records.begin(), records.end(),
                     [order](const Record* a, const Record* b) { return a->*order < b->*order; });
    return records;
}

} // namespace

TdlgNewTemplt::TdlgNewTemplt(const TfrmArchParameters& cache, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), cache_(cache)
{
    BuildComponents();
    // FormCreate resets Mode and the results and translates the built widgets, so it runs after
    // BuildComponents.
    FormCreate();
}

TdlgNewTemplt::~TdlgNewTemplt() = default;

void TdlgNewTemplt::BuildComponents()
{
    setObjectName(QStringLiteral("dlgNewTemplt"));
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    // The two steps are named in every mode; the archive mode sets the same texts again.
    lbSelctFrst = new QLabel(QStringLiteral("1. Select Folder or Document"), this);
    lbSelctFrst->setObjectName(QStringLiteral("lbSelctFrst"));
    cbxActKind = new QComboBox(this);
    cbxActKind->setObjectName(QStringLiteral("cbxActKind"));
    lbSelctSecnd = new QLabel(QStringLiteral("2. Select Proper Template"), this);
    lbSelctSecnd->setObjectName(QStringLiteral("lbSelctSecnd"));
    lbxTemplates = new QListWidget(this);
    lbxTemplates->setObjectName(QStringLiteral("lbxTemplates"));
    lbxTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(lbSelctFrst);
    layout->addWidget(cbxActKind);
    layout->addWidget(lbSelctSecnd);
    layout->addWidget(lbxTemplates, 1);
    layout->addStretch(0); // keeps the controls at the top while the list is hidden
    layout->addWidget(buttons);

    // activated fires only on a user's choice, not on setCurrentIndex, so filling the combo in
    // code triggers no list change.
    connect(cbxActKind, &QComboBox::activated, this, [this] { cbxActKindChange(); });
    // A template is picked by a click, the arrow keys or Space (the list's own selection);
    // the focus arriving in the list marks its first entry current without picking it.
    lbxTemplates->installEventFilter(this);
    connect(lbxTemplates, &QListWidget::itemSelectionChanged, this,
            [this] { lbxTemplatesClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The first arrow key in a list where nothing is picked yet picks the entry the focus marked
// current, instead of moving past it (which would leave the first entry out of reach).
bool TdlgNewTemplt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbxTemplates && event->type() == QEvent::KeyPress &&
        lbxTemplates->selectedItems().isEmpty() && lbxTemplates->currentItem()) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Selecting the current item fires itemSelectionChanged and so enables OK. Returning
            // true swallows the key, so the list does not also move.
            lbxTemplates->currentItem()->setSelected(true);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgNewTemplt::FormCreate()
{
    // Mode 0 matches no branch of cbxActKindChange or btnOkClick, so an unprepared dialog answers
    // kind 0 and id -1.
    Mode = 0;
    ResultKind = 0;
    ResultId = -1;
    vardomel::TranslateWindow(*this);
}

void TdlgNewTemplt::SetActions(const QStringList& actions)
{
    cbxActKind->clear();
    for (const QString& action : actions)
        cbxActKind->addItem(Translate(action));
    // One row more than there are actions, so the popup shows them all without scrolling.
    cbxActKind->setMaxVisibleItems(int(actions.size()) + 1);
    // No action is current, so btnOkClick reads index -1 until the user picks one.
    cbxActKind->setCurrentIndex(-1);
}

void TdlgNewTemplt::FinishPreparing()
{
    // OK stays off and the list stays hidden until an action, and for list actions a template, is
    // chosen.
    btnOk->setEnabled(false);
    ShowTemplateList(false);
    Filling = false;
}

void TdlgNewTemplt::AddTemplatesOf(int holderId)
{
    // A holder missing from FolderCache adds nothing. Otherwise its entries are appended after
    // those of earlier holders, each list in its own order column.
    if (!cache_.FolderCache.ContainsId(holderId))
        return;
    for (const TFOLDER* folder :
         Ordered(cache_.TemplateFolderCache, &TFOLDER::FOLDLOCORDER, [holderId](const TFOLDER& t) {
             return t.FOLDMASTERID == holderId && t.FOLDLIFESTTUS == kTopTemplateState;
         }))
        FolderTemplates.push_back({folder->FOLDCODE, folder, nullptr});
    for (const TDOCUMENT* document : Ordered(
             cache_.TemplateDocumentCache, &TDOCUMENT::DOCLOCORDER, [holderId](const TDOCUMENT& d) {
                 return d.DOCFOLDID == holderId && d.DOCLIFESTUS == kDocumentTemplateState;
             }))
        DocumentTemplates.push_back({document->DOCCODELOCAL, nullptr, document});
}

void TdlgNewTemplt::PrepareForArchive()
{
    const TDEPTMENT* scope = ScopeDeptment(cache_.CurrentEmployee, cache_.DepartmentCache);
    const int library = LibraryOfFolder(HolderFolder, &cache_.FolderCache);

    Filling = true;
    setWindowTitle(Translate(QStringLiteral("Insert new: ")));
    lbSelctFrst->setText(Translate(QStringLiteral("1. Select Folder or Document")));
    lbSelctSecnd->setText(Translate(QStringLiteral("2. Select Proper Template")));
    SetActions({QStringLiteral("Folder from Template list"),
                QStringLiteral("Document from Template list")});

    // domain stays -1 unless there is a scope department and the library is cached. It is then the
    // first library subfolder, by FOLDLOCORDER, whose FOLDSUCSORID equals that department's
    // DEPTID.
    int domain = -1;
    if (scope && cache_.FolderCache.ContainsId(library)) {
        const auto subfolders =
            Ordered(cache_.FolderCache, &TFOLDER::FOLDLOCORDER, [library](const TFOLDER& f) {
                return f.FOLDMASTERID == library && f.FOLDID != library;
            });
        const auto match =
            std::find_if(subfolders.begin(), subfolders.end(),
                         [scope](const TFOLDER* f) { return f->FOLDSUCSORID == scope->DEPTID; });
        if (match != subfolders.end())
            domain = (*match)->FOLDID;
    }
    FolderTemplates.clear();
    DocumentTemplates.clear();
    // Templates are gathered from the root, then the library, then the domain. An id of 0 or
    // below, such as the -1 of a domain that was not found, is skipped. Both lists were cleared
    // just above, so a repeated call does not pile up entries.
    for (int holder : {kRootFolder, library, domain}) {
        if (holder > 0)
            AddTemplatesOf(holder);
    }
    FinishPreparing();
}

void TdlgNewTemplt::PrepareForTemplates()
{
    Filling = true;
    setWindowTitle(Translate(QStringLiteral("Insert new (make selection)")));
    // Mode 1 offers three actions and the other modes four. btnOkClick maps these indices to
    // result kinds.
    if (Mode == 1)
        SetActions({QStringLiteral("Blank Folder Template"),
                    QStringLiteral("Blank Document Template"), QStringLiteral("Index")});
    else
        SetActions({QStringLiteral("Blank Sub-Folder"),
                    QStringLiteral("Sub-Folder -Template from list"),
                    QStringLiteral("Blank Content Document"),
                    QStringLiteral("Document Template from list")});

    const int holder = HolderFolder.FOLDID;
    const int itself = TemplateFolder.FOLDID;
    FolderTemplates.clear();
    DocumentTemplates.clear();
    // TemplateFolder itself is left out of the folder templates offered.
    for (const TFOLDER* folder : Ordered(cache_.TemplateFolderCache, &TFOLDER::FOLDLOCORDER,
                                         [holder, itself](const TFOLDER& t) {
                                             return t.FOLDMASTERID == holder &&
                                                    t.FOLDLIFESTTUS == kTopTemplateState &&
                                                    t.FOLDID != itself;
                                         }))
        FolderTemplates.push_back({folder->FOLDCODE, folder, nullptr});
    for (const TDOCUMENT* document : Ordered(
             cache_.TemplateDocumentCache, &TDOCUMENT::DOCLOCORDER, [holder](const TDOCUMENT& d) {
                 return d.DOCFOLDID == holder && d.DOCLIFESTUS == kDocumentTemplateState;
             }))
        DocumentTemplates.push_back({document->DOCCODELOCAL, nullptr, document});
    FinishPreparing();
}

// The second step's prompt stands over the list and goes with it.
void TdlgNewTemplt::ShowTemplateList(bool visible)
{
    lbSelctSecnd->setVisible(visible);
    lbxTemplates->setVisible(visible);
}

void TdlgNewTemplt::ShowList(const std::vector<TemplateEntry>& entries)
{
    lbxTemplates->clear();
    for (const TemplateEntry& entry : entries)
        lbxTemplates->addItem(entry.Code);
}

void TdlgNewTemplt::cbxActKindChange()
{
    if (Filling)
        return;
    const int action = cbxActKind->currentIndex();
    if (Mode == 1) {
        // Mode 1 needs no template, so any chosen action enables OK and the list stays hidden.
        btnOk->setEnabled(action >= 0);
        ShowTemplateList(false);
    } else if (Mode == 2 || Mode == 3) {
        // Actions 1 and 3 are the list actions: they show the folder or document templates and
        // keep OK off until a row is selected. Actions 0 and 2 enable OK at once.
        const bool listed = action == 1 || action == 3;
        ShowTemplateList(listed);
        btnOk->setEnabled(!listed);
        if (listed)
            ShowList(action == 1 ? FolderTemplates : DocumentTemplates);
    } else if (Mode == kArchiveMode) {
        // In archive mode both actions use a list, so it is always shown and enabling OK is left
        // to lbxTemplatesClick.
        ShowTemplateList(true);
        if (action == 0)
            ShowList(FolderTemplates);
        else if (action == 1)
            ShowList(DocumentTemplates);
    }
}

void TdlgNewTemplt::lbxTemplatesClick()
{
    // A current row alone is not enough, because the focus can mark a row without selecting it.
    btnOk->setEnabled(lbxTemplates->currentRow() >= 0 && !lbxTemplates->selectedItems().isEmpty());
}

void TdlgNewTemplt::btnOkClick()
{
    ResultId = -1;
    ResultKind = 0;
    const int action = cbxActKind->currentIndex();
    // The row counts only when something is selected, so an entry the focus merely marked gives
    // -1.
    const int row = lbxTemplates->selectedItems().isEmpty() ? -1 : lbxTemplates->currentRow();
    auto folderIdAt = [this, row] {
        // A row out of range, or an entry without a folder record, gives id -1.
        return row >= 0 && row < int(FolderTemplates.size()) && FolderTemplates[size_t(row)].Folder
                   ? FolderTemplates[size_t(row)].Folder->FOLDID
                   : -1;
    };
    auto documentIdAt = [this, row] {
        return row >= 0 && row < int(DocumentTemplates.size()) &&
                       DocumentTemplates[size_t(row)].Document
                   ? DocumentTemplates[size_t(row)].Document->DOCID
                   : -1;
    };
    if (Mode == 1) {
        // Actions 0, 1 and 2 map to kinds 11, 12 and 31; an action outside the table leaves kind
        // 0.
        static constexpr int kinds[] = {11, 12, 31};
        if (action >= 0 && action < 3)
            ResultKind = kinds[action];
    } else if (Mode == 2 || Mode == 3) {
        // Action 3 with row 0 selected gives kind 24 and the DOCID of DocumentTemplates[0]. The
        // blank actions 0 and 2 give kinds 13 and 14 with id -1.
        static constexpr int kinds[] = {13, 23, 14, 24};
        if (action >= 0 && action < 4)
            ResultKind = kinds[action];
        if (action == 1)
            ResultId = folderIdAt();
        else if (action == 3)
            ResultId = documentIdAt();
    } else if (Mode == kArchiveMode) {
        // The archive actions give kinds 23 and 24, the two kinds TemplatePasteFactory pastes.
        if (action == 0) {
            ResultKind = 23;
            ResultId = folderIdAt();
        } else if (action == 1) {
            ResultKind = 24;
            ResultId = documentIdAt();
        }
    }
    // The dialog is accepted whatever was found, so an accepted answer can still carry kind 0 and
    // id -1.
    accept();
}

std::function<TemplateChoice(QWidget& owner, const TFOLDER& holder)> NewFromTemplateFactory()
{
    return [](QWidget& owner, const TFOLDER& holder) {
        TemplateChoice choice;
        const vardomel::ProgramObjects& program = vardomel::Program();
        // Without the program's parameter form, no chooser is shown and the default choice is
        // returned.
        if (!program.frmArchParameters)
            return choice;
        TdlgNewTemplt chooser(*program.frmArchParameters, &owner);
        chooser.Mode = TdlgNewTemplt::kArchiveMode;
        chooser.HolderFolder.CopyFolder(holder);
        chooser.PrepareForArchive();
        // ModalResult is 1 for Accepted and 2 otherwise. After a cancel, Kind and Id keep the 0
        // and -1 that FormCreate set, because only btnOkClick changes them.
        choice.ModalResult = vardomel::ModalSeam::Run(chooser) == QDialog::Accepted ? 1 : 2;
        choice.Kind = chooser.ResultKind;
        choice.Id = chooser.ResultId;
        return choice;
    };
}

std::function<int(int who, int folderId, int templateKind, int templateId)> TemplatePasteFactory()
{
    return [](int who, int folderId, int templateKind, int templateId) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        if (!program.frmArchParameters)
            return 0;
        constexpr int kArchiveFolder = 1;
        constexpr int kTemplate = 3;
        constexpr int kTemplateDocument = 4;
        constexpr int kOrder = 999;
        TDbpack& pack = program.frmArchParameters->Dbpack();
        // Kind 23 pastes a folder template and kind 24 a document template into folderId. Any
        // other kind creates nothing and returns 0.
        if (templateKind == 23)
            return pack.PasteFolders(who, folderId, kArchiveFolder, kOrder, templateId, kTemplate);
        if (templateKind == 24)
            return pack.PasteDocuments(who, folderId, kArchiveFolder, kOrder, templateId,
                                       kTemplateDocument);
        return 0;
    };
}
