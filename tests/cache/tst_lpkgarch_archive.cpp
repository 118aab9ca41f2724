// The facade on the demo archive: the temporary folder at creation, the list loaders, the
// transfers through a stand-in progress dialog, folder loading and the log-off.

#include "cachefixture.h"

#include "data/uBodyFiles.h"
#include "tools/mkarchive/mkarchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace vardomel::mkarchive;

// Result codes the facade is expected to return; the tests compare them as they stand, and the
// dialog replacement below also returns kBusy for a mode it does not handle.
constexpr int kBusy = -27101;
constexpr int kNotConnected = -27146;

// A file that cannot be opened reads as an empty array, so a missing body compares unequal to any
// non-empty stream.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Facade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test here needs the archive, so a failed session stops the test before the dialog
        // is replaced.
        ASSERT_TRUE(session.IsValid());
        // Stands in for the progress dialog: sets the busy flag around its copy, like it.
        package().RunTransferDialog = [this](const TlpkgArch::TransferRequest& request) {
            // Each request is recorded, so tests can count how many transfers reached the dialog,
            // including none when the facade refused beforehand.
            Requests.push_back(request);
            // BusyScope marks the cache busy for the copy and clears it on every return path,
            // which is why tests find Busy false afterwards.
            BusyScope busy(cache().Busy);
            TDbpack& pack = *session.Dbpack;
            // A request carrying its own copy function runs it and returns its result; only
            // requests without one are dispatched by mode.
            if (request.CopyFile)
                return request.CopyFile(nullptr);
            switch (request.Mode) {
            case TlpkgArch::DiskFileToBuffer:
                return pack.CopyBlobFile(request.FileName, pack.BufferFilePath());
            case TlpkgArch::BufferToDiskFile:
                // For transfers out of the buffer, the copy is handed to FillThen as its second
                // argument, with null as the first.
                return request.FillThen(nullptr, [&] {
                    return pack.CopyBlobFile(pack.BufferFilePath(), request.FileName);
                });
            case TlpkgArch::BufferFileToStream:
                return request.FillThen(
                    nullptr, [&] { return pack.BufferToStream(0, *request.TargetStream); });
            default:
                return kBusy;
            }
        };
    }

    TlpkgArch& package() { return *session.Package; }
    TfrmArchParameters& cache() { return *session.Cache; }

    // A document of the archive whose body exists, with or without a thumbnail.
    const TDOCUMENT* DocumentWithBody(bool withThumbnail)
    {
        if (allDocuments.empty())
            session.Dbpack->SelectByFilter(TDbpack::DOCUMENTS_CODE, "DOCID <> -1", allDocuments);
        for (const auto& document : allDocuments) {
            if (document->BodySize > 0 && (document->ThumbSize > 0) == withThumbnail)
                return document.get();
        }
        return nullptr;
    }

    DemoSession session;
    std::vector<TlpkgArch::TransferRequest> Requests;
    TDocumentList allDocuments;
    QTemporaryDir disk;
};

TEST_F(Facade, CreationEmptiesTheTemporaryFolder)
{
    // A leftover file two levels deep in the temporary folder must be gone once a second facade is
    // built, while the folder itself remains.
    const QString temp = session.About.TempFolder;
    ASSERT_FALSE(temp.isEmpty());
    ASSERT_TRUE(QDir().mkpath(temp + "/old/inner"));
    QFile left(temp + "/old/inner/left.txt");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();

    TlpkgArch second(cache(), *session.Dbpack, session.About);

    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(Facade, CreationWithoutATemporaryFolderDeletesNothing)
{
    // With no folders set, the facade's temporary path is empty. The working directory is moved to
    // the archive home so that an empty path taken as relative would point there, and the DBfiles
    // folder must survive.
    TAboutBox about; // no folders set
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(session.Home()));
    {
        TlpkgArch package(cache(), *session.Dbpack, about);
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo(session.Home() + "/DBfiles").isDir());
    // Destroying the second facade must not detach the program's facade from the cache.
    EXPECT_EQ(cache().Package(), &package()); // the program's facade stays attached
}

