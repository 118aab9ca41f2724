// Power loss at any moment of a commit, under the strict POSIX rule (see powerloss.h): a
// multi-table commit, journal appends, a fold of the journal with appends after it, and commits
// of new files made in place each read as the state before or after every operation, whatever
// a power loss keeps.

#include "platform/core/folderhandle.h"
#include "tests/platform/powerloss.h"
#include "tests/platform/tablefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using powerloss::FileCall;
using vardomel::FileCommit;

// A folder of table files with a body folder, the operations run on it while the recorder
// listens, and the states between them.
class PowerLossTest : public TableFolderTest
{
protected:
    // A flushed temporary file for target, as the table layer writes one.
    QString Prepared(const QString& target, const QByteArray& bytes) const
    {
        vardomel::AtomicFileWriter writer(Path(target));
        EXPECT_TRUE(writer.Open() && writer.Write(bytes.constData(), bytes.size()) &&
                    writer.Prepare());
        return writer.TakeTemporary();
    }

    // An unflushed temporary body, written and closed, as a body copy leaves one.
    QString Unflushed(const QString& target, const QByteArray& bytes) const
    {
        const QString temporary = Path(target) + QStringLiteral(".b0Pq7z");
        Write(target + QStringLiteral(".b0Pq7z"), bytes);
        return temporary;
    }

    // Unflushed bodies reach the recorder only when they are flushed: the ones the test
    // wrote itself are added to the commit's temporaries here.
    void Decide(FileCommit& commit, bool toJournal, const QByteArray& tableChanges = "changes")
    {
        QString error;
        const auto result =
            toJournal
                ? commit.CommitToJournal({{QStringLiteral("FOLDERS.xml"), tableChanges}}, &error)
                : commit.Commit(&error);
        ASSERT_EQ(result, FileCommit::Result::Done) << error.toStdString();
    }

    // The start of a state: the interrupted commit finished, the journal readable.
    static bool Start(const QString& folder, const std::string& where)
    {
        QString error;
        const bool started = FileCommit::Recover(folder, {"BLOBs"}, &error);
        std::vector<vardomel::JournalRecord> journal;
        EXPECT_TRUE(started) << where << ": " << error.toStdString();
        EXPECT_TRUE(!started || FileCommit::ReadJournal(folder, &journal, &error))
            << where << ": " << error.toStdString();
        return started;
    }

