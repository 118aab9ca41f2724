// The commit layer works only in the archive's own folders: a symbolic link where a folder of
// the archive belongs stops the start, naming the link, and nothing it leads to is touched.

#include "platform/core/atomicfile.h"
#include "platform/core/commitjournal.h"
#include "platform/core/filecommit.h"
#include "platform/core/folderhandle.h"
#include "platform/core/ownfolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <vector>

namespace {

using vardomel::FileCommit;

class CommitLinksTest : public ::testing::Test
{
protected:
    void SetUp() override { Reset(); }

    // A fresh archive folder beside a folder outside it.
    void Reset()
    {
        root = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(root->isValid());
        ASSERT_TRUE(QDir(root->path()).mkpath("DBfiles/BLOBs"));
        ASSERT_TRUE(QDir(root->path()).mkpath("outside"));
        // What lies outside: a file a record could name, and one named like a temporary.
        Write("outside/secret.blb", "secret");
        Write("outside/DNT1.blb.a1b2C3", "looks like a temporary");
    }

    QString Path(const QString& name) const { return root->filePath(name); }
    QString Tables() const { return Path("DBfiles"); }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void LinkOutside(const QString& name) const
    {
        QDir(Path(name)).removeRecursively();
        ASSERT_TRUE(QFile::link(Path("outside"), Path(name)));
    }

    void ExpectOutsideUntouched() const
    {
        EXPECT_EQ(QDir(Path("outside")).entryList(QDir::Files, QDir::Name),
                  QStringList({"DNT1.blb.a1b2C3", "secret.blb"}));
    }

