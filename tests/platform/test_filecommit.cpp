#include "platform/core/atomicfile.h"
#include "platform/core/filecommit.h"
#include "platform/core/folderhandle.h"
#include "platform/dataset/table.h"
#include "tests/platform/tablefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string_view>

#include <unistd.h>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using vardomel::FileCommit;

class FileCommitTest : public TableFolderTest
{
protected:
    QStringList Entries(const QString& folder = ".") const
    {
        return QDir(Path(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    // A commit of two tables, so that it has a record: new FOLDERS.xml and TEAMS.xml.
    void StageTwoTables(FileCommit& commit) const
    {
        Write("FOLDERS.xml.a1b2C3", "new folders");
        Write("TEAMS.xml.a1b2C3", "new teams");
        commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
        commit.AddReplacement(Path("TEAMS.xml.a1b2C3"), Path("TEAMS.xml"));
    }

    // The files a start keeps what it cuts off a file in.
    QStringList KeptAside(const QString& file) const
    {
        return QDir(dir.path()).entryList({file + ".torn-*"}, QDir::Files, QDir::Name);
    }
    // ... the journal's end, when it cuts a record off.
    QStringList KeptTornTails() const { return KeptAside("commit.jrn"); }
};

TEST_F(FileCommitTest, ACommitPutsEveryFileInPlaceAndLeavesNothingBehind)
{
    Write("FOLDERS.xml", "old folders");
    Write("FOLDERS.xml.a1b2C3", "new folders");
    Write("BLOBs/DNT1.blb.x9Y8z7", "new body");
    Write("BLOBs/DNT2.blb", "deleted body");

    FileCommit commit(dir.path());
    commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
    commit.AddReplacement(Path("BLOBs/DNT1.blb.x9Y8z7"), Path("BLOBs/DNT1.blb"));
    commit.AddRemoval(Path("BLOBs/DNT2.blb"));
    QString error;
    EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Done) << error.toStdString();

    EXPECT_EQ(Read("FOLDERS.xml"), "new folders");
    EXPECT_EQ(Read("BLOBs/DNT1.blb"), "new body");
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml"}));
    EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb"}));
}

// A body deleted and then written again under the same name in one commit (an id used again)
// is the new body; the other order removes it.
TEST_F(FileCommitTest, TheLaterOfARemovalAndAReplacementOfOneFileWins)
{
    Write("BLOBs/DNT1.blb", "old body");
    Write("BLOBs/DNT1.blb.a1b2C3", "new body");
    Write("BLOBs/DNT2.blb", "old body");
    Write("BLOBs/DNT2.blb.d4e5F6", "new body");

    FileCommit commit(dir.path());
    commit.AddRemoval(Path("BLOBs/DNT1.blb"));
    commit.AddReplacement(Path("BLOBs/DNT1.blb.a1b2C3"), Path("BLOBs/DNT1.blb"));
    commit.AddReplacement(Path("BLOBs/DNT2.blb.d4e5F6"), Path("BLOBs/DNT2.blb"));
    commit.AddRemoval(Path("BLOBs/DNT2.blb"));
    QString error;
    EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Done) << error.toStdString();

    EXPECT_EQ(Read("BLOBs/DNT1.blb"), "new body");
    EXPECT_EQ(Entries("BLOBs"), QStringList{"DNT1.blb"});
}

TEST_F(FileCommitTest, ADiscardedCommitRemovesItsTemporariesAndTouchesNothing)
{
    Write("FOLDERS.xml", "old folders");
    Write("FOLDERS.xml.a1b2C3", "new folders");
    Write("BLOBs/DNT2.blb", "body");
    {
        FileCommit commit(dir.path());
        commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
        commit.AddRemoval(Path("BLOBs/DNT2.blb"));
    }
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml"}));
    EXPECT_EQ(Read("FOLDERS.xml"), "old folders");
    EXPECT_EQ(Read("BLOBs/DNT2.blb"), "body");
}

// A crash after the record was written: some renames done, others not. The record is one an
// earlier version wrote, without a checksum: a save left pending survives an upgrade.
TEST_F(FileCommitTest, AStartFinishesARecordedCommit)
{
    Write("FOLDERS.xml", "old folders");
    Write("FOLDERS.xml.a1b2C3", "new folders");
    Write("TEAMS.xml", "new teams"); // already renamed before the crash
    Write("BLOBs/DNT1.blb.x9Y8z7", "new body");
    Write("BLOBs/DNT2.blb", "deleted body");
    Write("commit.rec", "vardomel commit 1\n"
                        "replace\tFOLDERS.xml.a1b2C3\tFOLDERS.xml\n"
                        "replace\tTEAMS.xml.Qq1Ww2\tTEAMS.xml\n"
                        "replace\tBLOBs/DNT1.blb.x9Y8z7\tBLOBs/DNT1.blb\n"
                        "remove\tBLOBs/DNT2.blb\n"
                        "end\n");

    QString error;
    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();

    EXPECT_EQ(Read("FOLDERS.xml"), "new folders");
    EXPECT_EQ(Read("TEAMS.xml"), "new teams");
    EXPECT_EQ(Read("BLOBs/DNT1.blb"), "new body");
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml", "TEAMS.xml"}));
    EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb"}));
}

// A crash before the record: the temporary files of that save are removed, nothing else.
TEST_F(FileCommitTest, AStartRemovesStrayTemporariesOnly)
{
    const QStringList kept{"FOLDERS.xml", "FOLDERS.xml.bak", "FOLDERS.xml.ab12", "notes.txt",
                           "report.pdf.a1b2C3"};
    for (const QString& name : kept)
        Write(name, "keep");
    Write("FOLDERS.xml.a1b2C3", "half");
    Write("commit.rec.Zz9Yy8", "half a record");
    Write("BLOBs/DNT1.blb.x9Y8z7", "half a body");
    Write("BLOBs/Buffr.blb.Aa1Bb2", "half a buffer");
    Write("BLOBs/DNT1.blb", "body");
    ASSERT_TRUE(QDir(dir.path()).mkdir("TEAMS.xml.c3D4e5")); // not a file of ours

    QString error;
    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();

    QStringList expected = kept;
    expected << "BLOBs"
             << "TEAMS.xml.c3D4e5";
    expected.sort();
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb"}));
}

// A record this layer did not write whole, or one that names files outside the archive, is
// never acted on: the start stops and names it.
TEST_F(FileCommitTest, ARecordThatCannotBeTrustedStopsTheStart)
{
    const struct
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"other header", "commit 2\nend\n"},
        {"leaves the folder", "vardomel commit 1\nremove\t../outside.txt\nend\n"},
        {"absolute path", "vardomel commit 1\nremove\t" + QFile::encodeName(Path("x")) + "\nend\n"},
        {"too deep", "vardomel commit 1\nremove\tBLOBs/a/b\nend\n"},
        {"temporary of another file",
         "vardomel commit 1\nreplace\tTEAMS.xml.a1b2C3\tFOLDERS.xml\nend\n"},
        {"unknown entry", "vardomel commit 1\nmove\tFOLDERS.xml\tTEAMS.xml\nend\n"},
    };
    Write("FOLDERS.xml", "old folders");
    Write("FOLDERS.xml.a1b2C3", "new folders");
    const QString outside = QDir(dir.path()).absoluteFilePath("../outside.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("commit.rec", c.text);
        QString error;
        EXPECT_FALSE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error));
        EXPECT_TRUE(error.contains(Path("commit.rec"))) << error.toStdString();
        EXPECT_EQ(Read("FOLDERS.xml"), "old folders");
        EXPECT_EQ(Read("FOLDERS.xml.a1b2C3"), "new folders");
    }
}

// A record damaged after it was written whole fails its checksum: not one of its steps is
// carried out (a temporary's name changed would replace the other tables and delete the real
// temporary as a stray), and the start stops, naming it.
TEST_F(FileCommitTest, ADamagedRecordIsNotCarriedOutAtAll)
{
    const QStringList tables{"DOCS.xml", "FOLDERS.xml", "TEAMS.xml", "USERS.xml"};
    const auto flipChecksumDigit = [](QByteArray& record) {
        const qsizetype at = record.indexOf("checksum\t") + 9;
        record[at] = record[at] == '0' ? '1' : '0';
    };
    const struct
    {
        const char* what;
        std::function<void(QByteArray&)> damage;
        const char* reason;
    } cases[] = {
        {"a temporary's name changed",
         [](QByteArray& record) { record.replace("TEAMS.xml.a1b2C3", "TEAMS.xml.a1b2C4"); },
         "its checksum does not match"},
        {"its checksum changed", flipChecksumDigit, "its checksum does not match"},
        {"an entry dropped",
         [](QByteArray& record) { record.replace("replace\tUSERS.xml.a1b2C3\tUSERS.xml\n", ""); },
         "its checksum does not match"},
        {"its checksum line dropped",
         [](QByteArray& record) { record.remove(record.indexOf("checksum\t"), 18); },
         "its checksum does not match"},
        {"the header of an earlier version",
         [](QByteArray& record) { record.replace("vardomel commit 2", "vardomel commit 1"); },
         "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileCommit commit(dir.path());
        for (const QString& table : tables) {
            Write(table, "old");
            Write(table + ".a1b2C3", "new");
            commit.AddReplacement(Path(table + ".a1b2C3"), Path(table));
        }
        vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray&) {
            return step == vardomel::FileStep::Rename ? EIO : 0;
        });
        QString error;
        ASSERT_EQ(commit.Commit(&error), FileCommit::Result::Unfinished) << error.toStdString();
        vardomel::SetFileFaultHook({});
        QByteArray record = Read("commit.rec");
        c.damage(record);
        Write("commit.rec", record);

        EXPECT_FALSE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error));
        EXPECT_TRUE(error.contains(Path("commit.rec"))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        for (const QString& table : tables) {
            EXPECT_EQ(Read(table), "old") << table.toStdString();
            EXPECT_EQ(Read(table + ".a1b2C3"), "new") << table.toStdString();
        }
        EXPECT_EQ(Read("commit.rec"), record);
        QFile::remove(Path("commit.rec"));
    }
}