TEST_F(Facade, ListLoadersRefuseWhileLoggedOffOrBusy)
{
    TDeptmentList departments;
    departments.push_back(std::make_unique<TDEPTMENT>());
    TEmployeeList employees;
    employees.push_back(std::make_unique<TEMPLOYEE>());

    // While logged off, GetDepartments still returns 0 but empties its list, and GetEmployees
    // returns kNotConnected and empties its list too; a null list is accepted.
    EXPECT_EQ(package().GetDepartments(&departments), 0);
    EXPECT_EQ(package().GetEmployees(&employees), kNotConnected);
    EXPECT_TRUE(departments.empty());
    EXPECT_TRUE(employees.empty());
    EXPECT_EQ(package().GetDepartments(nullptr), 0);

    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    // With Busy set by hand, departments are again emptied with result 0, and employees are
    // refused with kBusy.
    cache().Busy = true;
    departments.push_back(std::make_unique<TDEPTMENT>());
    EXPECT_EQ(package().GetDepartments(&departments), 0);
    EXPECT_TRUE(departments.empty());
    EXPECT_EQ(package().GetEmployees(&employees), kBusy);
    cache().Busy = false;

    EXPECT_EQ(package().GetEmployees(&employees), 0);
    // Once Busy is cleared, the list loads and holds 101, the id the manager logs on with, as the
    // disconnect test shows.
    EXPECT_TRUE(employees.ContainsId(101));
    EXPECT_FALSE(cache().Busy);
}

TEST_F(Facade, TransfersCheckBeforeTheDialogOpens)
{
    const QByteArray empty;
    // An empty stream is accepted with 0 and a null one is refused with kBusy. Requests stays
    // empty through every refusal below, which shows the checks run before the dialog would open.
    EXPECT_EQ(package().StreamToBuffer(&empty), 0);
    EXPECT_EQ(package().StreamToBuffer(nullptr), kBusy);
    EXPECT_EQ(package().BufferToStream(nullptr), kBusy);
    cache().Busy = true;
    EXPECT_EQ(package().FileToBuffer("x"), kBusy);
    EXPECT_EQ(package().BufferToFile("x"), kBusy);
    EXPECT_EQ(package().DownloadBody(1, 1, "x", "y"), kBusy);
    EXPECT_EQ(package().UploadBody(1, "txt", 1), kBusy);
    EXPECT_TRUE(Requests.empty());
    cache().Busy = false;

    package().RunTransferDialog = nullptr;
    // With RunTransferDialog null there is nothing to run the copy, so FileToBuffer returns kBusy.
    EXPECT_EQ(package().FileToBuffer("x"), kBusy); // no dialog: nothing started
}

TEST_F(Facade, DownloadToStreamFillsTheStreamFromTheBody)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const TDOCUMENT* document = DocumentWithBody(false);
    ASSERT_NE(document, nullptr);
    QByteArray stream;
    // With a first argument of 1, the result equals the body size and the stream holds the body
    // file's bytes, after one request in BufferFileToStream mode.
    const int result = package().DownloadToStream(1, document->DOCID, &stream);
    EXPECT_EQ(result, document->BodySize);
    EXPECT_EQ(stream,
              ReadAll(BodyFiles::DocumentBodyFile(session.Dbpack->BlobFolder, document->DOCID)));
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests.front().Mode, TlpkgArch::BufferFileToStream);
    // A first argument of 7 is refused with kBusy.
    EXPECT_EQ(package().DownloadToStream(7, document->DOCID, &stream), kBusy);
    EXPECT_FALSE(cache().Busy);
}

TEST_F(Facade, DownloadBodyOfAMissingBodyShowsOneErrorAndWritesNoFile)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const QString target = disk.filePath("body.rtf");
    // Id 987654 has no body in the demo archive: the result is negative and one message is shown,
    // while neither the target file is written nor the dialog opened.
    const int result = package().DownloadBody(1, 987654, target, disk.filePath("thumb.jpg"));
    EXPECT_LT(result, 0);
    EXPECT_EQ(session.Messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(Requests.empty());
}

