// The property editor's work on the archive, on the demo archive: who may do what, status
// changes, codes and icons, attributes, the number of versions kept, uploads and signing.
// Every write is checked in the table files as they are on disk.

#include "data/uPropertyEditing.h"

#include "data/uRecordLists.h"
#include "disktables.h"
#include "tests/cache/cachefixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

using vardomel::EncodeDate;
using vardomel::EncodeDateTime;

// The code SaveProperties returns when a text does not fit its column, as tested further down.
constexpr int kWrongParameters = TDbpack::kWrongParameters;
// Folder paths from the root level down, for OpenFolderPath: kYear holds the contract used by most
// tests, and kProjects holds the other user's and the upload documents.
const QStringList kYear{"Main library", "NORDA", "Contracts", "2024"};
const QStringList kProjects{"Main library", "NORDA", "Projects"};

// ---- who may do what ----

struct PermissionCase
{
    const char* Name;
    int Kind;
    // Rights is built by R; Expected is the whole PermissionsFor result, whose third flag is set
    // only in the 1505 cases.
    PropertyRights Rights;
    PropertyPermissions Expected;
};

// Arguments come in a different order from the struct's fields, so this is the one place where
// they must be kept aligned. The state becomes an index by subtracting 1500, for example 1503
// gives 3, which is the StatusIndex the contract test expects.
PropertyRights R(int state, int rightsCode, bool manager, bool upperManager, bool ownLock)
{
    return {manager, upperManager, ownLock, state - 1500, rightsCode};
}

// Short names so each row of the table below fits on one line.
constexpr int F = PropertyEditing::kFolderObject;
constexpr int D = PropertyEditing::kDocumentObject;

// For folders, only manager flags count: rights 231 with an own lock give nothing. In state 1504,
// a writer with an own lock gets what a manager gets, and without it gets nothing. In state 1502,
// even a manager with every flag gets nothing.
const PermissionCase kPermissionCases[] = {
    {"OpenDocumentByManager", D, R(1503, 200, true, false, false), {true, true, false}},
    {"OpenDocumentByUpperManager", D, R(1503, 200, false, true, false), {true, true, false}},
    {"OpenDocumentByWriter", D, R(1503, 215, false, false, false), {true, true, false}},
    {"OpenDocumentByReader", D, R(1503, 214, false, false, false), {false, false, false}},
    {"OpenFolderRightsNeverCount", F, R(1503, 231, false, false, true), {false, false, false}},
    {"OpenFolderByManager", F, R(1503, 200, true, false, false), {true, true, false}},
    {"DocumentInEditingByOtherWriter", D, R(1504, 231, false, false, false), {false, false, false}},
    {"DocumentInEditingByItsWriter", D, R(1504, 231, false, false, true), {true, true, false}},
    {"DocumentInEditingByManager", D, R(1504, 200, true, false, false), {true, true, false}},
    {"ForSignatureByWriter", D, R(1505, 231, false, false, true), {false, false, true}},
    {"ForSignatureByManager", D, R(1505, 200, true, false, false), {true, false, true}},
    {"ClosedByUpperManager", D, R(1506, 200, false, true, false), {true, false, false}},
    {"ArchivedByWriter", D, R(1507, 231, false, false, true), {false, false, false}},
    {"DomainByManager", F, R(1502, 231, true, true, true), {false, false, false}},
};

class Permissions : public ::testing::TestWithParam<PermissionCase>
{
};