// A crash while the record was written: the commit was not decided, so nothing of it is done,
// and what the record held is kept beside it for the start to name.
TEST_F(FileCommitTest, ARecordCutShortIsNotCarriedOutAndIsKeptAside)
{
    const QByteArray cutShort(
        "vardomel commit 1\nreplace\tFOLDERS.xml.a1b2C3\tFOLDERS.xml\nremove\tBLOBs/D");
    for (const QByteArray& text : {cutShort, cutShort + QByteArray(40, '\0'), QByteArray()}) {
        SCOPED_TRACE(text.toStdString());
        for (const QString& name : KeptAside("commit.rec"))
            QFile::remove(Path(name));
        Write("FOLDERS.xml", "old folders");
        Write("FOLDERS.xml.a1b2C3", "new folders");
        Write("commit.rec", text);
        QString error;
        QStringList keptAside;
        ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error, nullptr, &keptAside))
            << error.toStdString();
        EXPECT_EQ(Read("FOLDERS.xml"), "old folders");
        const QStringList kept = KeptAside("commit.rec");
        EXPECT_EQ(Entries(), QStringList({"BLOBs", "FOLDERS.xml"}) + kept);
        if (text.isEmpty()) { // nothing to keep
            EXPECT_EQ(kept, QStringList{});
            EXPECT_EQ(keptAside, QStringList{});
            continue;
        }
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(Read(kept[0]), text);
        EXPECT_EQ(keptAside, QStringList{Path(kept[0])});
    }
}

TEST_F(FileCommitTest, ACommitFinishesAnEarlierRecordFirst)
{
    Write("TEAMS.xml", "old teams");
    Write("TEAMS.xml.Qq1Ww2", "teams of the earlier commit");
    Write("commit.rec", "vardomel commit 1\nreplace\tTEAMS.xml.Qq1Ww2\tTEAMS.xml\nend\n");
    Write("FOLDERS.xml.a1b2C3", "new folders");

    FileCommit commit(dir.path());
    commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
    QString error;
    EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Done) << error.toStdString();

    EXPECT_EQ(Read("TEAMS.xml"), "teams of the earlier commit");
    EXPECT_EQ(Read("FOLDERS.xml"), "new folders");
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml", "TEAMS.xml"}));
}

// A step after the decision that keeps failing: the record stays for the next start, which
// finishes the commit.
TEST_F(FileCommitTest, AnUnfinishedCommitIsFinishedByTheNextStart)
{
    Write("FOLDERS.xml", "old folders");
    FileCommit commit(dir.path());
    StageTwoTables(commit);
    vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray& path) {
        return step == vardomel::FileStep::Rename && path.endsWith("FOLDERS.xml") ? EIO : 0;
    });
    QString error;
    EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Unfinished);
    vardomel::SetFileFaultHook({});
    EXPECT_TRUE(error.contains("Input/output error")) << error.toStdString();
    EXPECT_EQ(Read("FOLDERS.xml"), "old folders");

    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
    EXPECT_EQ(Read("FOLDERS.xml"), "new folders");
    EXPECT_EQ(Read("TEAMS.xml"), "new teams");
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml", "TEAMS.xml"}));
}

// Bodies handed over unflushed, few (flushed one by one) or many (flushed together): each is
// flushed before the record that names them is written.
TEST_F(FileCommitTest, UnflushedBodiesAreFlushedBeforeTheRecord)
{
    for (const int count : {2, 40}) {
        SCOPED_TRACE(count);
        FileCommit commit(dir.path());
        Write("FOLDERS.xml.a1b2C3", "new folders");
        commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
        for (int i = 0; i < count; ++i) {
            const QString temporary = QString("BLOBs/DNT%1.blb.x9Y8z7").arg(i);
            Write(temporary, QByteArray::number(i));
            commit.AddReplacement(Path(temporary), Path(QString("BLOBs/DNT%1.blb").arg(i)),
                                  FileCommit::Flushed::No);
        }
        QStringList flushedBeforeRecord;
        bool recordWritten = false;
        vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray& path) {
            if (step == vardomel::FileStep::Write && path.endsWith("commit.rec"))
                recordWritten = true;
            if (step == vardomel::FileStep::Flush && !recordWritten)
                flushedBeforeRecord << QFileInfo(QFile::decodeName(path)).fileName();
            return 0;
        });
        QString error;
        EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Done) << error.toStdString();
        vardomel::SetFileFaultHook({});

        EXPECT_TRUE(recordWritten);
        EXPECT_EQ(flushedBeforeRecord.size(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(flushedBeforeRecord.contains(QString("DNT%1.blb.x9Y8z7").arg(i)));
            EXPECT_EQ(Read(QString("BLOBs/DNT%1.blb").arg(i)), QByteArray::number(i));
        }
        EXPECT_EQ(Read("FOLDERS.xml"), "new folders");
    }
}

// The flush of the unflushed bodies fails: nothing is decided, every temporary file is gone
// and the error names the file and the reason.
TEST_F(FileCommitTest, AFailedFlushOfTheBodiesLeavesNothing)
{
    for (const int count : {2, 40}) {
        SCOPED_TRACE(count);
        Write("FOLDERS.xml", "old folders");
        Write("BLOBs/DNT99.blb", "old body");
        FileCommit commit(dir.path());
        Write("FOLDERS.xml.a1b2C3", "new folders");
        commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
        for (int i = 0; i < count; ++i) {
            const QString temporary = QString("BLOBs/DNT%1.blb.x9Y8z7").arg(i);
            Write(temporary, "new body");
            commit.AddReplacement(Path(temporary), Path(QString("BLOBs/DNT%1.blb").arg(i)),
                                  FileCommit::Flushed::No);
        }
        commit.AddRemoval(Path("BLOBs/DNT99.blb"));
        vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray& path) {
            return step == vardomel::FileStep::Flush && path.endsWith("DNT1.blb.x9Y8z7") ? EIO : 0;
        });
        QString error;
        EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Failed);
        vardomel::SetFileFaultHook({});

        EXPECT_TRUE(error.contains("DNT1.blb.x9Y8z7") && error.contains("Input/output error"))
            << error.toStdString();
        EXPECT_EQ(Read("FOLDERS.xml"), "old folders");
        EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml"}));
        EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT99.blb"}));
        EXPECT_EQ(Read("BLOBs/DNT99.blb"), "old body");
    }
}

// ---- the journal ----

using vardomel::JournalRecord;

std::vector<JournalRecord::TableChanges> Changes(const QByteArray& folders)
{
    return {{"FOLDERS.xml", folders}};
}

// The first folder flush after a rename fails, and the next would answer success: the save is
// not reported done (a flush after a failed one proves nothing), nothing more is written, and
// a commit with a record keeps it, so that the next start finishes the commit.
TEST_F(FileCommitTest, AFolderFlushThatFailedAfterARenameIsNeverTriedAgain)
{
    enum Save
    {
        OneTable,
        TableAndBody,
        TableAndBodyJournaled
    };
    for (const Save save : {OneTable, TableAndBody, TableAndBodyJournaled}) {
        SCOPED_TRACE(save);
        Write("FOLDERS.xml", "old folders");
        Write("FOLDERS.xml.a1b2C3", "new folders");
        FileCommit commit(dir.path());
        commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
        if (save != OneTable) {
            Write("BLOBs/DNT1.blb.x9Y8z7", "new body");
            commit.AddReplacement(Path("BLOBs/DNT1.blb.x9Y8z7"), Path("BLOBs/DNT1.blb"));
        }
        bool renamed = false;
        bool failed = false;
        vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray&) {
            renamed = renamed || step == vardomel::FileStep::Rename;
            if (step != vardomel::FileStep::FolderSync || !renamed || failed)
                return 0;
            failed = true;
            return EIO;
        });
        QString error;
        const FileCommit::Result result = save == TableAndBodyJournaled
                                              ? commit.CommitToJournal(Changes("journaled"), &error)
                                              : commit.Commit(&error);
        vardomel::SetFileFaultHook({});
        EXPECT_EQ(result, FileCommit::Result::Unfinished);
        EXPECT_TRUE(error.contains("Input/output error")) << error.toStdString();
        if (save == OneTable) {
            EXPECT_TRUE(error.contains("not yet on the disk")) << error.toStdString();
        }
        EXPECT_EQ(QFile::exists(Path("commit.rec")), save == TableAndBody);

        // Nothing more is written: the next save is refused.
        EXPECT_TRUE(vardomel::WriteRefusal::IsRefused());
        Write("TEAMS.xml.a1b2C3", "new teams");
        commit.AddReplacement(Path("TEAMS.xml.a1b2C3"), Path("TEAMS.xml"));
        EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Failed);
        EXPECT_FALSE(QFile::exists(Path("TEAMS.xml")));

        vardomel::WriteRefusal::ResetForTests(); // as a restart does
        std::vector<JournalRecord> records;
        ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error, &records))
            << error.toStdString();
        EXPECT_EQ(Read("FOLDERS.xml"), "new folders");
        EXPECT_EQ(Read("BLOBs/DNT1.blb"), save == OneTable ? "<missing>" : "new body");
        EXPECT_FALSE(QFile::exists(Path("commit.rec")));
        EXPECT_EQ(records.size(), save == TableAndBodyJournaled ? 1u : 0u);
        QFile::remove(Path("BLOBs/DNT1.blb"));
        QFile::remove(Path("commit.jrn"));
    }
}

