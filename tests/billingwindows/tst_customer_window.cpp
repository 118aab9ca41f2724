// The customer record window on the demo archive's domain NORDA (101), whose profile document
// has no record yet.

#include "tests/billingwindows/billingfixture.h"
#include "tests/data/filefaults.h"

#include "admin/ufrmCustInfo.h"
#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/core/writerefusal.h"
#include "platform/dataset/table.h"
#include "platform/ui/modalseam.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using vardomel::admin::TfrmCustInfo;

namespace {

// The department id of the domain NORDA in the demo archive.
constexpr int kNorda = 101;

class CustomerWindowTest : public BillingWindowTest
{
protected:
    // Logs on after the base setup. The cached department is copied into Domain, so tests can
    // change its name or id without touching the cache.
    void SetUp() override
    {
        AdminWindowTest::SetUp();
        LogOnAsAdmin();
        const TDEPTMENT* norda = Cache->DepartmentCache.FindById(kNorda);
        ASSERT_NE(norda, nullptr);
        Domain = *norda;
    }

    void TearDown() override
    {
        // The window is released before the base fixture's own teardown runs.
        Customer.reset();
        AdminWindowTest::TearDown();
    }

    // Each call builds a new window, replacing any earlier one, so values shown after a second
    // Open come from what was stored. It returns LoadRecord's answer, which is false when the
    // domain has no profile document.
    bool Open()
    {
        const vardomel::ProgramObjects& program = vardomel::Program();
        Customer = std::make_unique<TfrmCustInfo>(*program.frmArchParameters, *program.lpkgArch,
                                                  *program.LvwSubs);
        return Customer->LoadRecord(Domain);
    }

    QLineEdit* Edit(const char* name) const
    {
        // Returns null for an unknown name. The tests dereference the result directly.
        return Customer->findChild<QLineEdit*>(QLatin1String(name));
    }

    // The thumbnail row of the profile document on disk: its extension, or none.
    std::optional<QString> StoredExtension() const
    {
        vardomel::Table table;
        QString error;
        // Reads the thumbnail table from disk on every call. It therefore reports what a save
        // actually wrote, and a slot below zero means no row.
        EXPECT_TRUE(table.LoadFromFile(Dir.filePath("DBfiles/TXTHUMBS.xml"), &error));
        const int slot =
            table.FindFirst(table.RequireField(u"THMBID"), Customer->ProfileDocumentId());
        if (slot < 0)
            return std::nullopt;
        return table.AsText(slot, table.RequireField(u"THMBEXTENT"));
    }

    TDEPTMENT Domain;
    std::unique_ptr<TfrmCustInfo> Customer;
};

TEST_F(CustomerWindowTest, ANewDomainShowsTheDefaultRecordAndStoresNothing)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(Customer->windowTitle(), "Domain \"" + Domain.DEPTSHRT.str() + "\": Customer");
    const std::pair<const char*, const char*> shown[] = {
        {"EditCustNo", "101"},       {"EditCompany", "<Customer>"},
        {"EditAddr", "<Address 1>"}, {"EditAddr2", "<Address 2>"},
        {"EditCity", "<City>"},      {"EditStateProvince", "<State/Province>"},
        {"EditZip", "<Zip>"},        {"EditCountry", "<Country>"},
        {"EditPhone", "<Phone>"},    {"EditFAX", "<Fax>"},
        {"EditEMail", "<e-mail>"}};
    for (const auto& [edit, text] : shown)
        EXPECT_EQ(Edit(edit)->text(), text) << edit;
    // Neither opening the window nor cancelling it stores a thumbnail.
    EXPECT_FALSE(StoredExtension().has_value());
    Customer->reject();
    EXPECT_FALSE(StoredExtension().has_value());
}