    // The files a start leaves of `state`.
    static powerloss::Files Started(const powerloss::Files& state)
    {
        QTemporaryDir copy;
        EXPECT_TRUE(copy.isValid() && QDir(copy.path()).mkdir("BLOBs"));
        for (const auto& [path, bytes] : state) {
            QFile file(copy.filePath(path));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        Start(copy.path(), "a start after the saves");
        return powerloss::ReadTree(copy.path());
    }

    powerloss::Replay replay{dir.path(), {QStringLiteral("."), QStringLiteral("BLOBs")}, &Start};
};

TEST_F(PowerLossTest, AMultiTableCommitReadsAsBeforeOrAfterAtEveryPowerLoss)
{
    Write("FOLDERS.xml", "old folders");
    Write("DOCUMENTS.xml", "old documents");
    Write("BLOBs/DNT2.blb", "deleted body");
    FileCommit commit(dir.path());
    replay.Record({[&] {
        commit.AddReplacement(Prepared("FOLDERS.xml", "new folders"), Path("FOLDERS.xml"));
        commit.AddReplacement(Prepared("DOCUMENTS.xml", "new documents"), Path("DOCUMENTS.xml"));
        commit.AddReplacement(Unflushed("BLOBs/DNT1.blb", "new body"), Path("BLOBs/DNT1.blb"),
                              FileCommit::Flushed::No);
        commit.AddRemoval(Path("BLOBs/DNT2.blb"));
        Decide(commit, false);
    }});
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss();
}

// A flush of the folder after the record fails, once: the save is reported as failed, and no
// power loss after that brings it back, during the next save or after it.
TEST_F(PowerLossTest, ASaveWhoseFolderFlushFailedAfterTheRecordNeverComesBack)
{
    Write("FOLDERS.xml", "old folders");
    Write("DOCUMENTS.xml", "old documents");
    Write("BLOBs/DNT2.blb", "deleted body");
    FileCommit commit(dir.path());
    replay.AlsoAllowDuring(0, {{"FOLDERS.xml", "new folders"},
                               {"DOCUMENTS.xml", "new documents"},
                               {"BLOBs/DNT1.blb", "new body"}});
    replay.Record({
        [&] {
            commit.AddReplacement(Prepared("FOLDERS.xml", "new folders"), Path("FOLDERS.xml"));
            commit.AddReplacement(Prepared("DOCUMENTS.xml", "new documents"),
                                  Path("DOCUMENTS.xml"));
            commit.AddReplacement(Unflushed("BLOBs/DNT1.blb", "new body"), Path("BLOBs/DNT1.blb"),
                                  FileCommit::Flushed::No);
            commit.AddRemoval(Path("BLOBs/DNT2.blb"));
            bool recordFlushed = false;
            vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray& path) {
                if (step == vardomel::FileStep::Flush && path.endsWith("commit.rec"))
                    recordFlushed = true;
                else if (recordFlushed && step == vardomel::FileStep::FolderSync)
                    return std::exchange(recordFlushed, false) ? EIO : 0;
                return 0;
            });
            QString error;
            EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Failed);
            vardomel::SetFileFaultHook({});
            EXPECT_FALSE(vardomel::WriteRefusal::IsRefused());
        },
        [&] { // the next save, of other files
            commit.AddReplacement(Prepared("FOLDERS.xml", "later folders"), Path("FOLDERS.xml"));
            commit.AddReplacement(Prepared("TEAMS.xml", "later teams"), Path("TEAMS.xml"));
            Decide(commit, false);
        },
    });
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss();
}

// Saves of one table file in a folder without a journal need no record: the file is flushed,
// renamed, and its folder flushed, two flushes in all, also after a save that had a record.
TEST_F(PowerLossTest, SavesOfOneTableReadAsBeforeOrAfterWithTwoFlushesEach)
{
    Write("FOLDERS.xml", "folders 0");
    Write("DOCUMENTS.xml", "documents 0");
    FileCommit commit(dir.path());
    const auto saveFolders = [&](const QByteArray& bytes) {
        return [&, bytes] {
            commit.AddReplacement(Prepared("FOLDERS.xml", bytes), Path("FOLDERS.xml"));
            Decide(commit, false);
        };
    };
    replay.Record({
        saveFolders("folders 1"),
        [&] { // with a record, whose deletion the next save's folder flush takes to the disk
            commit.AddReplacement(Prepared("FOLDERS.xml", "folders 2"), Path("FOLDERS.xml"));
            commit.AddReplacement(Prepared("DOCUMENTS.xml", "documents 2"), Path("DOCUMENTS.xml"));
            Decide(commit, false);
        },
        saveFolders("folders 3"),
        saveFolders("folders 4"),
    });
    std::vector<int> flushes(replay.states.size());
    for (const powerloss::Call& call : replay.calls) {
        flushes[size_t(call.operationsDone)] +=
            call.call == FileCall::FlushData || call.call == FileCall::FlushFolder;
    }
    EXPECT_EQ(flushes[0], 2);
    EXPECT_EQ(flushes[2], 2);
    EXPECT_EQ(flushes[3], 2);
    EXPECT_FALSE(replay.calls.empty() &&
                 std::any_of(replay.calls.begin(), replay.calls.end(), [](const auto& call) {
                     return call.operationsDone != 1 && call.path.startsWith("commit.rec");
                 }));
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss();
}