// Closes every descriptor of this process open on file.
void CloseDescriptorsOf(const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    for (const QFileInfo& link :
         QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System)) {
        if (link.symLinkTarget() == target)
            ::close(link.fileName().toInt());
    }
}

// A journal record written and flushed is decided: a close of the journal that fails after
// it does not report as failed a save that a restart would carry out.
TEST_F(FileCommitTest, AJournalRecordWrittenAndFlushedIsDoneThoughItsCloseFails)
{
    FileCommit commit(dir.path());
    QString error;
    ASSERT_EQ(commit.CommitToJournal(Changes("first"), &error), FileCommit::Result::Done);
    const QString journal = FileCommit::JournalPath(dir.path());
    // The layer's descriptor is closed under its feet once the record is flushed: its own
    // close then fails.
    vardomel::SetFileCallObserver(
        [&](vardomel::FileCall call, const QByteArray& path, const QByteArray&) {
            if (call == vardomel::FileCall::FlushData && path == QFile::encodeName(journal))
                CloseDescriptorsOf(journal);
        });
    const FileCommit::Result result = commit.CommitToJournal(Changes("second"), &error);
    vardomel::SetFileCallObserver({});
    EXPECT_EQ(result, FileCommit::Result::Done) << error.toStdString();
    std::vector<JournalRecord> records;
    ASSERT_TRUE(FileCommit::ReadJournal(dir.path(), &records, &error)) << error.toStdString();
    EXPECT_EQ(records.size(), 2u);
}

// A journal commit leaves the table files alone: the changes stay in the journal, in order,
// while the bodies are put in place and removed as in any commit.
TEST_F(FileCommitTest, AJournalCommitAppendsARecordAndPutsTheBodiesInPlace)
{
    Write("FOLDERS.xml", "old folders");
    Write("BLOBs/DNT1.blb.x9Y8z7", "new body");
    Write("BLOBs/DNT2.blb", "deleted body");
    FileCommit commit(dir.path());
    commit.AddReplacement(Path("BLOBs/DNT1.blb.x9Y8z7"), Path("BLOBs/DNT1.blb"),
                          FileCommit::Flushed::No);
    commit.AddRemoval(Path("BLOBs/DNT2.blb"));
    QString error;
    ASSERT_EQ(commit.CommitToJournal(Changes("first"), &error), FileCommit::Result::Done)
        << error.toStdString();
    ASSERT_EQ(commit.CommitToJournal(Changes("second"), &error), FileCommit::Result::Done);

    EXPECT_EQ(Read("FOLDERS.xml"), "old folders");
    EXPECT_EQ(Read("BLOBs/DNT1.blb"), "new body");
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml", "commit.jrn"}));
    EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb"}));
    EXPECT_EQ(commit.JournalSize(), QFileInfo(Path("commit.jrn")).size());

    std::vector<JournalRecord> records;
    ASSERT_TRUE(FileCommit::ReadJournal(dir.path(), &records, &error)) << error.toStdString();
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].tables.size(), 1u);
    EXPECT_EQ(records[0].tables[0].table, "FOLDERS.xml");
    EXPECT_EQ(records[0].tables[0].changes, "first");
    EXPECT_EQ(records[0].targets, QStringList{"BLOBs/DNT1.blb"});
    EXPECT_EQ(records[0].removals, QStringList{"BLOBs/DNT2.blb"});
    EXPECT_EQ(records[1].tables[0].changes, "second");
}

// A failed append is cut off again: the journal keeps only whole records, and the next
// commit appends after them.
TEST_F(FileCommitTest, AFailedJournalAppendLeavesTheJournalAsItWas)
{
    FileCommit commit(dir.path());
    QString error;
    ASSERT_EQ(commit.CommitToJournal(Changes("first"), &error), FileCommit::Result::Done);
    const QByteArray before = Read("commit.jrn");
    for (const auto failing : {vardomel::FileStep::Write, vardomel::FileStep::Flush}) {
        Write("BLOBs/DNT1.blb.x9Y8z7", "new body");
        commit.AddReplacement(Path("BLOBs/DNT1.blb.x9Y8z7"), Path("BLOBs/DNT1.blb"));
        // Once: the cut of the failed append is flushed.
        vardomel::SetFileFaultHook(
            [failing, failed = false](vardomel::FileStep step, const QByteArray& path) mutable {
                if (failed || step != failing || !path.endsWith("commit.jrn"))
                    return 0;
                failed = true;
                return ENOSPC;
            });
        EXPECT_EQ(commit.CommitToJournal(Changes("lost"), &error), FileCommit::Result::Failed);
        vardomel::SetFileFaultHook({});
        EXPECT_TRUE(error.contains("commit.jrn")) << error.toStdString();
        EXPECT_EQ(Read("commit.jrn"), before);
        EXPECT_EQ(Entries("BLOBs"), QStringList{});
        EXPECT_TRUE(commit.JournalAppendable());
    }
    ASSERT_EQ(commit.CommitToJournal(Changes("third"), &error), FileCommit::Result::Done);
    std::vector<JournalRecord> records;
    ASSERT_TRUE(FileCommit::ReadJournal(dir.path(), &records, &error));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].tables[0].changes, "third");
}

// A first append that fails takes the journal it made away again: the next append makes it
// anew, and its name must reach the disk before the record counts.
TEST_F(FileCommitTest, AJournalLeftEmptyHasItsFolderFlushedWithItsFirstRecord)
{
    FileCommit commit(dir.path());
    QString error;
    vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray&) {
        return step == vardomel::FileStep::FolderSync ? EIO : 0;
    });
    EXPECT_EQ(commit.CommitToJournal(Changes("lost"), &error), FileCommit::Result::Failed);
    vardomel::SetFileFaultHook({});
    ASSERT_EQ(Read("commit.jrn"), "<missing>");

    QList<vardomel::FileCall> calls;
    vardomel::SetFileCallObserver(
        [&](vardomel::FileCall call, const QByteArray& path, const QByteArray&) {
            if (call == vardomel::FileCall::FlushData ||
                (call == vardomel::FileCall::FlushFolder && path == QFile::encodeName(dir.path())))
                calls << call;
        });
    const FileCommit::Result result = commit.CommitToJournal(Changes("first"), &error);
    vardomel::SetFileCallObserver({});
    ASSERT_EQ(result, FileCommit::Result::Done) << error.toStdString();
    EXPECT_EQ(calls, (QList<vardomel::FileCall>{vardomel::FileCall::FlushData,
                                                vardomel::FileCall::FlushFolder}));
}

// What the last program and the start itself left unflushed must reach the disk before
// anything new is decided: a start that cannot flush its folders stops, naming the folder.
TEST_F(FileCommitTest, AStartThatCannotFlushItsFoldersStops)
{
    vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray&) {
        return step == vardomel::FileStep::FolderSync ? EIO : 0;
    });
    QString error;
    EXPECT_FALSE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error));
    vardomel::SetFileFaultHook({});
    EXPECT_TRUE(error.startsWith("Cannot flush the folder \"" + dir.path())) << error.toStdString();
    EXPECT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
}

// A crash while the last record was appended: the start cuts it off, since it was never
// decided, and keeps the records before it. A crash after it was decided: the start finishes
// its renames and removals.
TEST_F(FileCommitTest, AStartCutsOffATornJournalRecordAndFinishesTheLastOne)
{
    Write("BLOBs/DNT1.blb.x9Y8z7", "new body");
    Write("BLOBs/DNT2.blb", "deleted body");
    JournalRecord decided;
    decided.tables = Changes("decided");
    decided.temporaries << "BLOBs/DNT1.blb.x9Y8z7";
    decided.targets << "BLOBs/DNT1.blb";
    decided.removals << "BLOBs/DNT2.blb";
    const QByteArray whole = vardomel::JournalHeader() + vardomel::EncodeJournalRecord(decided);
    const QByteArray torn =
        vardomel::EncodeJournalRecord(JournalRecord{Changes("torn"), {}, {}, {}});
    QStringList kept;
    for (const qsizetype cut : {qsizetype(5), torn.size() - 1}) {
        SCOPED_TRACE(cut);
        Write("commit.jrn", whole + torn.left(cut));
        QString error;
        ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
        EXPECT_EQ(Read("commit.jrn"), whole);
        EXPECT_EQ(Read("BLOBs/DNT1.blb"), "new body");
        EXPECT_EQ(Entries("BLOBs"), QStringList{"DNT1.blb"});
        // What was cut off is kept beside the journal, never over what an earlier start kept.
        const QStringList keptNow = KeptTornTails();
        ASSERT_EQ(keptNow.size(), kept.size() + 1);
        for (const QString& name : kept)
            EXPECT_TRUE(keptNow.contains(name));
        for (const QString& name : keptNow) {
            if (!kept.contains(name)) {
                EXPECT_EQ(Read(name), torn.left(cut));
            }
        }
        kept = keptNow;
    }
    // A journal cut within its header holds nothing.
    Write("commit.jrn", vardomel::JournalHeader().left(4));
    QString error;
    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("commit.jrn")));
}

