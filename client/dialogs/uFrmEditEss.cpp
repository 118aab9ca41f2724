#include "client/dialogs/uFrmEditEss.h"

#include "client/common/uListViews.h"
#include "client/common/uPics.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/namedwidgets.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using vardomel::ValueEditStyle;
using vardomel::ValueListEditor;

constexpr int kStatusBarTextWidth = 200;
constexpr int kMostVersions = 100;
constexpr int kAttributePage = 2;
constexpr int kSignaturePage = 3;
constexpr int kArchiveSignatures = 1;

// Status pictures of the users image list by status value (life state - 1500).
int StatusPicture(int statusValue)
{
    switch (statusValue) {
    case 4:
        return 13;
    case 5:
        return 14;
    case 6:
        return 12;
    default:
        return -1;
    }
}

// "Folder " and the like by life state; empty for a state without a kind word.
const char* FolderKindWord(int lifeState)
{
    switch (lifeState) {
    case 1500:
        return "System ";
    case 1501:
        return "Library ";
    case 1502:
        return "Domain ";
    case 1503:
    case 1504:
    case 1505:
    case 1506:
    case 1507:
        return "Folder ";
    default:
        return "";
    }
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "EXT[size]" of a stored body, noBody when there is none.
QString BodyText(qint64 size, const QString& extension, const QString& noBody)
{
    if (size < 1)
        return noBody;
    return extension + QLatin1Char('[') + QString::number(size) + QLatin1Char(']');
}

QComboBox* NamedCombo(const char* name, const char* hint, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    if (hint)
        combo->setToolTip(QString::fromLatin1(hint));
    return combo;
}

} // namespace