TEST_P(Permissions, FollowManagersRightsAndLifeState)
{
    const PermissionCase& c = GetParam();
    // The whole struct is compared at once, so one wrong flag fails the case.
    EXPECT_EQ(PermissionsFor(c.Kind, c.Rights), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Permissions, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- on the demo archive ----

QByteArray ReadAll(const QString& path)
{
    // Gives an empty array when the file cannot be opened, so a missing file reads like an empty
    // one; tests that need a real body assert it is non-empty first.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PropertyEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test uses the demo session; a failed assertion in SetUp skips the test body.
        ASSERT_TRUE(session.IsValid());
        // Stands in for the progress dialog: copies under the busy flag, like it.
        session.Package->RunTransferDialog = [this](const TlpkgArch::TransferRequest& request) {
            // The callback runs at once, in place of a dialog, and holds the cache's busy flag for
            // the whole copy as the dialog does, so code that checks the flag sees it set.
            BusyScope busy(Cache().Busy);
            TDbpack& pack = *session.Dbpack;
            // Only disk-to-buffer transfers are served and anything else gets kBusy. A request's
            // own CopyFile is called with a null argument; without one, the file is copied to the
            // buffer path.
            if (request.Mode != TlpkgArch::DiskFileToBuffer)
                return TDbpack::kBusy;
            if (request.CopyFile)
                return request.CopyFile(nullptr);
            return pack.CopyBlobFile(request.FileName, pack.BufferFilePath());
        };
        // Every test starts as the manager account; a test that needs another user calls LogOn
        // again.
        LogOn("MANAGER", "keller1");
    }

    void LogOn(const QString& login, const QString& password)
    {
        ASSERT_TRUE(session.LogOn(login, password));
        session.About.LoginPassword = password;
        // After a new logon, the session data and root folders are reloaded into the cache, so
        // rights and folders match the account just logged on.
        Cache().LoadSessionData();
        Cache().LoadRootFolders();
    }

    TfrmArchParameters& Cache() { return *session.Cache; }

    // On a missing folder the EXPECT fails, but an editor with no object is still returned, so
    // callers do not dereference null.
    std::unique_ptr<PropertyEditing> EditFolder(const QStringList& path)
    {
        auto editing = std::make_unique<PropertyEditing>(Cache(), *session.Package, session.About);
        const TFOLDER* folder = OpenFolderPath(Cache(), path);
        EXPECT_NE(folder, nullptr);
        if (!folder)
            return editing;
        editing->ObjectKind = PropertyEditing::kFolderObject;
        editing->Folder.CopyFolder(*folder);
        // Reload is called after the object is copied in, so rights and permissions are worked out
        // for this folder.
        editing->Reload();
        return editing;
    }

    std::unique_ptr<PropertyEditing> EditDocument(const QStringList& path, const QString& code)
    {
        auto editing = EditFolder(path);
        // The document is looked up by code among the cached documents of the folder just opened,
        // so equal codes in other folders do not match.
        const TDOCUMENT* document = CachedDocument(Cache(), code, editing->Folder.FOLDID);
        EXPECT_NE(document, nullptr) << code.toStdString();
        if (!document)
            return editing;
        editing->ObjectKind = PropertyEditing::kDocumentObject;
        editing->Document.CopyDocument(*document);
        // Reloaded a second time because the kind has changed from folder to document.
        editing->Reload();
        return editing;
    }

    const TARCHPARAMETERS& Status(int lifeState)
    {
        const TARCHPARAMETERS* status = Cache().ParameterCache.FindById(lifeState);
        EXPECT_NE(status, nullptr);
        // A missing status returns the fixture's empty noStatus, which keeps the reference valid;
        // the EXPECT above has already failed the test.
        return status ? *status : noStatus;
    }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        // The file goes into the fixture's temporary folder, and its full path is what upload
        // tests later expect in DOCNAMELOCAL.
        const QString path = disk.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    int OldVersionsOnDisk(int documentId)
    {
        DiskTables tables(session.Home());
        TDocumentList versions;
        // Counts document rows with DOCLIFESTUS 1546 whose DOCSUCSORID is the document's id, which
        // the upload tests read as the old versions kept.
        session.Dbpack->SelectByFilter(
            TDbpack::DOCUMENTS_CODE,
            QStringLiteral("DOCLIFESTUS = 1546 AND DOCSUCSORID = %1").arg(documentId), versions);
        return int(versions.size());
    }

    // The fixture owns the session, the temporary folder for uploaded files and the empty status
    // record that Status falls back to.
    DemoSession session;
    QTemporaryDir disk;
    TARCHPARAMETERS noStatus;
};

TEST_F(PropertyEditingTest, TheDomainManagerManagesTheContract)
{
    const auto editing = EditDocument(kYear, "Supply contract");
    EXPECT_TRUE(editing->Rights().Manager);
    EXPECT_TRUE(editing->Rights().UpperManager);
    // StatusIndex 3 is life state 1503 after R's subtraction of 1500.
    EXPECT_EQ(editing->Rights().StatusIndex, 3);
    EXPECT_EQ(editing->Permissions(), (PropertyPermissions{true, true, false}));
}

TEST_F(PropertyEditingTest, AFolderClosesOnlyWhenNothingBelowItIsOpen)
{
    const auto year = EditFolder(kYear);
    // The second SaveProperties argument is the icon, which is written to DOCSUCSORID, and the
    // third is the new state; -1 keeps the stored one.
    EXPECT_TRUE(year->CanChangeStatus(Status(1504)));  // opening states: always
    EXPECT_FALSE(year->CanChangeStatus(Status(1505))); // the contract is still open

    const auto contract = EditDocument(kYear, "Supply contract");
    ASSERT_TRUE(contract->CanChangeStatus(Status(1505)));
    // The contract must be at 1505 on disk before the year may follow it.
    ASSERT_GE(contract->SaveProperties({"Supply contract"}, 5, 1505), 0);
    EXPECT_EQ(
        DiskTables(session.Home())
            .Integer(TdmFiles::DOCUMENTS_FILE, "DOCID", contract->Document.DOCID, "DOCLIFESTUS"),
        1505);

    ASSERT_TRUE(year->CanChangeStatus(Status(1505)));
    // A folder takes four texts, and the second is written to FOLDNAME.
    ASSERT_GE(year->SaveProperties({"2024", "Contracts of 2024", "", ""}, 2, 1505), 0);
    EXPECT_EQ(DiskTables(session.Home())
                  .Integer(TdmFiles::FOLDERS_FILE, "FOLDID", year->Folder.FOLDID, "FOLDLIFESTTUS"),
              1505);
    EXPECT_EQ(year->Folder.FOLDLIFESTTUS, 1505);

    // A closed object changes status only while its parent is open.
    contract->Reload();
    EXPECT_FALSE(contract->CanChangeStatus(Status(1503)));
    EXPECT_TRUE(year->CanChangeStatus(Status(1503))); // Contracts is open
    ASSERT_GE(year->SaveProperties({"2024", "Contracts of 2024", "", ""}, 2, 1503), 0);
    // Once the year is back at 1503, the contract may again be set to 1503, without another
    // Reload.
    EXPECT_TRUE(contract->CanChangeStatus(Status(1503)));
}

TEST_F(PropertyEditingTest, OnlyManagersCloseAnObject)
{
    // Another user with neither manager flag may move the document to 1504 but not to 1505.
    LogOn("ANNA", "berg2");
    const auto photo = EditDocument(kProjects, "Office photo");
    EXPECT_FALSE(photo->Rights().Manager);
    EXPECT_FALSE(photo->Rights().UpperManager);
    EXPECT_TRUE(photo->CanChangeStatus(Status(1504)));
    EXPECT_FALSE(photo->CanChangeStatus(Status(1505)));
}

TEST_F(PropertyEditingTest, CodesAndIconAreWrittenAtOnceAndTheNameIsKept)
{
    const auto contract = EditDocument(kYear, "Supply contract");
    const int id = contract->Document.DOCID;
    // The code is trimmed, so "  Supply contract B " is stored as "Supply contract B". It is
    // written to disk, to the editor's copy and to the document cache, while DOCNAMELOCAL keeps
    // the file name.
    ASSERT_GE(contract->SaveProperties({"  Supply contract B "}, 9, -1), 0);
    EXPECT_TRUE(contract->Changed);
    DiskTables tables(session.Home());
    EXPECT_EQ(tables.Text(TdmFiles::DOCUMENTS_FILE, "DOCID", id, "DOCCODELOCAL"),
              "Supply contract B");
    EXPECT_EQ(tables.Integer(TdmFiles::DOCUMENTS_FILE, "DOCID", id, "DOCSUCSORID"), 9);
    EXPECT_EQ(tables.Text(TdmFiles::DOCUMENTS_FILE, "DOCID", id, "DOCNAMELOCAL"),
              "Supply contract C-2024-017.rtf");
    EXPECT_EQ(tables.Integer(TdmFiles::DOCUMENTS_FILE, "DOCID", id, "DOCLIFESTUS"), 1503);
    EXPECT_EQ(contract->Document.DOCCODELOCAL.str(), "Supply contract B");
    EXPECT_EQ(Cache().DocumentCache.FindById(id)->DOCCODELOCAL.str(), "Supply contract B");

    // No icon chosen keeps the stored one.
    ASSERT_GE(contract->SaveProperties({"Supply contract C"}, -1, -1), 0);
    EXPECT_EQ(
        DiskTables(session.Home()).Integer(TdmFiles::DOCUMENTS_FILE, "DOCID", id, "DOCSUCSORID"),
        9);
}

TEST_F(PropertyEditingTest, ATextLongerThanItsColumnWritesNothing)
{
    const auto contract = EditDocument(kYear, "Supply contract");
    // 31 characters do not fit DOCCODELOCAL and 81 do not fit FOLDNAME; the call refuses before
    // writing, so disk and the Changed flag stay as they were.
    EXPECT_EQ(contract->SaveProperties({QString(31, QLatin1Char('c'))}, 5, -1), kWrongParameters);
    const auto year = EditFolder(kYear);
    EXPECT_EQ(year->SaveProperties({"2024", QString(81, QLatin1Char('n')), "", ""}, 2, -1),
              kWrongParameters);
    EXPECT_FALSE(contract->Changed || year->Changed);

    DiskTables tables(session.Home());
    EXPECT_EQ(
        tables.Text(TdmFiles::DOCUMENTS_FILE, "DOCID", contract->Document.DOCID, "DOCCODELOCAL"),
        "Supply contract");
    EXPECT_EQ(tables.Text(TdmFiles::FOLDERS_FILE, "FOLDID", year->Folder.FOLDID, "FOLDNAME"),
              "Contracts of 2024");
}

TEST_F(PropertyEditingTest, AnAttributeIsSavedWithEveryColumn)
{
    const auto contract = EditDocument(kYear, "Supply contract");
    TATTRIBUTES amount;
    // The contract's attribute is found in the cache by its master id and its ATRPREFKS text.
    for (const auto& attribute : Cache().AttributeCache) {
        if (attribute->ATRMASTERID == contract->Document.DOCID &&
            attribute->ATRPREFKS.str() == "Amount")
            amount.CopyAttribute(*attribute);
    }
    ASSERT_GE(amount.ATRID, 0);
    // Only the float is changed; ATRSUFKS read back as "EUR" shows the other columns were written
    // as they were, not blanked.
    amount.ATRFLOAT = 13250.75;
    ASSERT_GE(contract->SaveAttribute(amount), 0);
    EXPECT_TRUE(contract->Changed);
    DiskTables tables(session.Home());
    EXPECT_EQ(tables.Float(TdmFiles::ATTRIBUTES_FILE, "ATRID", amount.ATRID, "ATRFLOAT"), 13250.75);
    EXPECT_EQ(tables.Text(TdmFiles::ATTRIBUTES_FILE, "ATRID", amount.ATRID, "ATRSUFKS"), "EUR");
    EXPECT_EQ(Cache().AttributeCache.FindById(amount.ATRID)->ATRFLOAT, 13250.75);
}

TEST_F(PropertyEditingTest, TheVersionCountIsCreatedChangedAndKeptByTheNextUploads)
{
    const auto readMe = EditDocument(kProjects, "Read me");
    const int id = readMe->Document.DOCID;
    const int keepRows =
        DiskTables(session.Home()).CountWhere(TdmFiles::ATTRIBUTES_FILE, "ATRKIND", 991);
    // With no attribute of kind 991, the count reads 0, and saving 0 writes nothing and returns 0.
    EXPECT_EQ(readMe->VersionsKept(), 0);
    EXPECT_EQ(readMe->SaveVersionCount(0), 0);
    EXPECT_FALSE(readMe->Changed);

    // Saving 2 adds one kind-991 attribute linked to the document, with ATRMASTESSNS 2, ATRGRPPAGE
    // 1 and the count in ATRINTG.
    ASSERT_GT(readMe->SaveVersionCount(2), 0);
    const TATTRIBUTES* keep =
        FindAttributeByKind(Cache().AttributeCache, 991, id, TDbpack::kDocumentObject);
    ASSERT_NE(keep, nullptr);
    const int keepId = keep->ATRID;
    DiskTables created(session.Home());
    EXPECT_EQ(created.CountWhere(TdmFiles::ATTRIBUTES_FILE, "ATRKIND", 991), keepRows + 1);
    EXPECT_EQ(created.Integer(TdmFiles::ATTRIBUTES_FILE, "ATRID", keepId, "ATRMASTERID"), id);
    EXPECT_EQ(created.Integer(TdmFiles::ATTRIBUTES_FILE, "ATRID", keepId, "ATRMASTESSNS"), 2);
    EXPECT_EQ(created.Integer(TdmFiles::ATTRIBUTES_FILE, "ATRID", keepId, "ATRGRPPAGE"), 1);
    EXPECT_EQ(created.Integer(TdmFiles::ATTRIBUTES_FILE, "ATRID", keepId, "ATRINTG"), 2);

    // Saving 1 updates the same row: the kind-991 count stays at one more than before, and ATRINTG
    // becomes 1.
    ASSERT_GE(readMe->SaveVersionCount(1), 0);
    DiskTables changed(session.Home());
    EXPECT_EQ(changed.CountWhere(TdmFiles::ATTRIBUTES_FILE, "ATRKIND", 991), keepRows + 1);
    EXPECT_EQ(changed.Integer(TdmFiles::ATTRIBUTES_FILE, "ATRID", keepId, "ATRINTG"), 1);
    EXPECT_EQ(readMe->VersionsKept(), 1);

    QString previous = readMe->Document.DOCNAMELOCAL;
    // With a count of 1, each upload leaves exactly one old version, the one named after the file
    // before it, so older versions are dropped.
    for (int upload = 1; upload <= 3; ++upload) {
        const QString file = WriteFile(QStringLiteral("readme%1.txt").arg(upload),
                                       QByteArray("text ") + char('0' + upload));
        ASSERT_GT(readMe->UploadFile(file, TlpkgArch::DocumentBody).Result, 0);
        EXPECT_EQ(OldVersionsOnDisk(id), 1) << upload;
        TDocumentList versions;
        session.Dbpack->SelectByFilter(
            TDbpack::DOCUMENTS_CODE,
            QStringLiteral("DOCLIFESTUS = 1546 AND DOCSUCSORID = %1").arg(id), versions);
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(versions.front()->DOCNAMELOCAL.str(), previous); // named after its own file
        // DOCNAMELOCAL takes the full path of the uploaded file, so the next old version must
        // carry this path.
        previous = file;
    }
}

TEST_F(PropertyEditingTest, AnUploadStoresTheBodyKeepsTheOldOneAndNamesTheFile)
{
    const auto contract = EditDocument(kYear, "Supply contract");
    const int id = contract->Document.DOCID;
    // The body lives in BlobFolder as DNT followed by the document id and .blb, and the demo
    // contract starts with two old versions.
    const QString bodyFile = session.Dbpack->BlobFolder + QStringLiteral("DNT%1.blb").arg(id);
    const QByteArray oldBody = ReadAll(bodyFile);
    ASSERT_FALSE(oldBody.isEmpty());
    ASSERT_EQ(OldVersionsOnDisk(id), 2);
    // An opened entry for this document is added so the test can show that an upload removes it.
    Cache().OpenedDocuments.push_back({"opened.rtf", {RecordKind::Document, id}});

    const QString file = WriteFile("contract v4.rtf", "{\\rtf1 version four}");
    const PropertyEditing::UploadOutcome outcome =
        contract->UploadFile(file, TlpkgArch::DocumentBody);
    ASSERT_GT(outcome.Result, 0);
    EXPECT_TRUE(contract->Changed);
    // The body is replaced byte for byte and one old version is added. TEXTEXTENT is the file's
    // extension in upper case, and BodySize is the 20 bytes just written.
    EXPECT_EQ(ReadAll(bodyFile), QByteArray("{\\rtf1 version four}"));
    EXPECT_EQ(OldVersionsOnDisk(id), 3);
    DiskTables tables(session.Home());
    EXPECT_EQ(tables.Text(TdmFiles::DOCUMENTS_FILE, "DOCID", id, "DOCNAMELOCAL"), file);
    EXPECT_EQ(tables.Text(TdmFiles::TEXTDOCS_FILE, "TEXTDOCSID", id, "TEXTEXTENT"), "RTF");
    EXPECT_EQ(contract->Document.BodySize, 20);
    EXPECT_TRUE(Cache().OpenedDocuments.empty());

    TDocumentList versions;
    session.Dbpack->SelectByFilter(
        TDbpack::DOCUMENTS_CODE, QStringLiteral("DOCLIFESTUS = 1546 AND DOCSUCSORID = %1").arg(id),
        versions);
    // The newest old version must hold the former body, so the body was copied away before it was
    // overwritten.
    const int newest = TDbpack::NewestVersionIndex(versions);
    ASSERT_GE(newest, 0);
    EXPECT_EQ(ReadAll(session.Dbpack->BlobFolder +
                      QStringLiteral("DNT%1.blb").arg(versions[size_t(newest)]->DOCID)),
              oldBody);
}

TEST_F(PropertyEditingTest, AThumbnailIsStoredWithoutRenamingTheDocumentOrKeepingAVersion)
{
    const auto contract = EditDocument(kYear, "Supply contract");
    const int id = contract->Document.DOCID;
    const QString file = WriteFile("thumb.png", "PNG picture");
    // A thumbnail goes to its own THB file and TXTHUMBS row. The document name and the version
    // count of 2 stay, and ThumbSize is the 11 bytes of "PNG picture".
    ASSERT_GT(contract->UploadFile(file, TlpkgArch::Thumbnail).Result, 0);
    EXPECT_EQ(ReadAll(session.Dbpack->BlobFolder + QStringLiteral("THB%1.blb").arg(id)),
              QByteArray("PNG picture"));
    DiskTables tables(session.Home());
    EXPECT_EQ(tables.Text(TdmFiles::TXTHUMBS_FILE, "THMBID", id, "THMBEXTENT"), "PNG");
    EXPECT_EQ(tables.Text(TdmFiles::DOCUMENTS_FILE, "DOCID", id, "DOCNAMELOCAL"),
              "Supply contract C-2024-017.rtf");
    EXPECT_EQ(OldVersionsOnDisk(id), 2);
    EXPECT_EQ(contract->Document.ThumbSize, 11);
}

TEST_F(PropertyEditingTest, AnEmptyFileIsRefusedAndNothingIsWritten)
{
    const auto contract = EditDocument(kYear, "Supply contract");
    const int id = contract->Document.DOCID;
    const QString file = WriteFile("empty.rtf", QByteArray());
    const PropertyEditing::UploadOutcome outcome =
        contract->UploadFile(file, TlpkgArch::DocumentBody);
    // An empty file is refused with kEmptyFile before anything is written: no version is added,
    // the name is kept and Changed stays false.
    EXPECT_EQ(outcome.Result, PropertyEditing::kEmptyFile);
    EXPECT_FALSE(contract->Changed);
    EXPECT_EQ(OldVersionsOnDisk(id), 2);
    EXPECT_EQ(
        DiskTables(session.Home()).Text(TdmFiles::DOCUMENTS_FILE, "DOCID", id, "DOCNAMELOCAL"),
        "Supply contract C-2024-017.rtf");
}

class SigningTest : public PropertyEditingTest
{
protected:
    void SetUp() override
    {
        PropertyEditingTest::SetUp();
        contract = EditDocument(kYear, "Supply contract");
        for (const auto& stamp : Cache().StampCache) {
            // Of the contract's stamps with STMASTESSNS 2, the one whose actor is 101 goes to mine
            // and any other to others; 101 is also the STSETBYID written when the logged-on
            // manager signs.
            if (stamp->STMASTERID == contract->Document.DOCID && stamp->STMASTESSNS == 2)
                (stamp->STACTORID == 101 ? mine : others) = stamp->STATTRID;
        }
        ASSERT_GE(mine, 0);
        ASSERT_GE(others, 0);
    }

    int Column(int stampId, const char* column)
    {
        // A fresh DiskTables for each read, so the value comes from the file as saved.
        return DiskTables(session.Home())
            .Integer(TdmFiles::STAMPATTRS_FILE, "STATTRID", stampId, column);
    }

    std::unique_ptr<PropertyEditing> contract;
    int mine = -1;
    int others = -1;
};

TEST_F(SigningTest, TheRightPasswordSignsWithTheActionsResultAndTheTime)
{
    const vardomel::TDateTime now = EncodeDateTime(2024, 4, 2, 10, 15, 0);
    // The clock is fixed so STACTDATE can be compared exactly, and the due date is read first to
    // show that signing leaves it alone.
    vardomel::ScopedClock clock(now);
    contract->SelectStamp(mine);
    ASSERT_TRUE(contract->IsSignee());
    const vardomel::TDateTime due = contract->Stamp.STDUEDATE;
    // The password is trimmed, and action 2202 is stored as STLABELID together with the value 2302
    // as STATRVALUEID.
    ASSERT_GE(contract->SignStamp(2202, " keller1 "), 0);
    EXPECT_TRUE(contract->Changed);
    EXPECT_EQ(Column(mine, "STLABELID"), 2202);
    EXPECT_EQ(Column(mine, "STATRVALUEID"), 2302);
    EXPECT_EQ(Column(mine, "STACTORID"), 101);
    EXPECT_EQ(Column(mine, "STSETBYID"), 101);
    DiskTables tables(session.Home());
    EXPECT_EQ(tables.When(TdmFiles::STAMPATTRS_FILE, "STATTRID", mine, "STACTDATE"), now);
    EXPECT_EQ(tables.When(TdmFiles::STAMPATTRS_FILE, "STATTRID", mine, "STDUEDATE"), due);
    EXPECT_EQ(contract->Stamp.STATRVALUEID, 2302);
}

TEST_F(SigningTest, AWrongPasswordOrAnotherSigneeChangesNothing)
{
    // The whole stamp file is compared before and after. Case and an empty password give
    // kWrongPassword, and signing someone else's stamp gives kBusy.
    const QByteArray before = ReadAll(session.Home() + QStringLiteral("/DBfiles/STAMPATTRS.xml"));
    contract->SelectStamp(mine);
    EXPECT_EQ(contract->SignStamp(2202, "KELLER1"), PropertyEditing::kWrongPassword); // case counts
    EXPECT_EQ(contract->SignStamp(2202, ""), PropertyEditing::kWrongPassword);
    contract->SelectStamp(others);
    EXPECT_FALSE(contract->IsSignee());
    EXPECT_EQ(contract->SignStamp(2202, "keller1"), TDbpack::kBusy);
    EXPECT_FALSE(contract->Changed);
    EXPECT_EQ(ReadAll(session.Home() + QStringLiteral("/DBfiles/STAMPATTRS.xml")), before);
}

TEST_F(SigningTest, UpdatingASignatureSetsActionSigneeAndDueDate)
{
    contract->SelectStamp(others);
    const vardomel::TDateTime due = EncodeDate(2024, 5, 31);
    // UpdateStamp takes the action, the signee and the due date; it also resets STATRVALUEID to
    // -1.
    ASSERT_GE(contract->UpdateStamp(2203, 101, due), 0);
    EXPECT_EQ(Column(others, "STLABELID"), 2203);
    EXPECT_EQ(Column(others, "STACTORID"), 101);
    EXPECT_EQ(Column(others, "STATRVALUEID"), -1);
    EXPECT_EQ(
        DiskTables(session.Home()).When(TdmFiles::STAMPATTRS_FILE, "STATTRID", others, "STDUEDATE"),
        due);
    EXPECT_TRUE(contract->IsSignee()); // the refreshed record names the new signee
}

} // namespace