// Damage before the last record, or a record naming a way out of the folder, is not a
// crash's doing: the start stops with an error that names the journal.
TEST_F(FileCommitTest, ADamagedJournalStopsTheStart)
{
    const QByteArray first =
        vardomel::EncodeJournalRecord(JournalRecord{Changes("one"), {}, {}, {}});
    const QByteArray second =
        vardomel::EncodeJournalRecord(JournalRecord{Changes("two"), {}, {}, {}});
    QByteArray damaged = vardomel::JournalHeader() + first + second;
    damaged[vardomel::JournalHeader().size() + first.size() - 1] ^= 0x20;
    JournalRecord escaping;
    escaping.removals << "../outside.txt";
    const QList<QByteArray> journals = {damaged, "not a journal at all",
                                        vardomel::JournalHeader() +
                                            vardomel::EncodeJournalRecord(escaping)};
    for (const QByteArray& journal : journals) {
        Write("commit.jrn", journal);
        QString error;
        EXPECT_FALSE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error));
        EXPECT_TRUE(error.contains("commit.jrn")) << error.toStdString();
        EXPECT_EQ(Read("commit.jrn"), journal);
    }
}

// Three records, as three commits append them, and where each begins.
struct ThreeRecords
{
    ThreeRecords()
    {
        bytes = vardomel::JournalHeader();
        for (const char* changes : {"first change", "second change", "third change"}) {
            JournalRecord record{Changes(changes), {}, {}, {}};
            record.removals << QString("BLOBs/DNT%1.blb").arg(starts.size() + 1);
            starts.push_back(bytes.size());
            bytes += vardomel::EncodeJournalRecord(record);
        }
        starts.push_back(bytes.size()); // where a fourth would begin
    }
    void SetLength(int record, quint32 length)
    {
        for (int i = 0; i < 4; ++i)
            bytes[starts[record] + 4 + i] = char((length >> (8 * i)) & 0xFF);
    }
    quint32 Length(int record) const
    {
        const qsizetype end = record + 1 < 3 ? starts[record + 1] : bytes.size();
        return quint32(end - starts[record] - 12);
    }

    QByteArray bytes;
    std::vector<qsizetype> starts;
};

// A record cut short counts as such only while it is the last thing in the journal (its end
// possibly zeros, as a file system extended before its blocks were written leaves it): then the
// start cuts it off and keeps its bytes beside the journal. Any other damage stops the start,
// naming the journal and the byte, and leaves the journal as it is.
TEST_F(FileCommitTest, OnlyARecordCutShortAtTheEndIsCutOff)
{
    enum Outcome
    {
        Refused,
        LastCutOff
    };
    struct Case
    {
        const char* what;
        std::function<void(ThreeRecords&)> damage;
        Outcome outcome;
        int record; // the record refused or cut off
    };
    const auto longer = [](int record, quint32 length) {
        return [=](ThreeRecords& j) { j.SetLength(record, length); };
    };
    const auto pastTheEnd = [](int record) {
        return [=](ThreeRecords& j) {
            j.SetLength(record, quint32(j.bytes.size() - j.starts[record] - 12 + 1));
        };
    };
    const auto badChecksum = [](int record) {
        return [=](ThreeRecords& j) { j.bytes[j.starts[record] + 12 + 2] ^= 0x01; };
    };
    const auto cutLast = [](qsizetype keep) {
        return [=](ThreeRecords& j) { j.bytes.truncate(j.starts[2] + keep); };
    };
    // The last record's bytes from `keep` on, and `more` after them, left as zeros.
    const auto zeroFilledLast = [](qsizetype keep, qsizetype more) {
        return [=](ThreeRecords& j) {
            j.bytes = j.bytes.left(j.starts[2] + keep) +
                      QByteArray(j.bytes.size() - j.starts[2] - keep + more, '\0');
        };
    };
    const auto append = [](const QByteArray& bytes) {
        return [=](ThreeRecords& j) { j.bytes += bytes; };
    };
    const auto zeroHoleInSecond = [](qsizetype more) {
        return [=](ThreeRecords& j) {
            j.bytes.replace(j.starts[1], j.starts[2] - j.starts[1],
                            QByteArray(j.starts[2] - j.starts[1], '\0'));
            j.bytes += QByteArray(more, '\0');
        };
    };
    // The last record's own bytes end in zeros, as an integer cell below 2^24 does, and one bit
    // of the second's length is flipped.
    const auto flippedLengthBeforeZeros = [](int bit) {
        return [=](ThreeRecords& j) {
            j.bytes.truncate(j.starts[2]);
            j.bytes += vardomel::EncodeJournalRecord(
                JournalRecord{Changes(QByteArray("cell\x07\0\0\0", 8)), {}, {}, {}});
            j.bytes[j.starts[1] + 4 + bit / 8] ^= char(1 << (bit % 8));
        };
    };
    // The last record cut short after a mark of length 0 among its own bytes (its checksum,
    // that of nothing, zero too), the rest of it left as zeros, then `more` zeros.
    const auto tornAfterEmptyMark = [](qsizetype more) {
        return [=](ThreeRecords& j) {
            const QByteArray inner = QByteArray("REC1") + QByteArray(8, '\0') + "more";
            const QByteArray last = vardomel::EncodeJournalRecord(
                JournalRecord{Changes("cell " + inner + " and the rest"), {}, {}, {}});
            const qsizetype written = last.indexOf(inner) + inner.size();
            j.bytes.truncate(j.starts[2]);
            j.bytes += last.left(written) + QByteArray(last.size() - written + more, '\0');
        };
    };
    const Case cases[] = {
        {"a bit of the second's length flipped, the last ending in zeros",
         flippedLengthBeforeZeros(16), Refused, 1},
        {"a low bit of the second's length flipped, the last ending in zeros",
         flippedLengthBeforeZeros(8), Refused, 1},
        {"cut after a mark of length 0", tornAfterEmptyMark(0), LastCutOff, 2},
        {"cut after a mark of length 0, then a zero", tornAfterEmptyMark(1), LastCutOff, 2},
        {"cut after a mark of length 0, then 7 zeros", tornAfterEmptyMark(7), LastCutOff, 2},
        {"cut after a mark of length 0, then 512 zeros", tornAfterEmptyMark(512), LastCutOff, 2},
        {"length of the first far past the end", longer(0, 100000000), Refused, 0},
        {"length of the second far past the end", longer(1, 100000000), Refused, 1},
        {"length of the first just past the end", pastTheEnd(0), Refused, 0},
        {"length of the second just past the end", pastTheEnd(1), Refused, 1},
        {"length of the last just past the end, its bytes whole", pastTheEnd(2), Refused, 2},
        {"length of the last past its bytes, whole before the zeros after them",
         [](ThreeRecords& j) {
             j.SetLength(2, j.Length(2) + 20);
             j.bytes += QByteArray(8, '\0');
         },
         Refused, 2},
        {"length of the last beyond any record", longer(2, 0xFFFFFFF0u), Refused, 2},
        {"checksum of the first", badChecksum(0), Refused, 0},
        {"checksum of the second", badChecksum(1), Refused, 1},
        {"checksum of the last", badChecksum(2), LastCutOff, 2},
        {"last cut in its mark", cutLast(2), LastCutOff, 2},
        {"last cut in its head", cutLast(9), LastCutOff, 2},
        {"last cut in its payload", cutLast(20), LastCutOff, 2},
        {"zeros after the last record", append(QByteArray(300, '\0')), LastCutOff, 3},
        {"the last record zero-filled", zeroFilledLast(0, 0), LastCutOff, 2},
        {"the last record zero-filled, and zeros after it", zeroFilledLast(0, 4000), LastCutOff, 2},
        {"a mark cut short, then zeros", zeroFilledLast(3, 50), LastCutOff, 2},
        {"a mark and length, then zeros", zeroFilledLast(8, 0), LastCutOff, 2},
        {"a head, then zeros past its length", zeroFilledLast(12, 4000), LastCutOff, 2},
        {"random bytes after the last record", append("\x13\x37 not a record"), Refused, 3},
        {"random bytes, then zeros", append(QByteArray("\x13\x37") + QByteArray(64, '\0')), Refused,
         3},
        {"a hole of zeros in the middle", zeroHoleInSecond(0), Refused, 1},
        {"a hole of zeros in the middle, zeros at the end", zeroHoleInSecond(64), Refused, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (const QString& name : KeptTornTails())
            QFile::remove(Path(name));
        ThreeRecords journal;
        const QByteArray whole = journal.bytes;
        test.damage(journal);
        Write("commit.jrn", journal.bytes);
        QString error;
        std::vector<JournalRecord> records;
        QStringList keptAside;
        const bool started =
            FileCommit::Recover(dir.path(), {"BLOBs"}, &error, &records, &keptAside);
        if (test.outcome == Refused) {
            EXPECT_FALSE(started);
            EXPECT_TRUE(error.contains(Path("commit.jrn"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QString("at byte %1").arg(journal.starts[test.record])))
                << error.toStdString();
            EXPECT_EQ(Read("commit.jrn"), journal.bytes);
            EXPECT_EQ(KeptTornTails(), QStringList{});
        } else {
            ASSERT_TRUE(started) << error.toStdString();
            EXPECT_EQ(records.size(), size_t(test.record));
            EXPECT_EQ(Read("commit.jrn"), whole.left(journal.starts[test.record]));
            const QStringList kept = KeptTornTails();
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(Read(kept[0]), journal.bytes.mid(journal.starts[test.record]));
            EXPECT_EQ(keptAside, QStringList{Path(kept[0])});
        }
    }
}

// Three saves, the second record's length damaged: the start refuses, and the saves after the
// damage stay in the journal.
TEST_F(FileCommitTest, ADamagedLengthBeforeAWholeRecordStopsTheStart)
{
    ThreeRecords journal;
    journal.SetLength(1, 100000000);
    Write("commit.jrn", journal.bytes);
    QString error;
    EXPECT_FALSE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error));
    EXPECT_EQ(error, QString("The journal of saves \"%1\" cannot be read: the record at byte %2 is "
                             "damaged: its length runs past the end of the file")
                         .arg(Path("commit.jrn"))
                         .arg(journal.starts[1]));
    EXPECT_EQ(Read("commit.jrn"), journal.bytes);
}

