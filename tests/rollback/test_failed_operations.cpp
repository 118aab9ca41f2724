// An operation that fails after it has written its first row leaves nothing: memory, table
// files, journal and body folder are as before it, and both the next operation and a fresh
// start work. Each operation of the table runs once cleanly, then again with each of its
// row appends and deletions (a full table) and each of its file steps (a full disk) failing
// in turn, on a plain and on a journaled archive.

#include "tests/cache/cachefixture.h"
#include "tests/data/diskstate.h"
#include "tests/data/filefaults.h"
#include "tests/data/rowfaults.h"

#include "data/uAccessManagement.h"
#include "data/uCachedLookups.h"
#include "data/uEmployeeAdministration.h"
#include "data/uFolderTreeImport.h"
#include "data/uPaymentLogs.h"
#include "data/uPropertyEditing.h"
#include "data/uRecordLists.h"
#include "platform/core/atomicfile.h"
#include "platform/core/datetime.h"
#include "platform/core/writerefusal.h"
#include "platform/dataset/table.h"
#include "tools/mkarchive/demousers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using vardomel::Table;

constexpr int kManager = 101;
constexpr int kWithoutLogin = vardomel::mkarchive::kDemoEmployeeWithoutLoginId;
constexpr int kSalesDepartment = vardomel::mkarchive::kDemoSalesDepartmentId;
const QStringList kYear{"Main library", "NORDA", "Contracts", "2024"};
const QStringList kContracts{"Main library", "NORDA", "Contracts"};
const QStringList kProjects{"Main library", "NORDA", "Projects"};

// The names of the files that differ between two states of the table folder.
QStringList Differing(const DiskState& a, const DiskState& b)
{
    QStringList names;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (b.value(it.key(), QByteArray("\0missing")) != it.value())
            names << it.key();
    }
    for (auto it = b.begin(); it != b.end(); ++it) {
        if (!a.contains(it.key()))
            names << it.key();
    }
    return names;
}

// Every table as memory holds it, in file list order.
using Tables = std::vector<QByteArray>;

// A session on the demo archive: the manager logged on, the session data, the top of the tree
// and the folders the operations work on loaded, and the transfer dialog's copy done at once.
class Session
{
public:
    explicit Session(qint64 journalFromBytes) : demo(journalFromBytes) {}

    bool Start(const char* login = "MANAGER", const char* password = "keller1")
    {
        if (!demo.Reopen() ||
            !demo.LogOn(QString::fromLatin1(login), QString::fromLatin1(password)))
            return false;
        demo.About.LoginPassword = QString::fromLatin1(password);
        Cache().LoadSessionData();
        Cache().LoadRootFolders();
        OpenFolderPath(Cache(), kYear);
        OpenFolderPath(Cache(), kProjects);
        demo.Package->RunTransferDialog = [this](const TlpkgArch::TransferRequest& request) {
            BusyScope busy(Cache().Busy);
            switch (request.Mode) {
            case TlpkgArch::DiskFileToBuffer:
                if (request.CopyFile)
                    return request.CopyFile(nullptr);
                return Pack().CopyBlobFile(request.FileName, Pack().BufferFilePath());
            case TlpkgArch::StreamToBufferFile: {
                // Through the file layer, as the transfer dialog writes it: a full disk shows.
                vardomel::AtomicFileWriter buffer(Pack().BufferFilePath());
                const QByteArray& stream = *request.SourceStream;
                if (!buffer.Open() || !buffer.Write(stream.constData(), stream.size()) ||
                    !buffer.Commit())
                    return TDbpack::kCopyFailed;
                return int(stream.size());
            }
            case TlpkgArch::BufferFileToStream:
                return Pack().BufferToStream(Who(), *request.TargetStream);
            default:
                return TDbpack::kBusy;
            }
        };
        return true;
    }

    TfrmArchParameters& Cache() { return *demo.Cache; }
    TDbpack& Pack() { return *demo.Dbpack; }
    TdmFiles& Files() { return *demo.Files; }
    int Who() { return Cache().CurrentEmployee.EMPID; }
    QString TableFolder() const { return demo.Home() + QStringLiteral("/DBfiles/"); }