TEST_F(Facade, DownloadBodyOfBothWritesTheBodyAndReportsTheMissingThumbnail)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const TDOCUMENT* document = DocumentWithBody(false);
    ASSERT_NE(document, nullptr);
    const QString body = disk.filePath("body");
    const QString thumbnail = disk.filePath("thumb");

    // With first argument 3 both body and thumbnail are requested. The chosen document has no
    // thumbnail, so the body is written in full while the thumbnail fails with exactly one
    // message.
    const int result = package().DownloadBody(3, document->DOCID, body, thumbnail);

    EXPECT_LT(result, 0); // the thumbnail's result
    EXPECT_EQ(ReadAll(body).size(), document->BodySize);
    EXPECT_FALSE(QFileInfo::exists(thumbnail));
    EXPECT_EQ(session.Messages.size(), 1u);
    EXPECT_FALSE(cache().Busy);
}

TEST_F(Facade, UploadBodyStoresTheBufferWithTheExtensionUpperCased)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const TDOCUMENT* document = DocumentWithBody(false);
    ASSERT_NE(document, nullptr);
    const QString source = disk.filePath("new body.txt");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a new body");
    file.close();

    // "a new body" is 10 bytes, and both FileToBuffer and UploadBody return that count.
    ASSERT_EQ(package().FileToBuffer(source), 10);
    // Not in the attribute cache: no old version is kept first.
    EXPECT_EQ(package().UploadBody(document->DOCID, "  txt ", 1), 10);

    EXPECT_EQ(ReadAll(BodyFiles::DocumentBodyFile(session.Dbpack->BlobFolder, document->DOCID)),
              "a new body");
    TDocumentList reread;
    session.Dbpack->GetDocument(reread, document->DOCID);
    ASSERT_EQ(reread.size(), 1u);
    // The extension given as "  txt " is stored trimmed and upper-cased.
    EXPECT_EQ(reread.front()->BodyExtension.str(), "TXT");
    EXPECT_TRUE(session.Messages.empty());
    EXPECT_FALSE(cache().Busy);
}

// True for a type on which NewVersion can be called with two integers and a string; the requires
// expression is only checked at compile time and is never run.
template <typename Pack> constexpr bool kKeepsVersions = requires(Pack& pack)
{
    pack.NewVersion(0, 0, QString());
};

TEST_F(Facade, UploadBodyOfADocumentThatKeepsVersionsMakesAnOldVersionFirst)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const int domain = session.FolderId("NORDA", kMainLibraryId);
    const int contracts2024 = session.FolderId("2024", session.FolderId("Contracts", domain));
    cache().LoadRootFolders();
    // The folder must load with result 0 before AttributeCache is searched.
    ASSERT_EQ(cache().LoadFolderIfMissing(contracts2024), 0);
    const TATTRIBUTES* keep = nullptr;
    for (const auto& attribute : cache().AttributeCache) {
        // The last attribute with kind 991, ATRMASTESSNS 2 and a positive ATRINTG is taken, and
        // its ATRMASTERID names the document to upload to.
        if (attribute->ATRKIND == 991 && attribute->ATRMASTESSNS == 2 && attribute->ATRINTG > 0)
            keep = attribute.get();
    }
    ASSERT_NE(keep, nullptr);
    const int documentId = keep->ATRMASTERID;
    // Old versions are counted as documents whose DOCSUCSORID is this document; the upload must
    // raise that count.
    auto oldVersions = [&] {
        TDocumentList versions;
        session.Dbpack->SelectByFilter(
            TDbpack::DOCUMENTS_CODE, QStringLiteral("DOCSUCSORID = %1").arg(documentId), versions);
        return versions.size();
    };
    const std::size_t before = oldVersions();
    const QString source = disk.filePath("v.rtf");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1 new}");
    file.close();
    ASSERT_GT(package().FileToBuffer(source), 0);

    EXPECT_GT(package().UploadBody(documentId, "rtf", 1), 0);
    EXPECT_GT(oldVersions(), before);
    EXPECT_TRUE(session.Messages.empty());
}

