// A child process changes a small archive operation after operation and is killed (SIGKILL)
// at a random moment; after each kill a fresh start must succeed and find every operation
// whole or absent. VARDOMEL_CRASH_ROUNDS sets the number of kills (a few by default; run
// with 100 or more for the long version). The same operations are also replayed under power
// losses at every moment (tests/platform/powerloss.h), with and without the journal of saves.

#include "tests/data/archivefixture.h"

#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "platform/core/filecommit.h"
#include "tests/platform/powerloss.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vardomel::Table;

constexpr int kWho = 11;
constexpr int kFolderKind = TDbpack::kFolderObject;

// The body of unit n: its size and bytes follow from n, so a check can tell a whole body.
QByteArray UnitBody(int n)
{
    return QByteArray(4096 + (n % 7) * 1000, char('a' + n % 26));
}

QString UnitCode(int n)
{
    return QStringLiteral("U%1").arg(n);
}

// One operation: a folder with one document, its attribute and its body, numbered n. The body
// comes from the buffer file, or from source when given.
void CreateUnit(TDbpack& pack, int n, const QString& source = {})
{
    QFile buffer(source.isEmpty() ? pack.BufferFilePath() : source);
    if (!buffer.open(QIODevice::WriteOnly))
        std::_Exit(2);
    buffer.write(UnitBody(n));
    buffer.close();
    TDbpack::OperationScope scope(pack);
    const int folder = pack.NewFolder(kWho, 1, -1, 1503, UnitCode(n), UnitCode(n), {}, {}, n, 0);
    const int document =
        pack.NewDocument(kWho, folder, 1, 1, UnitCode(n), UnitCode(n), 1, 1503, -1);
    pack.NewAttribute(kWho, document, 2, 1, 1, 1, {}, n, 0, UnitCode(n), 0, {});
    if (source.isEmpty())
        pack.BufferToDocumentBody(kWho, document, QStringLiteral("TXT"));
    else
        pack.FileToDocumentBody(kWho, document, source, QStringLiteral("TXT"));
    scope.Finish();
}

// Runs operations until killed: units are created, and every third step the oldest unit
// still there is deleted with its folder. A byte on startedPipe says the first unit is whole,
// so a busy machine cannot starve a round of every operation.
[[noreturn]] void RunOperations(const QString& programFolder, int startedPipe)
{
    TdmFiles files(programFolder);
    QString error;
    if (!files.DataModuleCreate(&error))
        std::_Exit(3);
    TDbpack pack(files);
    const Table& folders = files.TableOf(TdmFiles::FOLDERS_FILE);
    const int folderId = folders.RequireField(u"FOLDID");
    const int codeField = folders.RequireField(u"FOLDCODE");
    int n = 0;
    for (int slot = folders.NextLiveSlot(0); slot < folders.SlotCount();
         slot = folders.NextLiveSlot(slot + 1))
        n = std::max(n, folders.AsText(slot, codeField).mid(1).toInt());
    for (int step = 0;; ++step) {
        if (step % 3 == 2) {
            const int oldest = folders.NextLiveSlot(0);
            for (int slot = oldest; slot < folders.SlotCount();
                 slot = folders.NextLiveSlot(slot + 1)) {
                if (folders.AsInteger(slot, folderId) > 1) {
                    pack.DeleteFolder(kWho, folders.AsInteger(slot, folderId), kFolderKind);
                    break;
                }
            }
        } else {
            CreateUnit(pack, ++n);
        }
        if (step == 0 && ::write(startedPipe, "s", 1) != 1)
            std::_Exit(4);
    }
}