    int FolderOf(const QStringList& path)
    {
        const TFOLDER* folder = OpenFolderPath(Cache(), path);
        return folder ? folder->FOLDID : -1;
    }
    const TDOCUMENT* Contract()
    {
        return CachedDocument(Cache(), QStringLiteral("Supply contract"), FolderOf(kYear));
    }

    // Whether the table is one of the archive's own.
    std::function<bool(const Table&)> ArchiveTables()
    {
        return [this](const Table& table) {
            for (int position = 1; position <= TdmFiles::FileCount; ++position) {
                if (&Files().TableOf(position) == &table)
                    return true;
            }
            return false;
        };
    }

    Tables Memory()
    {
        Tables tables;
        for (int position = 1; position <= TdmFiles::FileCount; ++position)
            tables.push_back(Files().TableOf(position).SaveToBytes());
        return tables;
    }

    DemoSession demo;
};

struct Operation
{
    const char* name;
    std::function<int(Session&)> run;
    // The user it runs as (the payments are kept by the administrator).
    const char* login = "MANAGER";
    const char* password = "keller1";
    // Puts its own data in the buffer file on the way to a body: a failure leaves none there.
    bool ownBuffer = false;
};

// A file outside the archive for the operations that read one.
QString SourceFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return file.fileName();
}

// The import of a folder "Offers" of text files (each holding its own name) into Projects.
Operation ImportOfOffers(const QTemporaryDir& sources, std::initializer_list<const char*> names)
{
    EXPECT_TRUE(sources.isValid() && QDir(sources.path()).mkpath(QStringLiteral("Offers")));
    for (const char* name : names)
        SourceFile(sources, QStringLiteral("Offers/") + QLatin1String(name), QByteArray(name));
    const QString tree = sources.filePath(QStringLiteral("Offers"));
    return {"import", [tree](Session& s) {
                TFolderTreeImport importer(s.Cache(), s.Pack());
                const TFOLDER* target = s.Cache().FolderCache.FindById(s.FolderOf(kProjects));
                importer.Run(*target, {tree});
                return importer.ImportedCount();
            }};
}

std::unique_ptr<PropertyEditing> EditContract(Session& s)
{
    auto editing = std::make_unique<PropertyEditing>(s.Cache(), *s.demo.Package, s.demo.About);
    const TDOCUMENT* contract = s.Contract();
    if (!contract)
        return editing;
    editing->ObjectKind = PropertyEditing::kDocumentObject;
    editing->Folder.CopyFolder(*s.Cache().FolderCache.FindById(contract->DOCFOLDID));
    editing->Document.CopyDocument(*contract);
    editing->Reload();
    return editing;
}

int FirstTemplateWithBody(Session& s)
{
    TDocumentList documents;
    s.Pack().GetTemplateDocuments(documents);
    const Table& bodies = s.Files().TableOf(TdmFiles::TEMPLBODIES_FILE);
    const int idField = bodies.FieldIndex(u"TMBDID");
    for (const auto& document : documents) {
        if (idField >= 0 && bodies.FindFirst(idField, document->DOCID) >= 0)
            return document->DOCFOLDID;
    }
    return -1;
}

std::unique_ptr<TAttributeList> NewAttributes(int documentId, int count)
{
    auto list = std::make_unique<TAttributeList>();
    for (int order = 1; order <= count; ++order) {
        auto attribute = std::make_unique<TATTRIBUTES>();
        attribute->ATRMASTERID = documentId;
        attribute->ATRMASTESSNS = TDbpack::kDocumentObject;
        attribute->ATRGRPPAGE = 2;
        attribute->ATRPAGEORDR = 10 + order;
        attribute->ATRKIND = 1;
        attribute->ATRSTRING = QStringLiteral("Note %1").arg(order);
        list->push_back(std::move(attribute));
    }
    return list;
}