// A folder flush after a rename or removal fails, and the next flush of that folder answers
// success without writing anything, as a file system that reports a write-back error once does.
// For each such flush of a run of saves (one table, tables and bodies with a record, journal
// appends): no save reported done is lost, and none reads half done, at any power loss.
TEST_F(PowerLossTest, NoSaveReportedDoneIsLostWhenAFlushAfterAFailedOneIsHollow)
{
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        const QString run = QStringLiteral("run%1").arg(failing);
        ASSERT_TRUE(QDir(dir.path()).mkpath(run + "/BLOBs"));
        const auto in = [&](const QString& name) { return run + "/" + name; };
        Write(in("FOLDERS.xml"), "folders 0");
        Write(in("BLOBs/DNT2.blb"), "body two");
        int flushesAfterAChange = 0;
        bool changed = false; // a rename or removal since the last folder flush
        vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray&) {
            if (step == vardomel::FileStep::Rename || step == vardomel::FileStep::Remove)
                changed = true;
            if (step != vardomel::FileStep::FolderSync || !std::exchange(changed, false))
                return 0;
            return flushesAfterAChange++ == failing ? EIO : 0;
        });
        FileCommit commit(Path(run));
        std::vector<FileCommit::Result> results;
        const auto decide = [&](bool toJournal, const QByteArray& changes) {
            QString error;
            results.push_back(toJournal ? commit.CommitToJournal({{"FOLDERS.xml", changes}}, &error)
                                        : commit.Commit(&error));
        };
        powerloss::Replay hollow{Path(run), {".", "BLOBs"}, &Start};
        hollow.FailedFlushesLeaveTheNextHollow();
        hollow.Record({
            [&] { // one table, no record
                commit.AddReplacement(Prepared(in("FOLDERS.xml"), "folders 1"),
                                      Path(in("FOLDERS.xml")));
                decide(false, {});
            },
            [&] { // a table and a body, with a record
                commit.AddReplacement(Prepared(in("FOLDERS.xml"), "folders 2"),
                                      Path(in("FOLDERS.xml")));
                commit.AddReplacement(Unflushed(in("BLOBs/DNT1.blb"), "body one"),
                                      Path(in("BLOBs/DNT1.blb")), FileCommit::Flushed::No);
                commit.AddRemoval(Path(in("BLOBs/DNT2.blb")));
                decide(false, {});
            },
            [&] { // a journal append with a body
                commit.AddReplacement(Unflushed(in("BLOBs/DNT3.blb"), "body three"),
                                      Path(in("BLOBs/DNT3.blb")), FileCommit::Flushed::No);
                decide(true, "first");
            },
            [&] { // a journal append that removes a body
                commit.AddRemoval(Path(in("BLOBs/DNT3.blb")));
                decide(true, "second");
            },
        });
        vardomel::SetFileFaultHook({});
        const bool failed = flushesAfterAChange > failing;
        const auto firstNotDone =
            std::find_if(results.begin(), results.end(),
                         [](auto result) { return result != FileCommit::Result::Done; }) -
            results.begin();
        if (failed) {
            // Lost, or finished by the next start: writes are refused after it.
            hollow.AlsoAllowFrom(int(firstNotDone), hollow.states[size_t(firstNotDone)]);
            hollow.AlsoAllowFrom(int(firstNotDone), Started(hollow.states.back()));
        }
        // The failed flush's save is not reported done, and nothing is written after it.
        EXPECT_EQ(std::count(results.begin(), results.end(), FileCommit::Result::Done),
                  firstNotDone);
        if (!failed) {
            EXPECT_EQ(firstNotDone, qsizetype(results.size()));
        }
        EXPECT_EQ(vardomel::WriteRefusal::IsRefused(), failed);
        hollow.ReplayEveryPowerLoss(4);
        vardomel::WriteRefusal::ResetForTests();
        if (!failed || ::testing::Test::HasFailure())
            break;
    }
}

// A body saved alone, with no record, after a commit whose record removed it: the record's
// deletion reaches the disk before the body's rename, so that the record cannot come back and
// remove the new body.
TEST_F(PowerLossTest, ABodySavedAloneAfterARecordThatRemovedItStays)
{
    Write("FOLDERS.xml", "old folders");
    Write("TEAMS.xml", "old teams");
    Write("BLOBs/DNT1.blb", "old body");
    FileCommit commit(dir.path());
    replay.Record({
        [&] { // two tables and the body's removal, with a record
            commit.AddReplacement(Prepared("FOLDERS.xml", "new folders"), Path("FOLDERS.xml"));
            commit.AddReplacement(Prepared("TEAMS.xml", "new teams"), Path("TEAMS.xml"));
            commit.AddRemoval(Path("BLOBs/DNT1.blb"));
            Decide(commit, false);
        },
        [&] { // the body written again under its name, alone
            commit.AddReplacement(Prepared("BLOBs/DNT1.blb", "new body"), Path("BLOBs/DNT1.blb"));
            Decide(commit, false);
        },
    });
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss();
}