// A record cut short is cut off only once its bytes are kept: when they cannot be, the start
// stops and the journal stays as it is.
TEST_F(FileCommitTest, ARecordCutShortThatCannotBeKeptStopsTheStart)
{
    ThreeRecords journal;
    journal.bytes.chop(3);
    Write("commit.jrn", journal.bytes);
    for (const auto failing : {vardomel::FileStep::Write, vardomel::FileStep::Flush}) {
        vardomel::SetFileFaultHook([failing](vardomel::FileStep step, const QByteArray& path) {
            return step == failing && path.contains("commit.jrn.torn-") ? ENOSPC : 0;
        });
        QString error;
        EXPECT_FALSE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error));
        vardomel::SetFileFaultHook({});
        EXPECT_TRUE(error.contains(Path("commit.jrn"))) << error.toStdString();
        EXPECT_TRUE(error.contains("No space left")) << error.toStdString();
        EXPECT_EQ(Read("commit.jrn"), journal.bytes);
        EXPECT_EQ(KeptTornTails(), QStringList{});
    }
}

// A commit given relative paths writes names its own start reads back, whether a record or the
// journal decides it: a stop right after the decision leaves an archive that opens.
TEST_F(FileCommitTest, ACommitInARelativeFolderIsFinishedByTheNextStart)
{
    struct WorkingFolder
    {
        const QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } working;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString folder = "relh/DBfiles";
    ASSERT_TRUE(QDir().mkpath(folder + "/BLOBs"));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    for (const bool journaled : {false, true}) {
        SCOPED_TRACE(journaled);
        ASSERT_TRUE(write(folder + "/FOLDERS.xml.a1b2C3", "new folders"));
        ASSERT_TRUE(write(folder + "/BLOBs/DNT1.blb.x9Y8z7", "new body"));
        FileCommit commit(folder);
        commit.AddReplacement(folder + "/FOLDERS.xml.a1b2C3", folder + "/FOLDERS.xml");
        commit.AddReplacement(folder + "/BLOBs/DNT1.blb.x9Y8z7", folder + "/BLOBs/DNT1.blb");
        vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray&) {
            return step == vardomel::FileStep::Rename ? EIO : 0;
        });
        QString error;
        const auto result = journaled ? commit.CommitToJournal(Changes("journaled"), &error)
                                      : commit.Commit(&error);
        vardomel::SetFileFaultHook({});
        EXPECT_EQ(result, FileCommit::Result::Unfinished) << error.toStdString();

        std::vector<JournalRecord> records;
        EXPECT_TRUE(FileCommit::Recover(folder, {"BLOBs"}, &error, &records))
            << error.toStdString();
        EXPECT_EQ(Read("relh/DBfiles/FOLDERS.xml"), "new folders");
        EXPECT_EQ(Read("relh/DBfiles/BLOBs/DNT1.blb"), "new body");
        EXPECT_EQ(QDir(folder + "/BLOBs").entryList(QDir::Files), QStringList{"DNT1.blb"});
        EXPECT_EQ(records.size(), journaled ? 1u : 0u);
        QFile::remove(folder + "/FOLDERS.xml");
        QFile::remove(folder + "/BLOBs/DNT1.blb");
    }
}

// A commit that writes the table files and removes the journal is decided by its record:
// the journal's last record is not carried out again (its removal could delete a body a
// later commit wrote under the same name).
TEST_F(FileCommitTest, ARecordThatRemovesTheJournalComesAfterItsRecords)
{
    JournalRecord earlier;
    earlier.removals << "BLOBs/DNT2.blb";
    Write("commit.jrn", vardomel::JournalHeader() + vardomel::EncodeJournalRecord(earlier));
    Write("BLOBs/DNT2.blb", "a body written since");
    Write("FOLDERS.xml.a1b2C3", "whole folders");
    Write("commit.rec", "vardomel commit 1\nreplace\tFOLDERS.xml.a1b2C3\tFOLDERS.xml\n"
                        "remove\tcommit.jrn\nend\n");
    QString error;
    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
    EXPECT_EQ(Read("BLOBs/DNT2.blb"), "a body written since");
    EXPECT_EQ(Read("FOLDERS.xml"), "whole folders");
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml"}));
}

// A first append cut short on a file system that extends the file first: a journal of zeros
// held no decided save. The start removes it and keeps the zeros beside it.
TEST_F(FileCommitTest, AJournalOfZerosOpensAsEmpty)
{
    for (const qsizetype size : {qsizetype(5), qsizetype(4096)}) {
        SCOPED_TRACE(size);
        Write("commit.jrn", QByteArray(size, '\0'));
        QString error;
        std::vector<JournalRecord> records;
        ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error, &records))
            << error.toStdString();
        EXPECT_TRUE(records.empty());
        EXPECT_FALSE(QFile::exists(Path("commit.jrn")));
    }
}

// A whole record may reach the disk although a flush after it failed: the failed save is
// withdrawn, its withdrawal flushed, before the failure is reported.
TEST_F(FileCommitTest, ARecordOfAFailedSaveIsRemovedOnTheDiskBeforeTheFailureIsReported)
{
    Write("FOLDERS.xml", "old folders");
    FileCommit commit(dir.path());
    StageTwoTables(commit);
    // The flush of the folder after the record fails once.
    bool recordWritten = false;
    vardomel::SetFileCallObserver(
        [&](vardomel::FileCall call, const QByteArray& path, const QByteArray&) {
            if (call == vardomel::FileCall::FlushData && path.endsWith("commit.rec"))
                recordWritten = true;
        });
    QList<vardomel::FileStep> steps;
    vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray&) {
        if (!recordWritten)
            return 0;
        steps << step;
        return steps.size() == 1 && step == vardomel::FileStep::FolderSync ? EIO : 0;
    });
    QString error;
    EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Failed);
    vardomel::SetFileCallObserver({});
    vardomel::SetFileFaultHook({});
    EXPECT_TRUE(error.contains("commit.rec")) << error.toStdString();
    EXPECT_EQ(steps, QList<vardomel::FileStep>(
                         {vardomel::FileStep::FolderSync, vardomel::FileStep::FolderSync}));
    EXPECT_EQ(Read("FOLDERS.xml"), "old folders");
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml"}));
    EXPECT_FALSE(vardomel::WriteRefusal::IsRefused());
}

// When a failed save's record or journal record cannot be withdrawn for sure, nothing more
// is saved until the program is restarted: every kind of commit refuses, naming why.
TEST_F(FileCommitTest, AFailedSaveThatCannotBeWithdrawnRefusesEveryLaterSave)
{
    struct Case
    {
        const char* what;
        bool toJournal;
        vardomel::FileStep failing;
        const char* named;
    };
    const Case cases[] = {
        {"the folder of the record cannot be flushed", false, vardomel::FileStep::FolderSync,
         "commit.rec"},
        {"the journal cannot be flushed", true, vardomel::FileStep::Flush, "commit.jrn"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        vardomel::WriteRefusal::ResetForTests();
        for (const QString& name : Entries())
            QFile::remove(Path(name));
        FileCommit commit(dir.path());
        QString error;
        if (test.toJournal) { // a journal with one record, then a failed append
            ASSERT_EQ(commit.CommitToJournal(Changes("first"), &error), FileCommit::Result::Done);
        }
        const QByteArray journal = Read("commit.jrn");
        StageTwoTables(commit);
        // The step fails from the moment the record is written whole on.
        bool recordWritten = false;
        vardomel::SetFileCallObserver(
            [&](vardomel::FileCall call, const QByteArray& path, const QByteArray&) {
                if (call == vardomel::FileCall::Write && path.endsWith(test.named))
                    recordWritten = true;
            });
        vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray&) {
            return step == test.failing && recordWritten ? EIO : 0;
        });
        const auto result = test.toJournal ? commit.CommitToJournal(Changes("lost"), &error)
                                           : commit.Commit(&error);
        vardomel::SetFileCallObserver({});
        vardomel::SetFileFaultHook({});
        EXPECT_EQ(result, FileCommit::Result::Failed);
        ASSERT_TRUE(vardomel::WriteRefusal::IsRefused());
        EXPECT_TRUE(vardomel::WriteRefusal::Message().contains(test.named))
            << vardomel::WriteRefusal::Message().toStdString();
        EXPECT_EQ(Read("commit.jrn"), journal);

        // Refused from now on, whatever is saved and however.
        Write("FOLDERS.xml.b1b2C3", "later folders");
        commit.AddReplacement(Path("FOLDERS.xml.b1b2C3"), Path("FOLDERS.xml"));
        error.clear();
        EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Failed);
        EXPECT_EQ(error, vardomel::WriteRefusal::Message());
        EXPECT_FALSE(QFile::exists(Path("FOLDERS.xml.b1b2C3")));
        error.clear();
        EXPECT_EQ(commit.CommitToJournal(Changes("later"), &error), FileCommit::Result::Failed);
        EXPECT_EQ(error, vardomel::WriteRefusal::Message());
        EXPECT_EQ(Read("commit.jrn"), journal);
        vardomel::Table table;
        error.clear();
        EXPECT_FALSE(table.SaveToFile(Path("TEAMS.xml"), &error));
        EXPECT_EQ(error, vardomel::WriteRefusal::Message());
        EXPECT_FALSE(QFile::exists(Path("FOLDERS.xml")));
        EXPECT_FALSE(QFile::exists(Path("TEAMS.xml")));
    }
}