std::vector<Operation> Operations(const QTemporaryDir& sources)
{
    return {
        {"new folder",
         [](Session& s) {
             return s.Pack().NewFolder(s.Who(), s.FolderOf(kProjects), -1, 1503,
                                       QStringLiteral("Offers"), QStringLiteral("Offers 2025"),
                                       QStringLiteral(" "), QStringLiteral(" "), 999, -1);
         }},
        {"new document",
         [](Session& s) {
             return s.Pack().NewDocument(s.Who(), s.FolderOf(kProjects), -1, -1,
                                         QStringLiteral("Offer"), QStringLiteral("Offer.txt"), 999,
                                         1503, -1);
         }},
        {"property edit",
         [](Session& s) {
             return EditContract(s)->SaveProperties({QStringLiteral("Contract 7")}, 2, -1);
         }},
        {"body upload with an old version kept",
         [&sources](Session& s) {
             const QString file = SourceFile(sources, QStringLiteral("contract v4.rtf"),
                                             QByteArray("{\\rtf1 version four}"));
             return EditContract(s)->UploadFile(file, TlpkgArch::DocumentBody).Result;
         }},
        {"signing",
         [](Session& s) {
             auto contract = EditContract(s);
             for (const auto& stamp : s.Cache().StampCache) {
                 if (stamp->STMASTERID == contract->Document.DOCID && stamp->STACTORID == kManager)
                     contract->SelectStamp(stamp->STATTRID);
             }
             return contract->SignStamp(2202, QStringLiteral("keller1"));
         }},
        {"domain creation",
         [](Session& s) {
             return s.Pack().NEW_DOMAIN(s.Who(), QStringLiteral("SUDA"), QStringLiteral("Suda Ltd"),
                                        QStringLiteral("J. Doe"), QStringLiteral("jdoe"), QString(),
                                        QStringLiteral("John Doe"), QStringLiteral("Harbour 1"),
                                        QStringLiteral("555"), QStringLiteral("Owner"));
         }},
        {"domain removal",
         [](Session& s) {
             return s.Pack().DeleteDepartment(s.Who(), vardomel::mkarchive::kDemoDomainId);
         },
         "ADMIN", "admin"},
        {"new library",
         [](Session& s) {
             return s.Pack().NewFolder(s.Who(), 1, -1, 1503, QStringLiteral("Archive"),
                                       QStringLiteral("Old archive"), QStringLiteral(" "),
                                       QStringLiteral(" "), 999, TDbpack::kLibraryCategory);
         }},
        {"two new attributes",
         [](Session& s) {
             const auto list = NewAttributes(s.Contract()->DOCID, 2);
             return s.Pack().WriteAttributes(TDbpack::kModeInsert, *list);
         }},
        {"users window: paste of an employee",
         [](Session& s) {
             EmployeeAdministration users(s.Cache(), *s.demo.Package);
             return users.MoveEmployee(kWithoutLogin, kSalesDepartment);
         }},
        {"users window: delete of an employee",
         [](Session& s) {
             EmployeeAdministration users(s.Cache(), *s.demo.Package);
             return users.DeleteEmployee(kWithoutLogin);
         }},
        {"access management: a drawer back to a folder",
         [](Session& s) {
             AccessManagement access(s.Cache());
             access.SelectFolder(s.FolderOf(kContracts));
             return access.DowngradeToFolder();
         }},
        {"template save",
         [](Session& s) {
             TFolderList templates;
             s.Pack().GetTemplates(templates);
             const TFOLDER& t = *templates.front();
             return s.Pack().UpdateTemplate(s.Who(), t.FOLDID, t.FOLDMASTERID, t.FOLDSUCSORID,
                                            t.FOLDLIFESTTUS, QStringLiteral("Renamed"),
                                            t.FOLDNAME.str(), t.FOLDLOCORDER, t.FOLDCATEGORY,
                                            t.FOLDPAR3.str(), t.FOLDPAR4.str());
         }},
        {"template delete",
         [](Session& s) {
             return s.Pack().DeleteFolder(s.Who(), FirstTemplateWithBody(s),
                                          TDbpack::kTemplateObject);
         }},
        {"payment log save",
         [](Session& s) {
             auto logs = vardomel::LoadDomainLogs(s.Cache(), *s.demo.Package,
                                                  vardomel::mkarchive::kDemoDomainId);
             if (logs.empty())
                 return TDbpack::kMissingRecord;
             return vardomel::SavePaymentLog(s.Cache(), *s.demo.Package, logs.front(),
                                             vardomel::EncodeDate(2024, 5, 1))
                 .result;
         },
         "ADMIN", "admin", true},
        {"paste of a folder",
         [](Session& s) {
             return s.Pack().PasteFolders(s.Who(), s.FolderOf(kProjects), TDbpack::kFolderObject,
                                          999, s.FolderOf(kContracts), TDbpack::kFolderObject);
         }},
    };
}