    std::unique_ptr<QTemporaryDir> root;
};

TEST_F(CommitLinksTest, ALinkWhereAFolderBelongsStopsTheStartByName)
{
    struct Case
    {
        const char* what;
        const char* link;
        QByteArray record; // commit.rec, none when empty
        bool journal;      // the journal's last record removes evil/secret.blb
    };
    const Case cases[] = {
        {"a record removes a file through a folder link", "DBfiles/evil",
         "vardomel commit 1\nremove\tevil/secret.blb\nend\n", false},
        {"the journal's last record removes a file through a folder link",
         "DBfiles/evil",
         {},
         true},
        {"the body folder is a link, no record", "DBfiles/BLOBs", {}, false},
        {"the body folder is a link, a record works in it", "DBfiles/BLOBs",
         "vardomel commit 1\nreplace\tBLOBs/DNT1.blb.a1b2C3\tBLOBs/DNT1.blb\n"
         "remove\tBLOBs/secret.blb\nend\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        LinkOutside(c.link);
        if (!c.record.isEmpty())
            Write("DBfiles/commit.rec", c.record);
        if (c.journal) {
            vardomel::JournalRecord record;
            record.removals << "evil/secret.blb";
            Write("DBfiles/commit.jrn",
                  vardomel::JournalHeader() + vardomel::EncodeJournalRecord(record));
        }

        QString error;
        EXPECT_FALSE(FileCommit::Recover(Tables(), {"BLOBs"}, &error));
        EXPECT_TRUE(error.contains(Path(c.link))) << error.toStdString();
        ExpectOutsideUntouched();
        EXPECT_EQ(QFile::exists(Path("DBfiles/commit.rec")), !c.record.isEmpty());
    }
}

TEST_F(CommitLinksTest, TheTableFolderItselfMustNotBeALink)
{
    ASSERT_TRUE(QFile::link(Path("outside"), Path("linked")));
    QString error;
    EXPECT_FALSE(FileCommit::Recover(Path("linked"), {"BLOBs"}, &error));
    EXPECT_TRUE(error.contains(Path("linked"))) << error.toStdString();
    ExpectOutsideUntouched();
}

TEST_F(CommitLinksTest, ALinkNothingWorksInIsLeftAlone)
{
    LinkOutside("DBfiles/evil");
    QString error;
    EXPECT_TRUE(FileCommit::Recover(Tables(), {"BLOBs"}, &error)) << error.toStdString();
    ExpectOutsideUntouched();
}

TEST_F(CommitLinksTest, ACommitThroughAFolderLinkFailsAndTouchesNothing)
{
    LinkOutside("DBfiles/evil");
    Write("DBfiles/FOLDERS.xml", "old");
    Write("DBfiles/FOLDERS.xml.a1b2C3", "new");
    FileCommit commit(Tables());
    commit.AddReplacement(Path("DBfiles/FOLDERS.xml.a1b2C3"), Path("DBfiles/FOLDERS.xml"));
    commit.AddRemoval(Path("DBfiles/evil/secret.blb"));
    QString error;
    EXPECT_EQ(commit.Commit(&error), FileCommit::Result::Failed);
    EXPECT_TRUE(error.contains(Path("DBfiles/evil"))) << error.toStdString();
    ExpectOutsideUntouched();
    QFile folders(Path("DBfiles/FOLDERS.xml"));
    ASSERT_TRUE(folders.open(QIODevice::ReadOnly));
    EXPECT_EQ(folders.readAll(), "old");
    EXPECT_FALSE(QFile::exists(Path("DBfiles/commit.rec")));
}

// Every file below a folder, with its bytes.
std::map<QString, QByteArray> Tree(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        files[QDir(folder).relativeFilePath(file.fileName())] =
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

// The body folder is swapped for a link out of the archive after the commit or start opened it
// (right before the first rename): every step after works in the folder it opened, and the
// folder the link leads to stays byte for byte as it was.
TEST_F(CommitLinksTest, AFolderSwappedForALinkAfterItWasOpenedIsNotFollowed)
{
    enum Kind
    {
        Record,
        Journal,
        Start
    };
    for (const Kind kind : {Record, Journal, Start}) {
        SCOPED_TRACE(kind);
        Reset();
        Write("outside/DNT1.blb", "outside one");
        Write("outside/DNT2.blb", "outside two");
        const auto outside = Tree(Path("outside"));
        Write("DBfiles/FOLDERS.xml", "old folders");
        Write("DBfiles/FOLDERS.xml.a1b2C3", "new folders");
        Write("DBfiles/BLOBs/DNT1.blb.x9Y8z7", "new body");
        Write("DBfiles/BLOBs/DNT2.blb", "removed body");
        Write("DBfiles/BLOBs/DNT3.blb.q1w2E3", "a stray temporary");
        bool swapped = false;
        vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray&) {
            if (step == vardomel::FileStep::Rename && !swapped) {
                swapped = true;
                EXPECT_TRUE(QDir().rename(Path("DBfiles/BLOBs"), Path("moved")));
                EXPECT_TRUE(QFile::link(Path("outside"), Path("DBfiles/BLOBs")));
            }
            return 0;
        });
        QString error;
        if (kind == Start) {
            Write("DBfiles/commit.rec",
                  "vardomel commit 1\nreplace\tBLOBs/DNT1.blb.x9Y8z7\tBLOBs/DNT1.blb\n"
                  "replace\tFOLDERS.xml.a1b2C3\tFOLDERS.xml\nremove\tBLOBs/DNT2.blb\nend\n");
            EXPECT_TRUE(FileCommit::Recover(Tables(), {"BLOBs"}, &error)) << error.toStdString();
        } else {
            FileCommit commit(Tables());
            commit.AddReplacement(Path("DBfiles/BLOBs/DNT1.blb.x9Y8z7"),
                                  Path("DBfiles/BLOBs/DNT1.blb"));
            commit.AddReplacement(Path("DBfiles/FOLDERS.xml.a1b2C3"), Path("DBfiles/FOLDERS.xml"));
            commit.AddRemoval(Path("DBfiles/BLOBs/DNT2.blb"));
            const auto result = kind == Record
                                    ? commit.Commit(&error)
                                    : commit.CommitToJournal({{"FOLDERS.xml", "changes"}}, &error);
            EXPECT_EQ(result, FileCommit::Result::Done) << error.toStdString();
        }
        vardomel::SetFileFaultHook({});
        EXPECT_TRUE(swapped);
        EXPECT_EQ(Tree(Path("outside")), outside);
        std::map<QString, QByteArray> moved{{"DNT1.blb", "new body"}};
        if (kind != Start) // only a start removes stray temporaries
            moved["DNT3.blb.q1w2E3"] = "a stray temporary";
        EXPECT_EQ(Tree(Path("moved")), moved);
        QFile folders(Path("DBfiles/FOLDERS.xml"));
        ASSERT_TRUE(folders.open(QIODevice::ReadOnly));
        EXPECT_EQ(folders.readAll(), "new folders");
    }
}

// A trailing separator makes the system follow a link: a folder named with one is still
// refused when it is a link.
TEST_F(CommitLinksTest, ATrailingSeparatorDoesNotHideALink)
{
    ASSERT_TRUE(QFile::link(Path("outside"), Path("linked")));
    for (const QString& name : {QString("linked/"), QString("linked//")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(vardomel::FolderHandle(Path(name)).IsOpen());
        EXPECT_FALSE(vardomel::FolderHandle(Path("DBfiles")).OpenFolder("../" + name).IsOpen());
        QString error;
        EXPECT_FALSE(FileCommit::Recover(Path(name), {"BLOBs"}, &error));
        EXPECT_TRUE(error.contains("symbolic link")) << error.toStdString();
    }
    LinkOutside("DBfiles/BLOBs");
    QString error;
    EXPECT_FALSE(FileCommit::Recover(Tables() + "/", {"BLOBs/"}, &error));
    EXPECT_TRUE(error.contains(Path("DBfiles/BLOBs"))) << error.toStdString();
    ExpectOutsideUntouched();
    EXPECT_TRUE(vardomel::FolderHandle(Path("DBfiles/")).IsOpen());
}

// A removal in a folder of the archive takes a plain name of that folder only: a name leading
// out of it, the folder itself or its parent, or the folder swapped for a link, removes nothing.
TEST_F(CommitLinksTest, ARemovalInAFolderOfTheArchiveStaysInThatFolder)
{
    struct Case
    {
        const char* what;
        const char* name; // removed from DBfiles/BLOBs
        bool linked;      // DBfiles/BLOBs is a link to the outside folder
        bool removed;
    };
    const Case cases[] = {
        {"a plain name", "secret.blb", false, true},
        {"a missing file", "gone.blb", false, true},
        {"a name leading out", "../../outside/secret.blb", false, false},
        {"the parent folder", "..", false, false},
        {"the folder itself", ".", false, false},
        {"the folder swapped for a link", "secret.blb", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Write("DBfiles/BLOBs/secret.blb", "the archive's own");
        if (c.linked)
            LinkOutside("DBfiles/BLOBs");

        EXPECT_EQ(vardomel::RemoveOwnFile(Path("DBfiles/BLOBs"), c.name), c.removed);

        ExpectOutsideUntouched();
        if (!c.linked) {
            const bool secretRemoved = c.removed && QByteArray(c.name) == "secret.blb";
            EXPECT_EQ(QFile::exists(Path("DBfiles/BLOBs/secret.blb")), !secretRemoved);
        }
    }
}

// A file saved into an opened folder stays in that folder when a link to the outside is put in
// its place at any step of the save: the new file is created, renamed and flushed through the
// folder's descriptor, never by its path.
TEST_F(CommitLinksTest, AFileSavedIntoAnOpenedFolderNeverFollowsALinkPutInItsPlace)
{
    using vardomel::FileStep;
    for (const FileStep step :
         {FileStep::Write, FileStep::Flush, FileStep::Rename, FileStep::FolderSync}) {
        SCOPED_TRACE(int(step));
        Reset();
        Write("DBfiles/BLOBs/DNT1.blb", "old body");
        const auto outside = Tree(Path("outside"));
        const vardomel::FolderHandle blobs(Path("DBfiles/BLOBs"));
        ASSERT_TRUE(blobs.IsOpen());
        bool swapped = false;
        vardomel::SetFileFaultHook([&](FileStep at, const QByteArray&) {
            if (at == step && !swapped) {
                swapped = true;
                EXPECT_TRUE(QDir().rename(Path("DBfiles/BLOBs"), Path("moved")));
                EXPECT_TRUE(QFile::link(Path("outside"), Path("DBfiles/BLOBs")));
            }
            return 0;
        });
        QString error;
        EXPECT_TRUE(vardomel::WriteFileIn(blobs, "DNT1.blb", "new body", &error))
            << error.toStdString();
        vardomel::SetFileFaultHook({});
        EXPECT_TRUE(swapped);
        EXPECT_EQ(Tree(Path("outside")), outside);
        EXPECT_EQ(Tree(Path("moved")), (std::map<QString, QByteArray>{{"DNT1.blb", "new body"}}));
    }
}

// A save that fails at a step keeps the old file and leaves no temporary behind; a folder
// flush that fails is reported once, as the failure it is, and not tried again.
TEST_F(CommitLinksTest, AFileSaveThatFailsAtAStepSaysSoAndKeepsTheOldFile)
{
    using vardomel::FileStep;
    struct Case
    {
        FileStep step;
        const char* error;
        QByteArray left;
    };
    const std::vector<Case> cases = {
        {FileStep::Write, "Cannot write", "old"},
        {FileStep::Flush, "Cannot flush", "old"},
        {FileStep::Rename, "Cannot replace", "old"},
        {FileStep::FolderSync, "Cannot flush the folder of", "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Reset();
        Write("DBfiles/settings.ini", "old");
        const vardomel::FolderHandle tables(Tables());
        int tries = 0;
        vardomel::SetFileFaultHook([&](FileStep at, const QByteArray&) {
            if (at != c.step)
                return 0;
            ++tries;
            return EIO;
        });
        QString error;
        EXPECT_FALSE(vardomel::WriteFileIn(tables, "settings.ini", "new", &error));
        vardomel::SetFileFaultHook({});
        EXPECT_EQ(tries, 1);
        EXPECT_EQ(error, QStringLiteral("%1 \"%2\": Input/output error")
                             .arg(c.error, Path("DBfiles/settings.ini")));
        EXPECT_EQ(Tree(Tables()), (std::map<QString, QByteArray>{{"settings.ini", c.left}}));
    }
}

} // namespace

// Commits split thousands of paths into folder and name without a QFileInfo: the split must
// be the one QFileInfo makes, or a file would be looked for in the wrong folder.
TEST(SplitPathTest, SplitsAsQFileInfoDoes)
{
    for (const QString& path : {QStringLiteral("/archive/DBfiles/BLOBs/DNT12.blb"),
                                QStringLiteral("/DNT12.blb"), QStringLiteral("DNT12.blb"),
                                QStringLiteral("DBfiles/BLOBs"), QStringLiteral("/archive/BLOBs/"),
                                QStringLiteral("/"), QStringLiteral("/a b/ü.blb.Xy12Ab")}) {
        const vardomel::SplitPath split(path);
        EXPECT_EQ(split.folder, QFileInfo(path).path()) << qPrintable(path);
        EXPECT_EQ(split.name, QFileInfo(path).fileName()) << qPrintable(path);
    }
}