// ---- new files made in place ----

using Declaration = FileCommit::Declaration;

// Two bodies on the disk, and the copies a paste makes of them at their final names, as second
// names of the same files.
class NewFilesTest : public FileCommitTest
{
protected:
    void SetUp() override
    {
        FileCommitTest::SetUp();
        Write("FOLDERS.xml", "old folders");
        Write("BLOBs/DNT1.blb", "body one");
        Write("BLOBs/DNT2.blb", "body two");
    }

    // Makes `to` a second name of the file `from` of the same folder.
    void LinkInPlace(const QString& from, const QString& to) const
    {
        ASSERT_EQ(QFileInfo(from).path(), QFileInfo(to).path());
        const vardomel::FolderHandle folder(Path(QFileInfo(from).path()));
        ASSERT_TRUE(folder.Link(QFileInfo(from).fileName(), QFileInfo(to).fileName()))
            << to.toStdString() << ": " << std::strerror(errno);
    }

    // Declares the copies of both bodies and makes them.
    void DeclareAndMakeCopies(FileCommit& commit) const
    {
        QString error;
        ASSERT_EQ(
            commit.DeclareNewFiles({Path("BLOBs/DNT11.blb"), Path("BLOBs/DNT12.blb")}, &error),
            Declaration::Declared)
            << error.toStdString();
        LinkInPlace("BLOBs/DNT1.blb", "BLOBs/DNT11.blb");
        LinkInPlace("BLOBs/DNT2.blb", "BLOBs/DNT12.blb");
    }

    // The declarations in the folder, by name.
    QStringList Declarations() const
    {
        QStringList names;
        for (const QString& name : Entries()) {
            if (FileCommit::IsDeclarationName(name))
                names << name;
        }
        return names;
    }

    // The name of the one declaration in the folder; empty when there is not exactly one.
    QString TheDeclaration() const
    {
        const QStringList names = Declarations();
        EXPECT_EQ(names.size(), 1) << names.join(' ').toStdString();
        return names.size() == 1 ? names.front() : QString();
    }

    // The names a declaration on the disk holds (by default the one in the folder);
    // "<not one record>" when it holds other.
    QStringList DeclaredNames(const QString& declaration = {}) const
    {
        const QByteArray bytes = Read(declaration.isEmpty() ? TheDeclaration() : declaration);
        std::vector<JournalRecord> records;
        qint64 wholeSize = 0;
        if (vardomel::DecodeJournal(std::string_view(bytes.constData(), size_t(bytes.size())),
                                    &records, &wholeSize,
                                    nullptr) != vardomel::JournalState::Whole ||
            records.size() != 1)
            return {"<not one record>"};
        return records[0].removals;
    }

    // The same layout as a start leaves it after a save that is not decided.
    void ExpectAsBefore() const
    {
        EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml"}));
        EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb", "DNT2.blb"}));
        EXPECT_EQ(Read("FOLDERS.xml"), "old folders");
        EXPECT_EQ(Read("BLOBs/DNT1.blb"), "body one");
        EXPECT_EQ(Read("BLOBs/DNT2.blb"), "body two");
    }
};

// The copies stay under their names once the commit is decided, whether by a record or by the
// journal; nothing renames them, and their declaration goes with the commit.
TEST_F(NewFilesTest, NewFilesMadeInPlaceStayOnceTheCommitIsDecided)
{
    for (const bool toJournal : {false, true}) {
        SCOPED_TRACE(toJournal ? "journal" : "record");
        for (const QString& name : Entries())
            QFile::remove(Path(name));
        for (const char* name : {"BLOBs/DNT11.blb", "BLOBs/DNT12.blb"})
            QFile::remove(Path(name));
        Write("FOLDERS.xml", "old folders");
        FileCommit commit(dir.path());
        ASSERT_NO_FATAL_FAILURE(DeclareAndMakeCopies(commit));
        const QString declaration = TheDeclaration();
        EXPECT_EQ(DeclaredNames(declaration), (QStringList{"BLOBs/DNT11.blb", "BLOBs/DNT12.blb"}));
        Write("BLOBs/DNT3.blb.x9Y8z7", "new body");
        commit.AddReplacement(Path("BLOBs/DNT3.blb.x9Y8z7"), Path("BLOBs/DNT3.blb"));
        if (!toJournal) {
            Write("FOLDERS.xml.a1b2C3", "new folders");
            commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
        }
        QByteArray record;
        vardomel::SetFileCallObserver(
            [&](vardomel::FileCall call, const QByteArray& path, const QByteArray&) {
                if (call == vardomel::FileCall::FlushData && path.endsWith("commit.rec"))
                    record = Read("commit.rec");
            });
        QString error;
        const auto result =
            toJournal ? commit.CommitToJournal(Changes("pasted"), &error) : commit.Commit(&error);
        vardomel::SetFileCallObserver({});
        ASSERT_EQ(result, FileCommit::Result::Done) << error.toStdString();

        EXPECT_EQ(Read("BLOBs/DNT11.blb"), "body one");
        EXPECT_EQ(Read("BLOBs/DNT12.blb"), "body two");
        EXPECT_EQ(Read("BLOBs/DNT3.blb"), "new body");
        EXPECT_EQ(Entries("BLOBs"),
                  (QStringList{"DNT1.blb", "DNT11.blb", "DNT12.blb", "DNT2.blb", "DNT3.blb"}));
        if (toJournal) {
            EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml", "commit.jrn"}));
            std::vector<JournalRecord> records;
            ASSERT_TRUE(FileCommit::ReadJournal(dir.path(), &records, &error))
                << error.toStdString();
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].targets, QStringList{"BLOBs/DNT3.blb"});
            EXPECT_EQ(records[0].removals, QStringList{declaration});
        } else {
            EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml"}));
            EXPECT_EQ(Read("FOLDERS.xml"), "new folders");
            EXPECT_TRUE(record.contains("replace\tBLOBs/DNT3.blb.x9Y8z7\tBLOBs/DNT3.blb\n"))
                << record.toStdString();
            EXPECT_TRUE(record.contains(("remove\t" + declaration + "\n").toUtf8()))
                << record.toStdString();
            EXPECT_FALSE(record.contains("DNT11") || record.contains("DNT12"))
                << record.toStdString();
        }

        // A start after it leaves them too, and another declaration can follow.
        ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
        EXPECT_EQ(Read("BLOBs/DNT11.blb"), "body one");
        EXPECT_EQ(Read("BLOBs/DNT12.blb"), "body two");
        FileCommit next(dir.path());
        EXPECT_EQ(next.DeclareNewFiles({Path("BLOBs/DNT13.blb")}, &error), Declaration::Declared)
            << error.toStdString();
    }
}