// Runs the operation, turning an exception that escapes it into a failure of the test.
int Invoke(const Operation& operation, Session& session)
{
    try {
        return operation.run(session);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "an exception escaped: " << e.what();
        return TDbpack::kOtherDbError;
    }
}

// At most `most` of the steps first .. last, the first ones and the last one always.
std::vector<int> SampleSteps(int first, int last, int most)
{
    std::vector<int> steps;
    const int count = last - first + 1;
    if (count <= 0)
        return steps;
    const int stride = count <= most ? 1 : (count + most - 1) / most;
    for (int step = first; step <= last; step += stride)
        steps.push_back(step);
    if (steps.back() != last)
        steps.push_back(last);
    return steps;
}

class FailedOperations : public ::testing::TestWithParam<bool>
{
protected:
    FailedOperations() : session(GetParam() ? 0 : TdmFiles::kJournalFromBytes) {}

    void SetUp() override
    {
        ASSERT_TRUE(session.demo.IsValid());
        if (GetParam()) {
            // A journal that already holds a commit, as a journaled archive has one.
            ASSERT_TRUE(session.Start());
            ASSERT_GE(session.Pack().NewFolder(session.Who(), session.FolderOf(kProjects), -1, 1503,
                                               QStringLiteral("Earlier"), QStringLiteral("Earlier"),
                                               QStringLiteral(" "), QStringLiteral(" "), 999, -1),
                      0);
            ASSERT_TRUE(QFile::exists(session.TableFolder() + QStringLiteral("commit.jrn")));
        }
        // Read before the close, which folds the journal into the table files.
        initial = ReadDiskState(session.TableFolder());
        session.demo.Close();
    }

    // Puts the archive back as SetUp left it and starts on it.
    void Restart(const Operation& operation)
    {
        vardomel::WriteRefusal::ResetForTests(); // a program of its own
        session.demo.Close();
        ASSERT_TRUE(WriteDiskState(session.TableFolder(), initial));
        QFile::remove(session.TableFolder() + QStringLiteral("BLOBs/Buffr.blb"));
        ASSERT_TRUE(session.Start(operation.login, operation.password));
    }

    // After a failure: memory, files, journal and body folder as before.
    void ExpectUnchanged(const Tables& memoryBefore)
    {
        EXPECT_TRUE(session.Memory() == memoryBefore) << "memory changed";
        const QStringList differing = Differing(ReadDiskState(session.TableFolder()), initial);
        EXPECT_TRUE(differing.isEmpty()) << "changed files: " << differing.join(", ").toStdString();
        EXPECT_FALSE(session.Pack().HasDirtyTables());
    }

    // The next operation works, and a fresh start reads what it left.
    void ExpectNextRunAndStartWork(const Operation& operation, const Tables& after)
    {
        EXPECT_GE(Invoke(operation, session), 0) << "the next operation failed";
        EXPECT_TRUE(session.Memory() == after) << "the next operation wrote something else";
        ASSERT_TRUE(session.Start(operation.login, operation.password)) << "a fresh start failed";
        EXPECT_TRUE(session.Memory() == after) << "a fresh start reads something else";
    }