TfrmEditEss::TfrmEditEss(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox,
                         const TfrmPics& pics, const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent), cache_(cache), package_(package), aboutBox_(aboutBox), pics_(pics),
      lvwSubs_(lvwSubs), editing_(cache, package, aboutBox)
{
    setObjectName(QStringLiteral("frmEditEss"));
    setWindowTitle(QStringLiteral("Templates"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    BuildComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmEditEss::~TfrmEditEss() = default;

void TfrmEditEss::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
}

QString TfrmEditEss::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

// ---- components ----

void TfrmEditEss::BuildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    BuildGeneralPanel();
    BuildPages();
    BuildStatusBar();
    layout->addWidget(pnlGenrl);
    layout->addWidget(pgsAttrs, 1);
    layout->addWidget(pnlStat);
}

void TfrmEditEss::BuildGeneralPanel()
{
    pnlGenrl = new QFrame(this);
    pnlGenrl->setObjectName(QStringLiteral("pnlGenrl"));
    auto* grid = new QGridLayout(pnlGenrl);
    grid->setContentsMargins(2, 2, 2, 2);
    lbStatus = vardomel::NamedLabel("lbStatus", "Status", pnlGenrl);
    cbStatus = NamedCombo("cbStatus", nullptr, pnlGenrl);
    cbxIcons = NamedCombo("cbxIcons", nullptr, pnlGenrl);
    ledMndatory = new ValueListEditor(pnlGenrl);
    ledMndatory->setObjectName(QStringLiteral("ledMndatory"));
    vardomel::NameForScreenReaders(*ledMndatory, "Mandatory");
    ledMndatory->SetTitleRowVisible(false);
    ledMndatory->SetKeyCaption(QStringLiteral("Field"));
    ledMndatory->SetValueCaption(QStringLiteral("Value"));
    lbVersQty = vardomel::NamedLabel("lbVersQty", "MRU versions to save:", pnlGenrl);
    edVersQty = new QSpinBox(pnlGenrl);
    edVersQty->setObjectName(QStringLiteral("edVersQty"));
    edVersQty->setRange(0, kMostVersions);

    grid->addWidget(lbStatus, 0, 0);
    grid->addWidget(cbStatus, 0, 1);
    grid->addWidget(cbxIcons, 1, 0, 1, 2);
    grid->addWidget(ledMndatory, 2, 0, 1, 2);
    grid->addWidget(lbVersQty, 3, 0);
    grid->addWidget(edVersQty, 3, 1);
    grid->setColumnStretch(1, 1);
}

void TfrmEditEss::BuildPages()
{
    pgsAttrs = new QTabWidget(this);
    pgsAttrs->setObjectName(QStringLiteral("pgsAttrs"));

    ledAtrbutes = new ValueListEditor(pgsAttrs);
    ledAtrbutes->setObjectName(QStringLiteral("ledAtrbutes"));
    ledAtrbutes->SetTitleRowVisible(false);
    ledAtrbutes->SetUniqueKeys(true);
    pgsAttrs->addTab(ledAtrbutes, QStringLiteral("Attributes"));

    auto* signatures = new QWidget(pgsAttrs);
    signatures->setObjectName(QStringLiteral("tbsSignatures"));
    auto* grid = new QGridLayout(signatures);
    grid->setContentsMargins(2, 2, 2, 2);
    lvwFldVisas = new vardomel::TwoPictureTree(signatures);
    lvwFldVisas->setObjectName(QStringLiteral("lvwFldVisas"));
    lvwFldVisas->setRootIsDecorated(false);
    lvwFldVisas->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwFldVisas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cbLabel = NamedCombo("cbLabel", "Select due action", signatures);
    cbEmps = NamedCombo("cbEmps", "Select user", signatures);
    edDate = new QDateEdit(signatures);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setToolTip(QStringLiteral("Select Due Date"));
    edDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edDate->setCalendarPopup(true);
    btnSign = vardomel::NamedSpeedButton("btnSign", "Your signature", QStyle::SP_DialogApplyButton,
                                         signatures);
    btnUpdStamp = vardomel::NamedSpeedButton("btnUpdStamp", "Update signature",
                                             QStyle::SP_DialogSaveButton, signatures);

    grid->addWidget(lvwFldVisas, 0, 0, 1, 3);
    grid->addWidget(vardomel::NamedLabel("lbAction", "Action    .", signatures), 1, 0);
    grid->addWidget(cbLabel, 1, 1, 1, 2);
    grid->addWidget(vardomel::NamedLabel("lbUser", "User      .", signatures), 2, 0);
    grid->addWidget(cbEmps, 2, 1, 1, 2);
    grid->addWidget(vardomel::NamedLabel("lbDueDate", "Due Date  .", signatures), 3, 0);
    grid->addWidget(edDate, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSign);
    buttons->addWidget(btnUpdStamp);
    grid->addLayout(buttons, 3, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    pgsAttrs->addTab(signatures, QStringLiteral("Signatures"));
}

void TfrmEditEss::BuildStatusBar()
{
    pnlStat = new QFrame(this);
    pnlStat->setObjectName(QStringLiteral("pnlStat"));
    pnlStat->setFrameShape(QFrame::StyledPanel);
    auto* panels = new QHBoxLayout(pnlStat);
    panels->setContentsMargins(2, 2, 2, 2);
    pnlStatText = new QLabel(pnlStat);
    pnlStatText->setObjectName(QStringLiteral("pnlStatText"));
    pnlStatText->setFixedWidth(kStatusBarTextWidth);
    btnCancel = vardomel::NamedButton("btnCancel", "Exit", pnlStat);
    btnCancel->setToolTip(QStringLiteral("Close"));
    panels->addWidget(pnlStatText);
    panels->addStretch(1);
    panels->addWidget(btnCancel);
}

void TfrmEditEss::ConnectHandlers()
{
    connect(cbxIcons, &QComboBox::activated, this, [this] { cbxIconsChange(cbxIcons); });
    connect(cbStatus, &QComboBox::activated, this, [this] { cbxIconsChange(cbStatus); });
    connect(ledMndatory, &ValueListEditor::Validate, this,
            [this](int row, int, const QString& text) { ledMndatoryValidate(row, text); });
    connect(ledMndatory, &ValueListEditor::EditButtonClicked, this,
            &TfrmEditEss::ledMndatoryEditButtonClick);
    connect(ledAtrbutes, &ValueListEditor::Validate, this,
            [this](int row, int, const QString& text) { ledAtrbutesValidate(row, text); });
    connect(ledAtrbutes, &ValueListEditor::EditButtonClicked, this,
            &TfrmEditEss::ledAtrbutesEditButtonClick);
    connect(lvwFldVisas, &QTreeWidget::currentItemChanged, this, &TfrmEditEss::lvwAttrsChange);
    connect(btnUpdStamp, &QToolButton::clicked, this, [this] { btnUpdAttrClick(btnUpdStamp); });
    connect(btnSign, &QToolButton::clicked, this, [this] { btnUpdAttrClick(btnSign); });
    connect(edVersQty, &QSpinBox::editingFinished, this, &TfrmEditEss::edVersQtyExit);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditEss::btnCancelClick);
}

void TfrmEditEss::FormCreate()
{
    editing_.Stamp.InitStamp();
    for (const char* key : {"Code1", "Code2", "Code3", "Code4"})
        codeKeys_ << Tr(key);
    FillPickLists();
    lvwSubs_.TranslateForm(*this);
}

void TfrmEditEss::FillPickLists()
{
    const QString selectIcon = Tr("Select Icon");
    for (int i = 0; i < pics_.Imlitems.Count(); ++i)
        cbxIcons->addItem(pics_.Imlitems.Icon(i), selectIcon);

    TDisplayStrings actions;
    ArchParameterGroupByName(cache_.ParameterCache, actions, PropertyEditing::kActionGroup);
    for (const DisplayItem& item : actions) {
        const TARCHPARAMETERS* action = RecordOfItem(item, cache_.ParameterCache);
        if (action && action->PARAVALUE != 0)
            cbLabel->addItem(action->PARANAME.str(), action->PARAID);
    }

    TDisplayStrings employees;
    EmployeesView(cache_.EmployeeCache, employees);
    for (const DisplayItem& item : employees) {
        if (const TEMPLOYEE* employee = RecordOfItem(item, cache_.EmployeeCache))
            cbEmps->addItem(employee->EMPSHRTNAME.str(), employee->EMPID);
    }

    TDisplayStrings states;
    ArchParameterGroupByName(cache_.ParameterCache, states, PropertyEditing::kStatusGroup);
    for (const DisplayItem& item : states) {
        const TARCHPARAMETERS* state = RecordOfItem(item, cache_.ParameterCache);
        if (!state || state->PARAVALUE < 3 || state->PARAVALUE > 7)
            continue;
        cbStatus->addItem(pics_.imlUsers.Icon(StatusPicture(state->PARAVALUE)),
                          state->PARANAME.str(), state->PARAID);
    }
    // Nothing is shown as chosen until a signature is selected.
    cbLabel->setCurrentIndex(-1);
    cbEmps->setCurrentIndex(-1);
    edDate->setDate(vardomel::ToQDateTime(vardomel::Clock::Today()).date());
}

// ---- filling ----

void TfrmEditEss::SetObject(int objectKind, const TFOLDER& folder, const TDOCUMENT& document)
{
    editing_.ObjectKind = objectKind;
    editing_.Folder.CopyFolder(folder);
    editing_.Document.CopyDocument(document);
}

void TfrmEditEss::Reload()
{
    editing_.Reload();
    FillForm();
    UpdateControlStates();
}

void TfrmEditEss::FillForm()
{
    lvwFldVisas->clear();
    const bool known = editing_.IsFolder() || editing_.IsDocument();
    cbxIcons->setVisible(known);
    pgsAttrs->setVisible(known);
    filling_ = true;
    ledMndatory->Clear();
    if (editing_.IsFolder())
        FillFolderRows();
    else if (editing_.IsDocument())
        FillDocumentRows();
    filling_ = false;
}

void TfrmEditEss::FillFolderRows()
{
    const TFOLDER& folder = editing_.Folder;
    SelectStatus(folder.FOLDLIFESTTUS);
    const char* kindWord = FolderKindWord(folder.FOLDLIFESTTUS);
    const QString caption = *kindWord ? Tr(kindWord) : QStringLiteral("Templates");
    setWindowTitle(caption + QLatin1Char(' ') + Quoted(folder.FOLDCODE));

    const TFOLDER* prototype = cache_.TemplateFolderCache.FindById(folder.FOLDCATEGORY);
    const TFOLDER* index =
        prototype ? cache_.TemplateFolderCache.FindById(prototype->FOLDCATEGORY) : nullptr;

    lbVersQty->hide();
    edVersQty->hide();
    cbxIcons->setCurrentIndex(folder.FOLDSUCSORID < cbxIcons->count() ? folder.FOLDSUCSORID : -1);

    const QString texts[] = {folder.FOLDCODE, folder.FOLDNAME, folder.FOLDPAR3, folder.FOLDPAR4};
    for (int k = 0; k < 4; ++k)
        ledMndatory->AppendRow(codeKeys_[k], texts[k]);
    ledMndatory->SetRowReadOnly(
        ledMndatory->AppendRow(Tr("Folder prototype"),
                               prototype ? prototype->FOLDCODE.str() : QString()),
        true);
    ledMndatory->SetRowReadOnly(
        ledMndatory->AppendRow(Tr("Folder index"), index ? index->FOLDCODE.str() : QString()),
        true);
    FillAttributesAndSignatures();
}

void TfrmEditEss::FillDocumentRows()
{
    const TDOCUMENT& document = editing_.Document;
    SelectStatus(document.DOCLIFESTUS);
    cbxIcons->setCurrentIndex(document.DOCSUCSORID < cbxIcons->count() ? document.DOCSUCSORID : -1);
    setWindowTitle(Tr("Document ") + QLatin1Char(' ') + Quoted(document.DOCCODELOCAL));
    lbVersQty->show();
    edVersQty->show();

    const TDOCUMENT* prototype = cache_.TemplateDocumentCache.FindById(document.DOCKINDID);
    const TFOLDER* index =
        prototype ? cache_.TemplateFolderCache.FindById(prototype->DOCKINDID) : nullptr;

    ledMndatory->AppendRow(codeKeys_[0], document.DOCCODELOCAL);
    const std::pair<const char*, QString> uploads[] = {
        {"Upload Document", BodyText(document.BodySize, document.BodyExtension, Tr("Select>"))},
        {"Upload Thumb", BodyText(document.ThumbSize, document.ThumbExtension, Tr("Select>"))},
    };
    for (const auto& [key, value] : uploads) {
        const int row = ledMndatory->AppendRow(Tr(key), value);
        ledMndatory->SetEditStyle(row, ValueEditStyle::Ellipsis);
        ledMndatory->SetRowReadOnly(row, true); // chosen through the button only
    }
    ledMndatory->SetRowReadOnly(
        ledMndatory->AppendRow(Tr("Document prototype"),
                               prototype ? prototype->DOCCODELOCAL.str() : QString()),
        true);
    ledMndatory->SetRowReadOnly(
        ledMndatory->AppendRow(Tr("Index"), index ? index->FOLDCODE.str() : QString()), true);
    FillAttributesAndSignatures();
    edVersQty->setValue(editing_.VersionsKept());
}

void TfrmEditEss::FillAttributesAndSignatures()
{
    const bool wasFilling = std::exchange(filling_, true);
    const FillSources sources = FillSourcesOf(cache_);
    if (editing_.IsFolder()) {
        lvwSubs_.FillAttributeEditor(*ledAtrbutes, sources, editing_.Folder, kAttributePage);
        lvwSubs_.FillSignatureList(lvwFldVisas, sources, editing_.Folder, kSignaturePage,
                                   kArchiveSignatures);
    } else {
        lvwSubs_.FillAttributeEditor(*ledAtrbutes, sources, editing_.Document, kAttributePage);
        lvwSubs_.FillSignatureList(lvwFldVisas, sources, editing_.Document, kSignaturePage,
                                   kArchiveSignatures);
    }
    if (editing_.Stamp.STATTRID >= 0) {
        if (QTreeWidgetItem* item = TLvwSubs::FindListItem(lvwFldVisas, editing_.Stamp))
            lvwFldVisas->setCurrentItem(item);
    }
    filling_ = wasFilling;
}

void TfrmEditEss::SelectStatus(int lifeState)
{
    cbStatus->setCurrentIndex(cbStatus->findData(lifeState));
}

void TfrmEditEss::UpdateControlStates()
{
    const PropertyPermissions& may = editing_.Permissions();
    cbStatus->setEnabled(may.MayChangeStatus);
    for (QWidget* control : std::initializer_list<QWidget*>{cbxIcons, ledMndatory, edVersQty,
                                                            ledAtrbutes, btnUpdStamp})
        control->setEnabled(may.MayEdit);
    btnSign->setEnabled(may.MaySign);
}

void TfrmEditEss::ShowFailure(int result) const
{
    if (result < 0 && result != TDbpack::kBusy)
        cache_.Dbpack().ShowError(result);
}