TEST_F(Facade, LoadFolderHangsADirectlyReachedFolderUnderItsLibrary)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const int domain = session.FolderId("NORDA", kMainLibraryId);
    const int contracts = session.FolderId("Contracts", domain);
    const int contracts2024 = session.FolderId("2024", contracts);

    // Loading the children of 2024 before its ancestors puts Contracts in the cache directly under
    // kMainLibraryId.
    cache().LoadFolderChildren(contracts2024);
    TFOLDER* top = cache().FolderCache.FindById(contracts);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->FOLDMASTERID, kMainLibraryId);
    EXPECT_TRUE(cache().FolderCache.ContainsId(contracts2024));

    // Once the real parents are loaded the folder takes its real place, at the same address.
    cache().LoadRootFolders();
    cache().LoadFolderChildren(domain);
    // FindById returning the earlier pointer shows the entry was updated in place, so pointers
    // already held still reach the moved folder.
    EXPECT_EQ(cache().FolderCache.FindById(contracts), top);
    EXPECT_EQ(top->FOLDMASTERID, domain);
}

TEST_F(Facade, LoadFolderWhileLoggedOffChangesNothing)
{
    // While logged off, both loaders leave their caches empty.
    cache().LoadFolderChildren(kMainLibraryId);
    package().LoadSystemDocuments(cache().SystemDocumentCache, cache().SystemAttributeCache);
    EXPECT_TRUE(cache().FolderCache.empty());
    EXPECT_TRUE(cache().SystemDocumentCache.empty());
}

TEST_F(Facade, LoadSystemDocumentsReplacesBothCaches)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    // The planted default document is there so the test can show the list is replaced rather than
    // appended to; every entry afterwards must have DOCFOLDID of at least 100.
    cache().SystemDocumentCache.push_back(std::make_unique<TDOCUMENT>());
    package().LoadSystemDocuments(cache().SystemDocumentCache, cache().SystemAttributeCache);
    ASSERT_FALSE(cache().SystemDocumentCache.empty());
    for (const auto& document : cache().SystemDocumentCache)
        EXPECT_GE(document->DOCFOLDID, 100);
    EXPECT_FALSE(cache().Busy);
}

TEST_F(Facade, DisconnectLogsOffAndForgetsTheUser)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    // Saved logon values are set so that Disconnect's clearing of them can be seen.
    session.About.SavedUserName = "MANAGER";
    session.About.SavedPassword = "keller1";
    session.About.SavedAlias = "DesktopFiles";

    package().Disconnect();

    EXPECT_TRUE(session.Dbpack->Disconnected);
    // EMPID -1 marks that there is no current employee after disconnecting.
    EXPECT_EQ(cache().CurrentEmployee.EMPID, -1);
    EXPECT_TRUE(session.About.SavedUserName.isEmpty());
    EXPECT_TRUE(session.About.SavedPassword.isEmpty());
    EXPECT_TRUE(session.About.SavedAlias.isEmpty());
}

TEST_F(Facade, DisconnectIsCancelledFromTheOpenedDocumentsDialog)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    // One opened document makes Disconnect ask through RunOpenedDocumentsDialog: answer 1 keeps
    // the session and answer 2 lets the log-off go ahead.
    cache().OpenedDocuments.push_back({"/tmp/contract.rtf", {RecordKind::Document, 1}});
    int asked = 0;
    int answer = 1; // OK: back to a document
    package().RunOpenedDocumentsDialog = [&] {
        ++asked;
        return answer;
    };

    package().Disconnect();
    EXPECT_FALSE(session.Dbpack->Disconnected);
    EXPECT_EQ(cache().CurrentEmployee.EMPID, 101);

    answer = 2;
    package().Disconnect();
    EXPECT_TRUE(session.Dbpack->Disconnected);
    // The dialog is asked on both calls.
    EXPECT_EQ(asked, 2);
}

TEST_F(Facade, DisconnectWhileLoggedOffStillClearsTheSavedValues)
{
    session.About.SavedUserName = "ANNA";
    // Even with nobody logged on, Disconnect clears the saved values and resets the current
    // employee set here by hand.
    cache().CurrentEmployee.EMPID = 201;
    package().Disconnect();
    EXPECT_TRUE(session.About.SavedUserName.isEmpty());
    EXPECT_EQ(cache().CurrentEmployee.EMPID, -1);
}

} // namespace