    void RunWithFaults(const Operation& operation)
    {
        SCOPED_TRACE(operation.name);
        const vardomel::ScopedClock clock(vardomel::EncodeDateTime(2024, 4, 2, 10, 15, 0));
        Restart(operation);
        const Tables before = session.Memory();
        int rowSteps = 0;
        int fileSteps = 0;
        {
            RowFaults rows(session.ArchiveTables());
            FileFaults files;
            ASSERT_GE(Invoke(operation, session), 0) << "fails without a fault";
            rowSteps = rows.Steps();
            fileSteps = files.Steps();
        }
        const Tables after = session.Memory();
        ASSERT_FALSE(after == before) << "changes nothing";

        // A full table at each row after the first.
        for (const int step : SampleSteps(2, rowSteps, 8)) {
            SCOPED_TRACE("failing row " + std::to_string(step));
            Restart(operation);
            int result = 0;
            {
                RowFaults rows(session.ArchiveTables(), step);
                result = Invoke(operation, session);
                ASSERT_TRUE(rows.Fired());
            }
            EXPECT_LT(result, 0);
            ExpectUnchanged(before);
            ExpectNextRunAndStartWork(operation, after);
        }
        // A full disk at each file step: a body copy, a temporary table file, the commit.
        for (const int step : SampleSteps(1, fileSteps, 10)) {
            SCOPED_TRACE("failing file step " + std::to_string(step));
            Restart(operation);
            int result = 0;
            {
                FileFaults files(step);
                result = Invoke(operation, session);
                ASSERT_TRUE(files.Fired());
            }
            if (vardomel::WriteRefusal::IsRefused()) {
                // A folder flush failed after the decision: reported as failed, and the next
                // start finds the operation whole.
                EXPECT_LT(result, 0);
                vardomel::WriteRefusal::ResetForTests(); // the program is started again
                ASSERT_TRUE(session.Start(operation.login, operation.password));
                EXPECT_TRUE(session.Memory() == after);
            } else if (result < 0 && !(session.Memory() == after)) {
                if (operation.ownBuffer) {
                    EXPECT_FALSE(
                        QFile::exists(session.TableFolder() + QStringLiteral("BLOBs/Buffr.blb")));
                }
                ExpectUnchanged(before);
                ExpectNextRunAndStartWork(operation, after);
            } else {
                // Decided before the failing step: whole, and found whole by a fresh start.
                EXPECT_TRUE(session.Memory() == after);
                ASSERT_TRUE(session.Start(operation.login, operation.password));
                EXPECT_TRUE(session.Memory() == after);
            }
        }
    }

    Session session;
    DiskState initial;
};

TEST_P(FailedOperations, LeaveNothingBehindAndTheNextOperationAndAFreshStartWork)
{
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    for (const Operation& operation : Operations(sources))
        RunWithFaults(operation);
}

// The import keeps what it stored whole before a file failed, and goes on after it.
TEST_P(FailedOperations, AnImportKeepsTheFilesStoredBeforeOneFailed)
{
    QTemporaryDir sources;
    const Operation import = ImportOfOffers(sources, {"a.txt", "b.txt", "c.txt"});
    Restart(import);
    const Table& documents = session.Files().TableOf(TdmFiles::DOCUMENTS_FILE);
    const int documentsBefore = documents.RowCount();
    int imported = 0;
    {
        // The second file's document row cannot be appended.
        RowFaults rows(RowFaults::Only(documents), 2);
        imported = Invoke(import, session);
        ASSERT_TRUE(rows.Fired());
    }
    EXPECT_EQ(imported, 2);
    const Tables kept = session.Memory();
    EXPECT_EQ(session.Files().TableOf(TdmFiles::DOCUMENTS_FILE).RowCount(), documentsBefore + 2);
    EXPECT_FALSE(session.Pack().HasDirtyTables());
    ASSERT_TRUE(session.Start());
    EXPECT_TRUE(session.Memory() == kept) << "a fresh start reads something else";
}

// A file whose body cannot be stored and whose rows then cannot be taken back: the batch
// drops everything since its last commit and stops, so no document is kept without its body.
TEST_P(FailedOperations, AnImportWhoseFailedFileCannotBeTakenBackKeepsNothingOfIt)
{
    QTemporaryDir sources;
    const Operation import = ImportOfOffers(sources, {"a.txt", "b.txt"});
    Restart(import);
    const Tables before = session.Memory();
    int imported = -1;
    {
        // The first body cannot be written, and its document row cannot be deleted again.
        FileFaults files(1);
        RowFaults rows(RowFaults::Only(session.Files().TableOf(TdmFiles::DOCUMENTS_FILE)), 2);
        imported = Invoke(import, session);
        ASSERT_TRUE(files.Fired());
        ASSERT_TRUE(rows.Fired());
    }
    EXPECT_EQ(imported, 0);
    EXPECT_TRUE(session.Memory() == before) << "a document was kept without its body";
    EXPECT_FALSE(session.Pack().HasDirtyTables());
    ASSERT_TRUE(session.Start());
    EXPECT_TRUE(session.Memory() == before) << "a fresh start reads something else";
}