// Waits until the child has reported its first whole unit; false when it has not within
// a minute or has died.
bool WaitForFirstUnit(int startedPipe)
{
    pollfd wait{startedPipe, POLLIN, 0};
    char byte = 0;
    return ::poll(&wait, 1, 60'000) == 1 && ::read(startedPipe, &byte, 1) == 1;
}

// What a fresh start finds: every unit whole, nothing of a unit without the rest of it, and no
// file of an unfinished save.
// Returns the highest unit number found.
int ExpectWholeUnits(const TestArchive& archive)
{
    int highest = 0;
    TdmFiles files(archive.ProgramFolder());
    QString error;
    EXPECT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
    if (!files.Loaded())
        return highest;

    const Table& folders = files.TableOf(TdmFiles::FOLDERS_FILE);
    const Table& documents = files.TableOf(TdmFiles::DOCUMENTS_FILE);
    const Table& attributes = files.TableOf(TdmFiles::ATTRIBUTES_FILE);
    const Table& bodies = files.TableOf(TdmFiles::TEXTDOCS_FILE);
    const int codeField = folders.RequireField(u"FOLDCODE");
    const int folderIdField = folders.RequireField(u"FOLDID");
    const int documentFolder = documents.RequireField(u"DOCFOLDID");
    const int documentId = documents.RequireField(u"DOCID");
    const int attributeMaster = attributes.RequireField(u"ATRMASTERID");
    const int bodyId = bodies.RequireField(u"TEXTDOCSID");
    const int bodySize = bodies.RequireField(u"TEXTDOCSIZE");

    std::set<QString> bodyFiles;
    for (int slot = folders.NextLiveSlot(0); slot < folders.SlotCount();
         slot = folders.NextLiveSlot(slot + 1)) {
        const int folder = folders.AsInteger(slot, folderIdField);
        if (folder <= 1)
            continue;
        const int n = folders.AsText(slot, codeField).mid(1).toInt();
        highest = std::max(highest, n);
        SCOPED_TRACE(folders.AsText(slot, codeField).toStdString());
        const std::vector<int> inFolder = documents.Find(documentFolder, folder);
        EXPECT_EQ(inFolder.size(), 1u);
        if (inFolder.size() != 1)
            continue;
        const int document = documents.AsInteger(inFolder.front(), documentId);
        EXPECT_EQ(attributes.Find(attributeMaster, document).size(), 1u);
        const std::vector<int> body = bodies.Find(bodyId, document);
        EXPECT_EQ(body.size(), 1u);
        if (body.size() != 1)
            continue;
        EXPECT_EQ(bodies.AsInteger(body.front(), bodySize), UnitBody(n).size());
        const QString bodyFile = BodyFiles::DocumentBodyFile(archive.BlobFolder(), document);
        QFile file(bodyFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << bodyFile.toStdString();
        EXPECT_EQ(file.readAll(), UnitBody(n));
        bodyFiles.insert(QFileInfo(bodyFile).fileName());
    }
    EXPECT_EQ(documents.RowCount(), int(bodyFiles.size())) << "documents outside the units";
    EXPECT_EQ(attributes.RowCount(), int(bodyFiles.size())) << "attributes outside the units";
    EXPECT_EQ(bodies.RowCount(), int(bodyFiles.size())) << "body rows outside the units";

    for (const QString& name : QDir(archive.BlobFolder()).entryList(QDir::Files)) {
        if (name != QLatin1String(BodyFiles::kBufferFileName)) {
            EXPECT_EQ(bodyFiles.count(name), 1u)
                << "body file without its unit: " << name.toStdString();
        }
    }
    for (const QString& name : QDir(archive.TableFolder()).entryList(QDir::Files))
        EXPECT_TRUE(name.endsWith(".xml")) << "left behind: " << name.toStdString();
    return highest;
}

int Rounds()
{
    const char* rounds = std::getenv("VARDOMEL_CRASH_ROUNDS");
    return rounds ? std::max(1, std::atoi(rounds)) : 12;
}

TEST(CrashTest, EveryKilledOperationIsWholeOrAbsent)
{
    TestArchive archive;
    ASSERT_TRUE(archive.IsValid());
    archive.AddRow("FOLDERS", {{"FOLDID", 1}, {"FOLDMASTERID", 0}, {"FOLDCODE", "U0"}});
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMicroseconds(2'000, 120'000);

    int highestUnit = 0;
    for (int round = 1; round <= Rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            RunOperations(archive.ProgramFolder(), started[1]);
        }
        ::close(started[1]);
        const bool childStarted = WaitForFirstUnit(started[0]);
        ::close(started[0]);
        if (childStarted)
            ::usleep(useconds_t(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
        ASSERT_TRUE(childStarted) << "the child made no whole unit";
        highestUnit = ExpectWholeUnits(archive);
        if (::testing::Test::HasFailure())
            break;
    }
    // Every round starts by creating a unit, and deletes never take the newest.
    EXPECT_GE(highestUnit, Rounds()) << "units were lost";
}

// Every folder below root, relative to it ("." for root itself).
QStringList FoldersBelow(const QString& root)
{
    QStringList folders{QStringLiteral(".")};
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << QDir(root).relativeFilePath(it.next());
    return folders;
}

// A start of the archive in folder: it loads, with any journal applied onto its tables.
bool StartArchive(const QString& folder, const std::string& where)
{
    TdmFiles files(folder);
    QString error;
    const bool started = files.DataModuleCreate(&error);
    EXPECT_TRUE(started) << where << ": " << error.toStdString();
    return started;
}

// Units created, one deleted with its folder, one pasted and its original deleted, in an
// archive with or without the journal of saves (then folded into the table files at the end):
// every power loss reads as the archive before or after an operation.
TEST(CrashTest, EveryPowerLossReadsAsTheArchiveBeforeOrAfterAnOperation)
{
    for (const bool journaled : {false, true}) {
        SCOPED_TRACE(journaled ? "journaled" : "not journaled");
        TestArchive archive;
        ASSERT_TRUE(archive.IsValid());
        archive.AddRow("FOLDERS", {{"FOLDID", 1}, {"FOLDMASTERID", 0}, {"FOLDCODE", "U0"}});
        QTemporaryDir sources;
        TdmFiles files(archive.ProgramFolder());
        if (journaled)
            files.SetJournalFromBytes(0);
        QString error;
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
        TDbpack pack(files);
        ASSERT_EQ(files.Journaled(), journaled);
        powerloss::Replay replay(archive.ProgramFolder(), FoldersBelow(archive.ProgramFolder()),
                                 &StartArchive);
        const auto create = [&](int n) {
            return [&, n] { CreateUnit(pack, n, sources.filePath(UnitCode(n))); };
        };
        // The first folder of unit n, in the table's order: the original before its copies.
        const auto folderOf = [&](int n) {
            const Table& folders = files.TableOf(TdmFiles::FOLDERS_FILE);
            for (int slot = folders.NextLiveSlot(0); slot < folders.SlotCount();
                 slot = folders.NextLiveSlot(slot + 1)) {
                if (folders.AsText(slot, folders.RequireField(u"FOLDCODE")) == UnitCode(n))
                    return folders.AsInteger(slot, folders.RequireField(u"FOLDID"));
            }
            return -1;
        };
        const auto remove = [&](int n) {
            return [&, n] { EXPECT_GE(pack.DeleteFolder(kWho, folderOf(n), kFolderKind), 0); };
        };
        // The copy's body shares the original's file where the file system allows: the
        // original's removal after it must leave the copy's body whole.
        const auto pasteSecond = [&] {
            EXPECT_GT(pack.PasteFolders(kWho, 1, kFolderKind, 999, folderOf(2), kFolderKind), 0);
        };
        std::vector<std::function<void()>> operations{create(1), create(2), remove(1), pasteSecond,
                                                      remove(2)};
        if (journaled)
            operations.push_back([&] { EXPECT_GE(pack.WriteTableFiles(), 0); });
        replay.Record(operations);
        replay.CheckFlushOrder();
        replay.ReplayEveryPowerLoss(4);
    }
}

} // namespace