TEST_F(PowerLossTest, JournalAppendsReadAsBeforeOrAfterAtEveryPowerLoss)
{
    Write("FOLDERS.xml", "folders");
    Write("BLOBs/DNT2.blb", "body two");
    Write("BLOBs/DNT3.blb", "body three");
    FileCommit commit(dir.path());
    replay.Record({
        [&] { // creates the journal
            commit.AddReplacement(Unflushed("BLOBs/DNT1.blb", "body one"), Path("BLOBs/DNT1.blb"),
                                  FileCommit::Flushed::No);
            Decide(commit, true, "first");
        },
        [&] { // a body replaced, another removed
            commit.AddReplacement(Unflushed("BLOBs/DNT2.blb", "body two, new"),
                                  Path("BLOBs/DNT2.blb"), FileCommit::Flushed::No);
            commit.AddRemoval(Path("BLOBs/DNT3.blb"));
            Decide(commit, true, "second");
        },
        [&] { Decide(commit, true, "third"); }, // table changes only
    });
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss();
}

TEST_F(PowerLossTest, AFoldOfTheJournalAndTheAppendsAfterItReadAsBeforeOrAfter)
{
    Write("FOLDERS.xml", "folders");
    Write("DOCUMENTS.xml", "documents");
    {
        FileCommit earlier(dir.path());
        Decide(earlier, true, "journaled");
    }
    FileCommit commit(dir.path());
    replay.Record({
        [&] { // the checkpoint: the tables written whole, the journal removed
            commit.AddReplacement(Prepared("FOLDERS.xml", "folders, folded"), Path("FOLDERS.xml"));
            commit.AddReplacement(Prepared("DOCUMENTS.xml", "documents, folded"),
                                  Path("DOCUMENTS.xml"));
            commit.AddRemoval(FileCommit::JournalPath(dir.path()));
            Decide(commit, false);
        },
        [&] { Decide(commit, true, "after the fold"); },
        [&] { // a record commit that keeps the journal, then appends to it
            commit.AddReplacement(Prepared("DOCUMENTS.xml", "documents, again"),
                                  Path("DOCUMENTS.xml"));
            Decide(commit, false);
        },
        [&] { Decide(commit, true, "appended after a record"); },
    });
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss();
}

// ---- new files made in place ----

// Copies of bodies already on the disk, made at their final names as second names of the
// bodies, under a declaration; the commit decided by a record or by the journal.
class NewFilesPowerLossTest : public PowerLossTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        PowerLossTest::SetUp();
        Write("FOLDERS.xml", "old folders");
        Write("BLOBs/DNT1.blb", "body one");
        Write("BLOBs/DNT2.blb", "body two");
    }

    bool ToJournal() const { return GetParam(); }

    // Declares the copies (source -> copy, names in the body folder), then makes each.
    void DeclareAndLink(FileCommit& commit, const std::vector<std::pair<QString, QString>>& copies)
    {
        QStringList declared;
        for (const auto& [source, copy] : copies)
            declared << Path("BLOBs/" + copy);
        QString error;
        ASSERT_EQ(commit.DeclareNewFiles(declared, &error), FileCommit::Declaration::Declared)
            << error.toStdString();
        const vardomel::FolderHandle bodies(Path("BLOBs"));
        for (const auto& [source, copy] : copies)
            ASSERT_TRUE(bodies.Link(source, copy)) << copy.toStdString();
    }

    // A paste of two bodies, the table changed with them, and a body of its own.
    void Paste(FileCommit& commit)
    {
        DeclareAndLink(commit, {{"DNT1.blb", "DNT11.blb"}, {"DNT2.blb", "DNT12.blb"}});
        if (!ToJournal())
            commit.AddReplacement(Prepared("FOLDERS.xml", "new folders"), Path("FOLDERS.xml"));
        commit.AddReplacement(Unflushed("BLOBs/DNT3.blb", "body three"), Path("BLOBs/DNT3.blb"),
                              FileCommit::Flushed::No);
    }
};