// The members removed before one removal failed stay removed; the failed one stays a member.
TEST_P(FailedOperations, RemovingMembersKeepsThoseRemovedBeforeOneFailed)
{
    const Operation none{"remove members", nullptr};
    Restart(none);
    AccessManagement access(session.Cache());
    access.SelectFolder(session.FolderOf({"Main library", "NORDA", "Correspondence"}));
    std::vector<int> members;
    for (const auto& membership : session.Cache().OwnershipCache) {
        if (membership->WSWRID == access.GoverningGroup.WRID)
            members.push_back(membership->WSMASTERID);
    }
    ASSERT_EQ(members.size(), 2u);
    const Table& ownerships = session.Files().TableOf(TdmFiles::OWNERSHIPS_FILE);
    const int rows = ownerships.RowCount();
    {
        RowFaults faults(RowFaults::Only(ownerships), 2);
        EXPECT_EQ(access.RemoveMembers(members), 1);
        ASSERT_TRUE(faults.Fired());
    }
    EXPECT_EQ(ownerships.RowCount(), rows - 1);
    EXPECT_EQ(FindOwnershipById(session.Cache().OwnershipCache, members[0]), nullptr);
    EXPECT_NE(FindOwnershipById(session.Cache().OwnershipCache, members[1]), nullptr);
    EXPECT_FALSE(session.Pack().HasDirtyTables());
    const Tables kept = session.Memory();
    ASSERT_TRUE(session.Start());
    EXPECT_TRUE(session.Memory() == kept) << "a fresh start reads something else";
}

INSTANTIATE_TEST_SUITE_P(PlainAndJournaled, FailedOperations, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Journaled" : "Plain";
                         });

