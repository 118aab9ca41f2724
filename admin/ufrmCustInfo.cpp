/*
 * A modal dialog that edits one customer row for a domain. LoadRecord finds the domain's profile
 * document in the system document cache. ReadRecord downloads that document's thumbnail and parses
 * it into a Table; when that fails it uses the default customer packet instead. ShowRecord copies
 * the row into the edits, and OK (btnPostClick) writes the edits back, saves the table, uploads it
 * as the same document's thumbnail and reads it again. LoadRecord has to succeed before the dialog
 * is shown, because until then profile_.DOCID stays -1.
 */
#include "admin/ufrmCustInfo.h"

#include "client/common/uListViews.h"
#include "data/uArchParameters.h"
#include "data/uArchiveErrors.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"
#include "platform/ui/namedwidgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

namespace vardomel::admin {

namespace {

// The document kind that LoadRecord requires of a profile document, together with a folder id
// equal to the domain's id.
constexpr int kKindAccounting = 301;
constexpr int kMinimumWidth = 420; // room for the caption with the domain's name

// One row of the form: the column in the record table, the edit's object name, the label text, and
// the edit's maximum length. A width of 0 marks an integer column, which gets a QIntValidator
// instead of a length limit.
struct CustomerEdit
{
    const char* field;
    const char* edit;
    const char* label;
    int width;
};

// The order here is the order of the form's rows and of edits_. Every field listed must exist in a
// packet, or LoadPacket refuses the packet.
constexpr CustomerEdit kEdits[] = {
    {"CustNo", "EditCustNo", "CustNo", 0},
    {"Company", "EditCompany", "Company", 60},
    {"Addr1", "EditAddr", "Addr1", 30},
    {"Addr2", "EditAddr2", "Addr2", 30},
    {"City", "EditCity", "City", 15},
    {"StateProvince", "EditStateProvince", "State/Province", 20},
    {"Zip", "EditZip", "Zip", 10},
    {"Country", "EditCountry", "Country", 20},
    {"Phone", "EditPhone", "Phone", 24},
    {"FAX", "EditFAX", "FAX", 24},
    {"EMail", "EditEMail", "EMail", 64},
};

} // namespace

TfrmCustInfo::TfrmCustInfo(TfrmArchParameters& cache, TlpkgArch& package, const TLvwSubs& lvwSubs,
                           QWidget* parent)
    : QDialog(parent), cache_(cache), package_(package), lvwSubs_(lvwSubs),
      record_(std::make_unique<Table>())
{
    setObjectName(QStringLiteral("frmCustInfo"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // -1 means no profile document yet; ProfileDocumentId reports it until LoadRecord finds one.
    profile_.DOCID = -1;
    setMinimumWidth(kMinimumWidth);
    BuildComponents();
    lvwSubs_.TranslateForm(*this);
}

TfrmCustInfo::~TfrmCustInfo() = default;

QString TfrmCustInfo::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

void TfrmCustInfo::BuildComponents()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (const CustomerEdit& entry : kEdits) {
        QLineEdit* edit = NamedEdit(entry.edit, false, this);
        // Only CustNo has width 0, so it is the one edit that accepts whole numbers only.
        if (entry.width > 0)
            edit->setMaxLength(entry.width);
        else
            edit->setValidator(new QIntValidator(edit));
        // The label's object name is "lb" followed by the field, e.g. "lbCity".
        form->addRow(NamedLabel((QByteArray("lb") + entry.field).constData(), entry.label, this),
                     edit);
        // ShowRecord, TakeEdits and LoadPacket all walk these field/edit pairs.
        edits_.emplace_back(QString::fromLatin1(entry.field), edit);
    }
    layout->addLayout(form);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    btnPost = new QPushButton(QStringLiteral("OK"), this);
    btnPost->setObjectName(QStringLiteral("btnPost"));
    btnPost->setToolTip(QStringLiteral("Save"));
    // As the dialog's default button, Enter in any edit posts the record.
    btnPost->setDefault(true);
    btnCancel = NamedButton("btnCancel", "Exit", this);
    btnCancel->setToolTip(QStringLiteral("Exit"));
    bar->addWidget(btnPost);
    bar->addWidget(btnCancel);
    layout->addLayout(bar);
    connect(btnPost, &QPushButton::clicked, this, &TfrmCustInfo::btnPostClick);
    // Exit writes nothing; typed values are lost.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmCustInfo::LoadRecord(const TDEPTMENT& domain)
{
    domain_ = domain;
    const TDOCUMENT* profile = nullptr;
    // Linear search for the first document of the accounting kind whose folder id equals the
    // domain id, e.g. domain 57 needs a document with DOCFOLDID 57. On a miss the title and record
    // stay untouched.
    for (const auto& document : cache_.SystemDocumentCache)
        if (document->DOCKINDID == kKindAccounting && document->DOCFOLDID == domain.DEPTID) {
            profile = document.get();
            break;
        }
    if (!profile)
        return false;
    profile_ = *profile;
    setWindowTitle(Tr("Domain \"") + domain.DEPTSHRT.str() + Tr("\": Customer"));
    ReadRecord();
    return true;
}

bool TfrmCustInfo::LoadPacket(const QByteArray& packet)
{
    // The packet is parsed into a fresh table, and record_ is replaced only after every check
    // passes. A packet with no rows, or one missing any field of edits_, leaves the previous table
    // in place.
    auto table = std::make_unique<Table>();
    QString error;
    if (!table->LoadFromBytes(packet, QStringLiteral("customer record"), &error) ||
        table->RowCount() < 1)
        return false;
    for (const auto& [field, edit] : edits_)
        if (table->FieldIndex(field) < 0)
            return false;
    record_ = std::move(table);
    return true;
}

void TfrmCustInfo::ReadRecord()
{
    QByteArray stream;
    const int size = package_.DownloadToStream(TlpkgArch::Thumbnail, profile_.DOCID, &stream);
    // A non-positive size, an empty stream or an unusable packet all fall back to the default
    // packet, which is built from the profile's folder id and the domain's short name.
    if (size <= 0 || stream.isEmpty() || !LoadPacket(stream))
        LoadPacket(
            TfrmArchParameters::DefaultCustomerPacket(profile_.DOCFOLDID, domain_.DEPTSHRT.str())
                .toUtf8());
    ShowRecord();
}

void TfrmCustInfo::ShowRecord()
{
    // ShowRecord and TakeEdits both use the row that NextLiveSlot finds from 0, so they read and
    // write the same row.
    const int row = record_->NextLiveSlot(0);
    for (const auto& [field, edit] : edits_)
        edit->setText(record_->AsText(row, record_->FieldIndex(field)));
}

void TfrmCustInfo::TakeEdits()
{
    const int row = record_->NextLiveSlot(0);
    for (const auto& [field, edit] : edits_) {
        const int index = record_->FieldIndex(field);
        // An integer column changes only when the trimmed text is a whole number: " 42 " stores
        // 42, while "4x" keeps the old value. Other columns take the text exactly as typed.
        if (record_->Fields()[index].type == FieldType::Integer) {
            bool whole = false;
            const int value = edit->text().trimmed().toInt(&whole);
            if (whole)
                record_->SetInteger(row, index, value);
        } else {
            record_->SetText(row, index, edit->text());
        }
    }
}

void TfrmCustInfo::btnPostClick()
{
    TakeEdits();
    const QByteArray stream = record_->SaveToBytes();
    int result = package_.StreamToBuffer(&stream);
    // A positive result from StreamToBuffer leads to the upload; a positive upload reloads the
    // record, so the edits show what is now stored.
    if (result > 0) {
        result = package_.UploadBody(profile_.DOCID, QStringLiteral("XML"), TlpkgArch::Thumbnail);
        if (result > 0)
            ReadRecord();
        // A failed upload has been shown by the upload itself.
    } else if (result < 0) {
        // Only a negative buffering result is reported here; 0 shows nothing but still removes the
        // buffer file below.
        cache_.Dbpack().ShowError(result);
    }
    if (result <= 0) // the record stays only in the window
        cache_.Dbpack().RemoveBufferFile();
    // Once the connection is lost the dialog closes instead of staying open on a record it cannot
    // store.
    if (result == -ArchiveErrorNotConnected)
        reject();
}

} // namespace vardomel::admin
