#pragma once

#include "data/uClasses.h"
#include "platform/dataset/table.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class TLvwSubs;
class TfrmArchParameters;
class TlpkgArch;

namespace vardomel::admin {

// The customer behind a domain: name, address and contact data, one row kept as an XML data
// packet in the thumbnail of the domain's profile document (the accounting document in the
// folder numbered like the domain). A domain without a stored record starts from the default
// packet; nothing is stored until OK.
class TfrmCustInfo : public QDialog
{
    Q_OBJECT
public:
    TfrmCustInfo(TfrmArchParameters& cache, TlpkgArch& package, const TLvwSubs& lvwSubs,
                 QWidget* parent = nullptr);
    ~TfrmCustInfo() override;

    // Finds the domain's profile document and reads its record; false when the domain has
    // none (the window is then not to be shown).
    bool LoadRecord(const TDEPTMENT& domain);
    void ReadRecord();
    const Table& Record() const { return *record_; }
    int ProfileDocumentId() const { return profile_.DOCID; }

    // ---- event handlers, public so that tests can drive them ----
    void btnPostClick();

private:
    void BuildComponents();
    bool LoadPacket(const QByteArray& packet);
    void ShowRecord();
    void TakeEdits();
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
    const TLvwSubs& lvwSubs_;
    TDEPTMENT domain_;
    TDOCUMENT profile_;
    std::unique_ptr<Table> record_;

    std::vector<std::pair<QString, QLineEdit*>> edits_; // field -> its edit
    QPushButton* btnPost = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace vardomel::admin