// Two new attributes when the id range has room for one only: the write fails and neither
// row stays, in memory or after a fresh start.
TEST(AttributeIds, TwoAttributesBeyondTheLastIdLeaveNeither)
{
    Session session(TdmFiles::kJournalFromBytes);
    ASSERT_TRUE(session.demo.IsValid());
    ASSERT_TRUE(session.Start());
    const int documentId = session.Contract()->DOCID;
    // A row whose id leaves room for one more id only.
    {
        Table& table = session.Files().TableOf(TdmFiles::ATTRIBUTES_FILE);
        const int slot = table.AppendRow();
        table.SetInteger(slot, table.RequireField(u"ATRID"), std::numeric_limits<int>::max() - 150);
        table.SetInteger(slot, table.RequireField(u"ATRMASTERID"), documentId);
        table.SetInteger(slot, table.RequireField(u"ATRMASTESSNS"), TDbpack::kDocumentObject);
        ASSERT_EQ(session.Pack().SaveTable(TDbpack::ATTRIBUTES_CODE), 0);
    }
    Table& attributes = session.Files().TableOf(TdmFiles::ATTRIBUTES_FILE);
    const int rows = attributes.RowCount();
    const QByteArray file = [&] {
        QFile f(session.TableFolder() + QStringLiteral("ATTRIBUTES.xml"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const auto list = NewAttributes(documentId, 2);
    EXPECT_EQ(session.Pack().WriteAttributes(TDbpack::kModeInsert, *list), TDbpack::kOtherDbError);
    EXPECT_EQ(attributes.RowCount(), rows);
    QFile after(session.TableFolder() + QStringLiteral("ATTRIBUTES.xml"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), file);
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(session.Files().TableOf(TdmFiles::ATTRIBUTES_FILE).RowCount(), rows);
    // The next attribute that fits is written.
    const auto one = NewAttributes(documentId, 1);
    EXPECT_EQ(session.Pack().WriteAttributes(TDbpack::kModeInsert, *one), 1);
}

// A rollback that cannot read a table back: the table keeps what it held (never less than its
// file), every later write is refused with the reason and nothing reaches the disk, and a
// fresh start reads every row.
class FailedRollBack : public ::testing::Test
{
protected:
    FailedRollBack() : session(TdmFiles::kJournalFromBytes) {}

    void SetUp() override
    {
        ASSERT_TRUE(session.demo.IsValid());
        ASSERT_TRUE(session.Start());
        onDisk = session.Memory();
        disk = ReadDiskState(session.TableFolder());
        folders = session.Files().TableOf(TdmFiles::FOLDERS_FILE).RowCount();
    }
    void TearDown() override { vardomel::WriteRefusal::ResetForTests(); }

    int NewFolder()
    {
        return session.Pack().NewFolder(session.Who(), session.FolderOf(kProjects), -1, 1503,
                                        QStringLiteral("Offers"), QStringLiteral("Offers"),
                                        QStringLiteral(" "), QStringLiteral(" "), 999, -1);
    }

    void ExpectWritesRefusedAndAFreshStartReadsEveryRow()
    {
        EXPECT_GE(session.Files().TableOf(TdmFiles::FOLDERS_FILE).RowCount(), folders)
            << "memory holds less than the file";
        ASSERT_TRUE(vardomel::WriteRefusal::IsRefused());

        // An operation that never touched the folders.
        session.demo.Messages.clear();
        QString output;
        EXPECT_LT(session.Pack().ChangePassword(QStringLiteral("MANAGER"),
                                                QStringLiteral("keller1"), {},
                                                QStringLiteral("keller2"), output),
                  0);
        ASSERT_EQ(session.demo.Messages.size(), 1u);
        const QString shown = session.demo.Messages.front().Text;
        EXPECT_TRUE(shown.contains(QStringLiteral("Restart the program"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("FOLDERS.xml"))) << shown.toStdString();
        EXPECT_EQ(Differing(ReadDiskState(session.TableFolder()), disk), QStringList());
        // Nothing else writes either, also once the table could be read again.
        EXPECT_LT(NewFolder(), 0);
        EXPECT_EQ(Differing(ReadDiskState(session.TableFolder()), disk), QStringList());

        vardomel::WriteRefusal::ResetForTests(); // the program is started again
        ASSERT_TRUE(session.Start());
        EXPECT_EQ(session.Files().TableOf(TdmFiles::FOLDERS_FILE).RowCount(), folders);
        EXPECT_TRUE(session.Memory() == onDisk);
    }

    Session session;
    Tables onDisk;
    DiskState disk;
    int folders = 0;
};

// Every descriptor taken while it lives: each open fails with "Too many open files".
class NoDescriptorLeft
{
public:
    NoDescriptorLeft()
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files))
            highest = std::max(highest, name.toInt());
        rlimit lowered = saved_;
        lowered.rlim_cur = rlim_t(highest) + 1;
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken_.push_back(fd);
    }
    ~NoDescriptorLeft()
    {
        for (const int fd : taken_)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoDescriptorLeft(const NoDescriptorLeft&) = delete;
    NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

TEST_F(FailedRollBack, WithNoDescriptorLeft)
{
    {
        NoDescriptorLeft limit;
        EXPECT_LT(NewFolder(), 0);
    }
    ExpectWritesRefusedAndAFreshStartReadsEveryRow();
}

// The folders' file is damaged while the operation runs, whose commit then fails on a full
// disk; the rollback cannot read the file.
TEST_F(FailedRollBack, WithADamagedTableFile)
{
    QFile file(session.TableFolder() + QStringLiteral("FOLDERS.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    const Table& foldersTable = session.Files().TableOf(TdmFiles::FOLDERS_FILE);
    vardomel::SetRowFaultHook([&](const Table& table) {
        QFile damaged(file.fileName());
        if (&table == &foldersTable && damaged.open(QIODevice::WriteOnly))
            damaged.write(whole.left(100));
        return false;
    });
    int result = 0;
    {
        FileFaults files(1);
        result = NewFolder();
        EXPECT_TRUE(files.Fired());
    }
    vardomel::SetRowFaultHook({});
    EXPECT_LT(result, 0);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(whole), whole.size());
    file.close();
    ExpectWritesRefusedAndAFreshStartReadsEveryRow();
}

} // namespace