INSTANTIATE_TEST_SUITE_P(DecidedBy, NewFilesPowerLossTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Journal" : "Record";
                         });

TEST_P(NewFilesPowerLossTest, ACommitOfNewFilesMadeInPlaceReadsAsBeforeOrAfter)
{
    FileCommit commit(dir.path());
    replay.Record({[&] {
        Paste(commit);
        Decide(commit, ToJournal(), "pasted");
    }});
    ASSERT_EQ(replay.states.back().count("BLOBs/DNT11.blb"), 1u);
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss();
}

// A commit that fails before its decision takes its new files away: every power loss reads as
// before it. The next commit writes a body under one of their names, which the discarded
// declaration must not take away again.
TEST_P(NewFilesPowerLossTest, ACommitOfNewFilesThatFailsBeforeItsDecisionReadsAsBefore)
{
    if (ToJournal()) { // a journal with a record, appended to
        FileCommit earlier(dir.path());
        Decide(earlier, true, "earlier");
    }
    const QByteArray decision = ToJournal() ? "commit.jrn" : "commit.rec";
    FileCommit commit(dir.path());
    replay.Record({
        [&] {
            Paste(commit);
            vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray& path) {
                return step == vardomel::FileStep::Write && path.endsWith(decision) ? ENOSPC : 0;
            });
            QString error;
            const auto result = ToJournal()
                                    ? commit.CommitToJournal({{"FOLDERS.xml", "lost"}}, &error)
                                    : commit.Commit(&error);
            vardomel::SetFileFaultHook({});
            EXPECT_EQ(result, FileCommit::Result::Failed);
            EXPECT_FALSE(vardomel::WriteRefusal::IsRefused());
        },
        [&] {
            commit.AddReplacement(Prepared("FOLDERS.xml", "later folders"), Path("FOLDERS.xml"));
            commit.AddReplacement(Unflushed("BLOBs/DNT11.blb", "a body of its own"),
                                  Path("BLOBs/DNT11.blb"), FileCommit::Flushed::No);
            Decide(commit, ToJournal(), "later");
        },
    });
    EXPECT_TRUE(replay.states[1] == replay.states[0])
        << "after the failed commit:\n"
        << powerloss::Describe(replay.states[1]).toStdString();
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss();
}

// Pastes one after another, decided by the journal and by records in turn: a power loss
// before a paste is decided reads as before it, whatever the decisions before it removed.
TEST_F(PowerLossTest, PastesOfNewFilesMadeInPlaceOneAfterAnotherReadAsBeforeOrAfter)
{
    Write("FOLDERS.xml", "old folders");
    Write("BLOBs/DNT1.blb", "body one");
    Write("BLOBs/DNT2.blb", "body two");
    FileCommit commit(dir.path());
    const auto paste = [&](const QString& source, const QString& copy, bool toJournal,
                           const QByteArray& folders) {
        return [&, source, copy, toJournal, folders] {
            QString error;
            ASSERT_EQ(commit.DeclareNewFiles({Path("BLOBs/" + copy)}, &error),
                      FileCommit::Declaration::Declared)
                << error.toStdString();
            ASSERT_TRUE(vardomel::FolderHandle(Path("BLOBs")).Link(source, copy));
            if (!toJournal)
                commit.AddReplacement(Prepared("FOLDERS.xml", folders), Path("FOLDERS.xml"));
            Decide(commit, toJournal, folders);
        };
    };
    replay.Record({
        paste("DNT1.blb", "DNT11.blb", true, "folders 1"),
        paste("DNT2.blb", "DNT12.blb", false, "folders 2"),
        paste("DNT1.blb", "DNT13.blb", true, "folders 3"),
    });
    replay.CheckFlushOrder();
    replay.ReplayEveryPowerLoss(4);
}

} // namespace