// A commit given up before its decision takes its new files away, then their declaration; the
// bodies they are second names of, and every other file, stay as they were.
TEST_F(NewFilesTest, NewFilesOfACommitThatIsNotDecidedAreRemoved)
{
    using vardomel::FileStep;
    struct Case
    {
        const char* what;
        std::function<void(FileCommit&)> giveUp;
    };
    const auto failing = [](FileStep failingStep, const char* file, bool toJournal) {
        return [=](FileCommit& commit) {
            vardomel::SetFileFaultHook(
                [=, failed = false](FileStep step, const QByteArray& path) mutable {
                    if (failed || step != failingStep || !path.endsWith(file))
                        return 0;
                    failed = true;
                    return EIO;
                });
            QString error;
            EXPECT_EQ(toJournal ? commit.CommitToJournal(Changes("lost"), &error)
                                : commit.Commit(&error),
                      FileCommit::Result::Failed);
            vardomel::SetFileFaultHook({});
            EXPECT_TRUE(error.contains(file)) << error.toStdString();
        };
    };
    const Case cases[] = {
        {"discarded", [](FileCommit& commit) { commit.Discard(); }},
        {"the record cannot be written", failing(FileStep::Write, "commit.rec", false)},
        {"the record cannot be flushed", failing(FileStep::Flush, "commit.rec", false)},
        {"the journal cannot be appended to", failing(FileStep::Write, "commit.jrn", true)},
        {"the journal cannot be flushed", failing(FileStep::Flush, "commit.jrn", true)},
        {"the folder of the new files cannot be flushed",
         failing(FileStep::FolderSync, "BLOBs", false)},
        {"writes are refused",
         [](FileCommit& commit) {
             vardomel::WriteRefusal::Refuse("a test refuses writes");
             QString error;
             EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Failed);
             EXPECT_EQ(error, vardomel::WriteRefusal::Message());
             vardomel::WriteRefusal::ResetForTests();
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        {
            FileCommit commit(dir.path());
            ASSERT_NO_FATAL_FAILURE(DeclareAndMakeCopies(commit));
            Write("FOLDERS.xml.a1b2C3", "new folders");
            commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
            test.giveUp(commit);
            ExpectAsBefore();
            EXPECT_FALSE(vardomel::WriteRefusal::IsRefused());
        }
        ExpectAsBefore();
        // Nothing of it is pending: the next commit declares anew.
        FileCommit next(dir.path());
        QString error;
        EXPECT_EQ(next.DeclareNewFiles({Path("BLOBs/DNT11.blb")}, &error), Declaration::Declared)
            << error.toStdString();
        next.Discard();
        ExpectAsBefore();
    }
}

// The removals of the new files cannot be made sure on the disk: their declaration stays for
// the next start, which removes them for sure, and nothing more is written until then.
TEST_F(NewFilesTest, ADiscardThatCannotFlushTheRemovalsKeepsTheDeclarationForTheStart)
{
    FileCommit commit(dir.path());
    ASSERT_NO_FATAL_FAILURE(DeclareAndMakeCopies(commit));
    vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray& path) {
        return step == vardomel::FileStep::FolderSync && path.endsWith("BLOBs") ? EIO : 0;
    });
    commit.Discard();
    vardomel::SetFileFaultHook({});
    EXPECT_TRUE(vardomel::WriteRefusal::IsRefused());
    EXPECT_TRUE(vardomel::WriteRefusal::Message().contains(Path("BLOBs")))
        << vardomel::WriteRefusal::Message().toStdString();
    EXPECT_EQ(DeclaredNames(), (QStringList{"BLOBs/DNT11.blb", "BLOBs/DNT12.blb"}));
    QString error;
    EXPECT_EQ(commit.DeclareNewFiles({Path("BLOBs/DNT13.blb")}, &error), Declaration::Failed);
    EXPECT_EQ(error, vardomel::WriteRefusal::Message());

    vardomel::WriteRefusal::ResetForTests(); // as a restart does
    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
    ExpectAsBefore();
}

// A declaration that cannot be written whole, or names a file outside the archive's folders or
// one of this layer's own files, leaves nothing declared: the commit is free to declare again.
TEST_F(NewFilesTest, ADeclarationThatFailsDeclaresNothing)
{
    using vardomel::FileStep;
    struct Case
    {
        const char* what;
        QStringList files;
        std::function<void()> before;
        QString named; // in the error
        bool refused;  // writes are refused after it
    };
    // A fault at `failing` of every declaration, or of the folder itself.
    const auto fault = [this](FileStep failing) {
        return [=, this] {
            vardomel::SetFileFaultHook([=, this](FileStep step, const QByteArray& path) {
                const QString name = QFile::decodeName(path);
                const bool hit = failing == FileStep::FolderSync
                                     ? QDir::cleanPath(name) == QDir::cleanPath(dir.path())
                                     : FileCommit::IsDeclarationName(QFileInfo(name).fileName());
                return step == failing && hit ? ENOSPC : 0;
            });
        };
    };
    const QString copy = Path("BLOBs/DNT11.blb");
    const Case cases[] = {
        {"a file outside the folder",
         {copy, dir.filePath("../DNT11.blb")},
         {},
         QDir::cleanPath(dir.filePath("../DNT11.blb")),
         false},
        {"a file two folders down",
         {Path("BLOBs/more/DNT11.blb")},
         {},
         Path("BLOBs/more/DNT11.blb"),
         false},
        {"the folder itself", {dir.path()}, {}, dir.path(), false},
        {"the journal", {copy, Path("commit.jrn")}, {}, Path("commit.jrn"), false},
        {"the record", {Path("commit.rec")}, {}, Path("commit.rec"), false},
        {"another declaration", {Path("commit.new.Ab12Cd")}, {}, Path("commit.new.Ab12Cd"), false},
        {"a journal's end kept aside",
         {Path("commit.jrn.torn-20240101-120000")},
         {},
         Path("commit.jrn.torn-20240101-120000"),
         false},
        {"the declaration cannot be written",
         {copy},
         fault(FileStep::Write),
         Path("commit.new."),
         false},
        {"the declaration cannot be flushed",
         {copy},
         fault(FileStep::Flush),
         Path("commit.new."),
         false},
        {"its folder cannot be flushed",
         {copy},
         fault(FileStep::FolderSync),
         Path("commit.new."),
         true},
        {"writes are refused",
         {copy},
         [] { vardomel::WriteRefusal::Refuse("a test refuses writes"); },
         "a test refuses writes",
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        vardomel::WriteRefusal::ResetForTests();
        FileCommit commit(dir.path());
        if (test.before)
            test.before();
        QString error;
        EXPECT_EQ(commit.DeclareNewFiles(test.files, &error), Declaration::Failed);
        vardomel::SetFileFaultHook({});
        EXPECT_EQ(vardomel::WriteRefusal::IsRefused(), test.refused);
        EXPECT_TRUE(error.contains(test.named)) << error.toStdString();
        EXPECT_EQ(Declarations(), QStringList{});
        EXPECT_TRUE(commit.IsEmpty());
        ExpectAsBefore();
        if (test.refused)
            continue;
        EXPECT_EQ(commit.DeclareNewFiles({copy}, &error), Declaration::Declared)
            << error.toStdString();
        EXPECT_EQ(DeclaredNames(), QStringList{"BLOBs/DNT11.blb"});
    }
}

// Declaring no files declares nothing: no file is written, the commit stays empty, and it may
// declare files after.
TEST_F(NewFilesTest, DeclaringNoFilesWritesNothing)
{
    FileCommit commit(dir.path());
    QStringList calls;
    vardomel::SetFileCallObserver([&](vardomel::FileCall, const QByteArray& path,
                                      const QByteArray&) { calls << QFile::decodeName(path); });
    QString error;
    EXPECT_EQ(commit.DeclareNewFiles({}, &error), Declaration::Declared);
    vardomel::SetFileCallObserver({});
    EXPECT_EQ(calls, QStringList{});
    EXPECT_TRUE(commit.IsEmpty());
    EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Done) << error.toStdString();
    ExpectAsBefore();

    ASSERT_NO_FATAL_FAILURE(DeclareAndMakeCopies(commit));
    EXPECT_EQ(DeclaredNames(), (QStringList{"BLOBs/DNT11.blb", "BLOBs/DNT12.blb"}));
    commit.Discard();
    ExpectAsBefore();
}

// One commit declares once: a second declaration is busy, writes nothing, and the first stays
// as it was.
TEST_F(NewFilesTest, ACommitThatDeclaredIsBusyForASecondDeclaration)
{
    FileCommit commit(dir.path());
    ASSERT_NO_FATAL_FAILURE(DeclareAndMakeCopies(commit));
    QString error;
    EXPECT_EQ(commit.DeclareNewFiles({Path("BLOBs/DNT13.blb")}, &error), Declaration::Busy);
    EXPECT_EQ(DeclaredNames(), (QStringList{"BLOBs/DNT11.blb", "BLOBs/DNT12.blb"}));
    commit.Discard();
    ExpectAsBefore();
}

// A declaration an earlier commit left (its program stopped before the decision) is not this
// commit's: the commit declares under a name of its own, its decision or discard leaves the
// earlier one as it was, and a start takes that one for undecided and removes its file.
TEST_F(NewFilesTest, ADeclarationLeftByAnEarlierCommitIsLeftToTheStart)
{
    const QString earlier = QStringLiteral("commit.new.Earl13");
    const QByteArray earlierBytes =
        vardomel::JournalHeader() + vardomel::EncodeJournalRecord({{}, {}, {}, {"BLOBs/DNT9.blb"}});
    enum class End
    {
        Discarded,
        ByRecord,
        ByJournal
    };
    for (const End end : {End::Discarded, End::ByRecord, End::ByJournal}) {
        SCOPED_TRACE(int(end));
        Write(earlier, earlierBytes);
        Write("BLOBs/DNT9.blb", "made under the earlier declaration");
        {
            FileCommit commit(dir.path());
            ASSERT_NO_FATAL_FAILURE(DeclareAndMakeCopies(commit));
            QStringList ours = Declarations();
            ASSERT_EQ(ours.size(), 2) << ours.join(' ').toStdString();
            ours.removeAll(earlier);
            ASSERT_EQ(ours.size(), 1);
            EXPECT_EQ(DeclaredNames(ours.front()),
                      (QStringList{"BLOBs/DNT11.blb", "BLOBs/DNT12.blb"}));
            QString error;
            if (end == End::Discarded) {
                commit.Discard();
            } else {
                Write("FOLDERS.xml.a1b2C3", "new folders");
                commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
                ASSERT_EQ(end == End::ByJournal ? commit.CommitToJournal(Changes("pasted"), &error)
                                                : commit.Commit(&error),
                          FileCommit::Result::Done)
                    << error.toStdString();
            }
            EXPECT_EQ(Declarations(), QStringList{earlier});
            EXPECT_EQ(Read(earlier), earlierBytes);
            EXPECT_EQ(Read("BLOBs/DNT9.blb"), "made under the earlier declaration");

            ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
        }
        EXPECT_EQ(Declarations(), QStringList{});
        EXPECT_FALSE(QFile::exists(Path("BLOBs/DNT9.blb")));
        const bool decided = end != End::Discarded;
        EXPECT_EQ(QFile::exists(Path("BLOBs/DNT11.blb")), decided);
        EXPECT_EQ(QFile::exists(Path("BLOBs/DNT12.blb")), decided);
        for (const char* name : {"commit.jrn", "BLOBs/DNT11.blb", "BLOBs/DNT12.blb"})
            QFile::remove(Path(name));
        Write("FOLDERS.xml", "old folders");
        ExpectAsBefore();
    }
}