TEST_F(CustomerWindowTest, OkStoresTheRecordAsAnXmlThumbnailThatReadsBack)
{
    ASSERT_TRUE(Open());
    Edit("EditCompany")->setText("Norda Trading Ltd");
    Edit("EditCity")->setText("Riga & Co <HQ>");
    // The customer number defaults to the domain id, 101, but any value the user types is kept.
    Edit("EditCustNo")->setText("2040");
    QTest::mouseClick(Customer->findChild<QAbstractButton*>("btnPost"), Qt::LeftButton);
    // No message box means the save raised no error.
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(StoredExtension(), "XML");

    // A fresh window reads the stored thumbnail. The fields the user never edited, such as Zip,
    // still show their placeholders.
    ASSERT_TRUE(Open());
    EXPECT_EQ(Edit("EditCompany")->text(), "Norda Trading Ltd");
    EXPECT_EQ(Edit("EditCity")->text(), "Riga & Co <HQ>");
    EXPECT_EQ(Edit("EditCustNo")->text(), "2040");
    EXPECT_EQ(Edit("EditZip")->text(), "<Zip>");
    const vardomel::Table& record = Customer->Record();
    // The record's first live row carries the domain's id.
    EXPECT_EQ(record.AsInteger(record.NextLiveSlot(0), record.FieldIndex(u"DomainId")), kNorda);
}

// A full disk at each step of the save: a save that fails leaves no copy of the record in
// the buffer file.
TEST_F(CustomerWindowTest, AFailedSaveLeavesNoBufferFile)
{
    ASSERT_TRUE(Open());
    const QString buffer = Dir.filePath("DBfiles/BLOBs/Buffr.blb");
    auto* post = Customer->findChild<QAbstractButton*>("btnPost");
    int steps = 0;
    {
        // A FileFaults with no step fails nothing and only counts the file steps of one full save.
        // That count bounds the loop below.
        FileFaults counting;
        QTest::mouseClick(post, Qt::LeftButton);
        steps = counting.Steps();
    }
    ASSERT_TRUE(Boxes.empty());
    int failed = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("failing file step " + std::to_string(step));
        // A failed folder flush refuses every later write until the program is started again.
        vardomel::WriteRefusal::ResetForTests();
        ASSERT_TRUE(Open());
        // The buffer file is removed before each try, so its presence afterwards could only come
        // from this save.
        QFile::remove(buffer);
        Boxes.clear();
        // Each try saves a different company name.
        Edit("EditCompany")->setText(QStringLiteral("Try %1").arg(step));
        {
            FileFaults fullDisk(step);
            QTest::mouseClick(Customer->findChild<QAbstractButton*>("btnPost"), Qt::LeftButton);
            ASSERT_TRUE(fullDisk.Fired());
        }
        // No message box means the record was stored before the failing step was reached.
        if (Boxes.empty())
            continue; // stored before the failing step
        ++failed;
        EXPECT_FALSE(QFile::exists(buffer));
    }
    // At least two of the failing steps must have been reported to the user.
    EXPECT_GT(failed, 1);
}

TEST_F(CustomerWindowTest, ADomainNameWithEntitiesShowsUnescaped)
{
    // The short name contains an ampersand and quotes. The record must hold these characters as
    // they are, not as escaped entities.
    Domain.DEPTSHRT = QStringLiteral("A&B \"North\"");
    ASSERT_TRUE(Open());
    const vardomel::Table& record = Customer->Record();
    EXPECT_EQ(record.AsText(record.NextLiveSlot(0), record.FieldIndex(u"DomainName")),
              "A&B \"North\"");
}

TEST_F(CustomerWindowTest, AnUnreadableRecordShowsTheDefaultUntilSaved)
{
    ASSERT_TRUE(Open());
    // A truncated XML packet is placed in the buffer and uploaded as the profile document's
    // thumbnail body.
    const QByteArray garbage("<DATAPACKET><ROWDATA><ROW");
    TlpkgArch& package = *vardomel::Program().lpkgArch;
    ASSERT_GT(package.StreamToBuffer(&garbage), 0);
    ASSERT_GT(package.UploadBody(Customer->ProfileDocumentId(), "XML", TlpkgArch::Thumbnail), 0);

    // On reopening, the unreadable body gives the default record, and no message box is shown.
    ASSERT_TRUE(Open());
    EXPECT_EQ(Edit("EditCompany")->text(), "<Customer>");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(CustomerWindowTest, ADomainWithoutProfileDocumentCannotOpenItsRecord)
{
    // An id that no department has, so no profile document is found for it and LoadRecord fails.
    Domain.DEPTID = 9999;
    EXPECT_FALSE(Open());
}

} // namespace