// A crash before the decision: the start removes the files each declaration names (those it
// names that were not made yet are no fault) and nothing else, then the declarations.
TEST_F(NewFilesTest, AStartRemovesTheFilesOfEveryUndecidedDeclaration)
{
    Write("NOTES.txt", "a file the declaration does not name");
    Write("BLOBs/DNT5.blb", "a body the declaration does not name");
    FileCommit commit(dir.path());
    QString error;
    ASSERT_EQ(commit.DeclareNewFiles(
                  {Path("BLOBs/DNT11.blb"), Path("BLOBs/DNT12.blb"), Path("DOCS.xml")}, &error),
              Declaration::Declared)
        << error.toStdString();
    LinkInPlace("BLOBs/DNT1.blb", "BLOBs/DNT11.blb");
    LinkInPlace("FOLDERS.xml", "DOCS.xml");
    FileCommit other(dir.path());
    ASSERT_EQ(other.DeclareNewFiles({Path("BLOBs/DNT14.blb")}, &error), Declaration::Declared)
        << error.toStdString();
    LinkInPlace("BLOBs/DNT2.blb", "BLOBs/DNT14.blb");
    ASSERT_EQ(Declarations().size(), 2);
    // The program stops here; the start finds what it left.
    QStringList keptAside;
    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error, nullptr, &keptAside))
        << error.toStdString();
    EXPECT_EQ(keptAside, QStringList{});
    EXPECT_EQ(Entries(), (QStringList{"BLOBs", "FOLDERS.xml", "NOTES.txt"}));
    EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb", "DNT2.blb", "DNT5.blb"}));
    EXPECT_EQ(Read("BLOBs/DNT1.blb"), "body one");
    EXPECT_EQ(Read("BLOBs/DNT2.blb"), "body two");
    EXPECT_EQ(Read("FOLDERS.xml"), "old folders");
}

// A declaration that is not one whole record was cut short while it was written, before any
// file it names was made, or damaged since: the start carries none of it out, keeps it aside
// and goes on, with the other declarations too. What it kept aside is no declaration to a
// later start.
TEST_F(NewFilesTest, ADeclarationCutShortOrDamagedIsKeptAsideAndNotCarriedOut)
{
    const QString torn = QStringLiteral("commit.new.Torn01");
    const auto declaring = [](const QStringList& names) {
        return vardomel::EncodeJournalRecord({{}, {}, {}, names});
    };
    // A file beside the folder, named after it.
    const QString outside = QFileInfo(dir.path()).fileName() + ".outside";
    const QByteArray header = vardomel::JournalHeader();
    const QByteArray whole = header + declaring({"BLOBs/DNT1.blb", "BLOBs/DNT2.blb"});
    QByteArray flipped = whole;
    flipped[flipped.size() - 3] ^= 0x04;
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut in its header", header.left(3)},
        {"only its header", header},
        {"cut in its record", whole.left(whole.size() - 5)},
        {"its end zeros", whole.left(whole.size() - 5) + QByteArray(5, '\0')},
        {"a bit flipped", flipped},
        {"two records", whole + declaring({"BLOBs/DNT2.blb"})},
        {"not a declaration at all", "BLOBs/DNT1.blb\n"},
        {"a name outside the folder", header + declaring({"BLOBs/DNT1.blb", "../" + outside})},
    };
    Write("../" + outside, "outside");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        for (const QString& name : KeptAside(torn))
            QFile::remove(Path(name));
        Write(torn, test.bytes);
        // A whole declaration of another commit beside it, whose copy was made.
        Write("commit.new.Whole1", header + declaring({"BLOBs/DNT11.blb"}));
        LinkInPlace("BLOBs/DNT1.blb", "BLOBs/DNT11.blb");
        QString error;
        QStringList keptAside;
        ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error, nullptr, &keptAside))
            << error.toStdString();
        const QStringList kept = KeptAside(torn);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_FALSE(FileCommit::IsDeclarationName(kept[0])) << kept[0].toStdString();
        EXPECT_EQ(Read(kept[0]), test.bytes);
        EXPECT_EQ(keptAside, QStringList{Path(kept[0])});
        EXPECT_EQ(Entries(), QStringList({"BLOBs", "FOLDERS.xml"}) + kept);
        EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb", "DNT2.blb"}));
        EXPECT_EQ(Read("../" + outside), "outside");

        keptAside.clear();
        ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error, nullptr, &keptAside))
            << error.toStdString();
        EXPECT_EQ(keptAside, QStringList{});
        EXPECT_EQ(Entries(), QStringList({"BLOBs", "FOLDERS.xml"}) + kept);
        EXPECT_EQ(Read(kept[0]), test.bytes);
        EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb", "DNT2.blb"}));
    }
    QFile::remove(Path("../" + outside));

    // An empty declaration (its first byte never written) holds nothing to keep.
    for (const QString& name : KeptAside(torn))
        QFile::remove(Path(name));
    Write(torn, {});
    QString error;
    QStringList keptAside;
    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error, nullptr, &keptAside))
        << error.toStdString();
    EXPECT_EQ(keptAside, QStringList{});
    ExpectAsBefore();
}

// A decided commit whose declaration could not be removed: the start finishes the commit (the
// record, or the journal's last record, removes the declaration), and the new files stay.
TEST_F(NewFilesTest, ADecidedCommitWhoseDeclarationWasNotRemovedKeepsItsNewFiles)
{
    for (const bool toJournal : {false, true}) {
        SCOPED_TRACE(toJournal ? "journal" : "record");
        FileCommit commit(dir.path());
        ASSERT_NO_FATAL_FAILURE(DeclareAndMakeCopies(commit));
        Write("FOLDERS.xml.a1b2C3", "new folders");
        commit.AddReplacement(Path("FOLDERS.xml.a1b2C3"), Path("FOLDERS.xml"));
        vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray& path) {
            return step == vardomel::FileStep::Remove &&
                           FileCommit::IsDeclarationName(
                               QFileInfo(QFile::decodeName(path)).fileName())
                       ? EIO
                       : 0;
        });
        QString error;
        const auto result =
            toJournal ? commit.CommitToJournal(Changes("pasted"), &error) : commit.Commit(&error);
        vardomel::SetFileFaultHook({});
        ASSERT_EQ(result, FileCommit::Result::Unfinished) << error.toStdString();
        EXPECT_EQ(QFile::exists(Path("commit.rec")), !toJournal);
        EXPECT_EQ(DeclaredNames(), (QStringList{"BLOBs/DNT11.blb", "BLOBs/DNT12.blb"}));

        ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
        EXPECT_EQ(Read("FOLDERS.xml"), "new folders");
        EXPECT_EQ(Read("BLOBs/DNT11.blb"), "body one");
        EXPECT_EQ(Read("BLOBs/DNT12.blb"), "body two");
        EXPECT_EQ(Entries(), QStringList({"BLOBs", "FOLDERS.xml"}) +
                                 (toJournal ? QStringList{"commit.jrn"} : QStringList{}));
        for (const char* name : {"commit.jrn", "BLOBs/DNT11.blb", "BLOBs/DNT12.blb"})
            QFile::remove(Path(name));
        Write("FOLDERS.xml", "old folders");
    }
}

// The start redoes the last journal record's removals, the declaration of its commit among
// them; a declaration of a later commit that was never decided is not that one: its new files
// go all the same.
TEST_F(NewFilesTest, AnUndecidedDeclarationAfterAJournalCommitThatDeclaredIsUndone)
{
    FileCommit first(dir.path());
    ASSERT_NO_FATAL_FAILURE(DeclareAndMakeCopies(first));
    QString error;
    ASSERT_EQ(first.CommitToJournal(Changes("pasted"), &error), FileCommit::Result::Done)
        << error.toStdString();

    FileCommit second(dir.path());
    ASSERT_EQ(second.DeclareNewFiles({Path("BLOBs/DNT13.blb")}, &error), Declaration::Declared)
        << error.toStdString();
    LinkInPlace("BLOBs/DNT1.blb", "BLOBs/DNT13.blb");
    // The program stops before the second commit is decided.
    ASSERT_TRUE(FileCommit::Recover(dir.path(), {"BLOBs"}, &error)) << error.toStdString();
    EXPECT_EQ(Entries("BLOBs"), (QStringList{"DNT1.blb", "DNT11.blb", "DNT12.blb", "DNT2.blb"}));
    EXPECT_EQ(Declarations(), QStringList{});
}

} // namespace
