/*
 * Tests the folder tree import. A TFolderTreeImport reads dropped directories and files from disk
 * into the archive below a given folder, following a $Folder$.fdc descriptor when one is present
 * and the plain file tree otherwise. Tests write source trees into a temporary directory, run the
 * import through RunImport, and read the rows and blob files back through the fixture. File fault
 * hooks and the FileFaults helper make chosen file steps fail, checking that bodies, thumbnails,
 * commits, counts and the log stay consistent, also on a worker thread. The last test covers how
 * SortDropped splits dropped paths.
 */
#include "batchfixture.h"

#include "../data/filefaults.h"

#include "data/uFolderTreeImport.h"
#include "platform/core/filecommit.h"
#include "platform/core/writerefusal.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <thread>
#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    // The parent directories are created first, so one call writes a file at any depth. An
    // existing file is truncated.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

class FolderTreeImport : public BatchFixture
{
protected:
    // A caller's importer lets a test set CommitIntervalMs or StopRequested beforehand and read
    // ImportedCount and Stopped afterwards.
    QStringList RunImport(int folderId, const QStringList& paths,
                          TFolderTreeImport* importer = nullptr)
    {
        TFolderTreeImport own(cache(), pack());
        TFolderTreeImport& used = importer ? *importer : own;
        used.Run(CachedFolder(folderId), paths);
        return used.Log();
    }

    // Each test's source tree lives here and is removed with the fixture.
    QTemporaryDir source;
};

TEST_F(FolderTreeImport, AReimportedExportGivesTheSameTreeRowsBodiesAndThumbnails)
{
    // The folder's order 4 and Sub's order 2 are checked after the round trip, so local orders
    // must survive it.
    const int folder = AddFolder(projectId, "Tree", 4);
    const int report = AddDocument(folder, {"Report", "current", "doc", "picture", "jpg"}, 1);
    AddDocument(folder, {"Plain", "plain text", "txt", {}, {}}, 2);
    AddDocument(folder, {"Report", "older", "doc", {}, {}, kOldVersion, report}, 3);
    AddDocument(folder, {"Hollow", {}, {}, "t", "gif"}, 4);
    const int sub = AddFolder(folder, "Sub", 2);
    AddDocument(sub, {"Inner", "inner", "rtf", {}, {}}, 5);
    // The tree is exported into target and that export is imported into a fresh Home folder, so
    // each check compares a value with its own original.
    RunExport(folder);
    const int home = AddFolder(projectId, "Home");

    const QStringList log = RunImport(home, {target.filePath("Tree")});

    const auto folders = FoldersBelow(home);
    ASSERT_EQ(folders.size(), 1u) << log.join(u'\n').toStdString();
    const TFOLDER& tree = folders.at("Tree");
    EXPECT_EQ(tree.FOLDNAME.str(), "Tree name");
    EXPECT_EQ(tree.FOLDLOCORDER, 4);
    EXPECT_EQ(tree.FOLDLIFESTTUS, kActiveState);
    const auto documents = DocumentsIn(tree.FOLDID);
    ASSERT_EQ(documents.size(), 3u) << log.join(u'\n').toStdString();
    const TDOCUMENT& copy = documents.at("Report");
    EXPECT_EQ(copy.DOCNAMELOCAL.str(), "Report long name");
    EXPECT_EQ(copy.DOCLOCORDER, 1);
    EXPECT_EQ(BodyOf(copy.DOCID), "current");
    EXPECT_EQ(ThumbnailOf(copy.DOCID), "picture");
    // Stored as uploads store them: upper case, no dot.
    EXPECT_EQ(copy.BodyExtension.str(), "DOC");
    EXPECT_EQ(copy.ThumbExtension.str(), "JPG");
    EXPECT_EQ(BodyOf(documents.at("Plain").DOCID), "plain text");
    // Hollow had only a thumbnail, and its body comes back empty while its thumbnail is restored.
    EXPECT_EQ(BodyOf(documents.at("Hollow").DOCID), "");
    EXPECT_EQ(ThumbnailOf(documents.at("Hollow").DOCID), "t");

    const auto below = FoldersBelow(tree.FOLDID);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below.at("Sub").FOLDLOCORDER, 2);
    const auto inner = DocumentsIn(below.at("Sub").FOLDID);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(BodyOf(inner.at("Inner").DOCID), "inner");
    EXPECT_FALSE(log.join(u'\n').contains("Error")) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.back(), QString(20, u'='));
}

TEST_F(FolderTreeImport, HostileDescriptorsAreReadSafely)
{
    const QString dir = source.filePath("Hostile/");
    Write(dir + "doc.txt", "body");
    Write(dir + "other.txt", "other");
    Write(source.filePath("secret.png"), "secret");
    // Windows-1251: "Папка" as the folder code.
    const QByteArray cyrillic = "\xCF\xE0\xEF\xEA\xE0";
    // The descriptor asks for state 1501 and category 2, points both thumbnails outside the
    // folder, and gives doc.txt a 40-character code. The checks below show what the import keeps
    // of each.
    Write(dir + "$Folder$.fdc", "[$Folder$]\r\nFOLDLIFESTTUS=1501\r\nFOLDCODE=" + cyrillic +
                                    "\r\nFOLDCATEGORY=2\r\n"
                                    "[doc.txt]\r\nDLIFESTUS=1501\r\nTHUMBNAME=../secret.png\r\n"
                                    "DCCODELOCAL=" +
                                    QByteArray(40, 'c') +
                                    "\r\n"
                                    "[other.txt]\r\nDLIFESTUS=1505\r\nTHUMBNAME=/etc/hostname\r\n");
    const int home = AddFolder(projectId, "Home");

    const QStringList log = RunImport(home, {dir});

    const auto folders = FoldersBelow(home);
    ASSERT_EQ(folders.size(), 1u) << log.join(u'\n').toStdString();
    const TFOLDER& folder = folders.begin()->second;
    EXPECT_EQ(folder.FOLDCODE.str(), QStringLiteral("Папка"));
    // The descriptor's folder state is not taken, and the new folder gets the active state.
    EXPECT_EQ(folder.FOLDLIFESTTUS, kActiveState);
    // The new folder is not placed in the library category, whatever the descriptor asks.
    EXPECT_NE(folder.FOLDCATEGORY, TDbpack::kLibraryCategory);
    EXPECT_FALSE(folder.FOLDID >= 12 && folder.FOLDID <= 99);

    const auto documents = DocumentsIn(folder.FOLDID);
    ASSERT_EQ(documents.size(), 2u) << log.join(u'\n').toStdString();
    // The 40-character code is cut to 30 characters and still stored under the cut code, and the
    // log says so.
    const TDOCUMENT& cut = documents.at(QString(30, u'c'));
    EXPECT_EQ(cut.DOCLIFESTUS, kActiveState);
    // Both thumbnail names lead outside the folder, so neither file is read. The thumbnail size
    // stays 0 and no thumbnail blob exists.
    EXPECT_EQ(cut.ThumbSize, 0);
    EXPECT_EQ(ThumbnailOf(cut.DOCID), "<missing>");
    // other.txt keeps the state from its section. With no code given, its full file name serves as
    // the code.
    EXPECT_EQ(documents.at("other.txt").DOCLIFESTUS, 1505);
    EXPECT_EQ(ThumbnailOf(documents.at("other.txt").DOCID), "<missing>");
    const QString all = log.join(u'\n');
    EXPECT_TRUE(all.contains("not a file of this folder: \"../secret.png\""));
    EXPECT_TRUE(all.contains("not a file of this folder: \"/etc/hostname\""));
    EXPECT_TRUE(all.contains("DCCODELOCAL longer than 30 characters, cut"));
}

TEST_F(FolderTreeImport, APlainTreeSkipsHiddenEntriesAndLinksAndKeepsOddNames)
{
    const QString dir = source.filePath("Plain/");
    Write(dir + ".hidden", "h");
    Write(dir + ".dotdir/inside.txt", "i");
    Write(dir + "empty.dat", "");
    Write(dir + "a b;$(x) & 'q'.txt", "shell");
    Write(dir + "archive.tar.gz", "gz");
    Write(dir + "deeper/leaf.md", "leaf");
    // A link to a file outside the tree must be skipped and logged once, not imported.
    ASSERT_EQ(symlink("/etc/hostname", QFile::encodeName(dir + "link.txt").constData()), 0);
    // A hidden file dropped directly is imported, unlike hidden entries met while walking a
    // directory.
    Write(source.filePath("top/.dropped"), "top");
    const int home = AddFolder(projectId, "Home");

    // A directory and a loose file are dropped together. The file lands directly in Home, the
    // directory becomes a folder below it.
    const QStringList log = RunImport(home, {dir, source.filePath("top/.dropped")});

    const auto documentsHere = DocumentsIn(home);
    ASSERT_EQ(documentsHere.size(), 1u) << log.join(u'\n').toStdString();
    EXPECT_EQ(BodyOf(documentsHere.begin()->second.DOCID), "top");

    const auto folders = FoldersBelow(home);
    ASSERT_EQ(folders.size(), 1u);
    const TFOLDER& plain = folders.at("Plain");
    // Without a descriptor, the folder's name is the source path cut to 80 characters.
    EXPECT_EQ(plain.FOLDNAME.str(), dir.left(80));
    const auto documents = DocumentsIn(plain.FOLDID);
    QStringList codes;
    for (const auto& [code, document] : documents)
        codes << code;
    // A code is the file name without its last extension, so archive.tar.gz gives code archive.tar
    // with extension GZ. The hidden file, the dot directory and the link are left out, and the map
    // sorts the codes.
    EXPECT_EQ(codes, QStringList({"a b;$(x) & 'q'", "archive.tar", "empty"}));
    EXPECT_EQ(BodyOf(documents.at("a b;$(x) & 'q'").DOCID), "shell");
    EXPECT_EQ(documents.at("archive.tar").BodyExtension.str(), "GZ");
    // An empty file is imported with body size 0 and an empty body blob.
    EXPECT_EQ(documents.at("empty").BodySize, 0);
    EXPECT_EQ(BodyOf(documents.at("empty").DOCID), "");
    const auto deeper = FoldersBelow(plain.FOLDID);
    ASSERT_EQ(deeper.size(), 1u);
    EXPECT_EQ(DocumentsIn(deeper.at("deeper").FOLDID).size(), 1u);
    EXPECT_EQ(log.filter("Skipped link or special file").size(), 1);
    EXPECT_EQ(log.filter("link.txt").size(), 1);
}

TEST_F(FolderTreeImport, AStopKeepsWhatWasCommittedAndTheLogSaysWhere)
{
    const QString dir = source.filePath("Many/");
    for (int i = 1; i <= 5; ++i)
        Write(dir + QStringLiteral("f%1.txt").arg(i), "x");
    const int home = AddFolder(projectId, "Home");
    TFolderTreeImport importer(cache(), pack());
    importer.CommitIntervalMs = 0; // a commit after every step
    int asked = 0;
    // The fifth call stops the run. Three files are imported before it, and the stop line names
    // f4.txt.
    importer.StopRequested = [&asked] { return ++asked > 4; };

    const QStringList log = RunImport(home, {dir}, &importer);

    EXPECT_TRUE(importer.Stopped());
    EXPECT_EQ(importer.ImportedCount(), 3);
    EXPECT_EQ(log.filter("Import stopped before file").size(), 1);
    EXPECT_TRUE(log.filter("Import stopped before file").front().endsWith("f4.txt\""));
    const auto folders = FoldersBelow(home);
    ASSERT_EQ(folders.size(), 1u);
    // The files committed before the stop stay in the archive.
    EXPECT_EQ(DocumentsIn(folders.at("Many").FOLDID).size(), 3u);
}

// The last commit fails: the import ends with it, opening no unit of work after it, so the
// failure stays what the archive reports.
TEST_F(FolderTreeImport, AFailedLastCommitStaysTheArchivesLastSaveError)
{
    const QString dir = source.filePath("Last/");
    Write(dir + "a.txt", "alpha");
    const int home = AddFolder(projectId, "Home");
    // Each write to a path containing DOCUMENTS.xml fails as on a full disk, so the commit that
    // writes it fails.
    vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray& path) {
        return step == vardomel::FileStep::Write && path.contains("DOCUMENTS.xml") ? ENOSPC : 0;
    });
    TFolderTreeImport importer(cache(), pack());
    const QStringList log = RunImport(home, {dir}, &importer);
    vardomel::SetFileFaultHook({});

    // A failed commit leaves nothing counted as imported.
    EXPECT_EQ(importer.ImportedCount(), 0);
    ASSERT_EQ(log.filter("Commit Error").size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(pack().LastSaveError().contains("DOCUMENTS.xml"))
        << pack().LastSaveError().toStdString();
    // The log's commit error ends with exactly the text LastSaveError reports, so nothing after
    // the commit replaced it.
    EXPECT_TRUE(log.filter("Commit Error").front().endsWith(pack().LastSaveError()));
}

// Each step of the import's file work fails once, as on a full disk: a file is imported with
// its body or not at all, the count and the log agree, a file left out is named in the log
// with the reason, and the files after it are still imported. A thumbnail that cannot be
// stored costs only itself: its document stays, with thumbnail size 0, and the log names the
// thumbnail's file and the reason, as for a refused thumbnail name.
TEST_F(FolderTreeImport, OnAFullDiskEveryFileIsImportedWithItsBodyOrNotAtAll)
{
    const QString dir = source.filePath("Full/");
    const std::map<QString, QByteArray> bodies{
        {"a.txt", "alpha"}, {"b.txt", "bravo"}, {"c.txt", "charlie"}};
    for (const auto& [name, bytes] : bodies)
        Write(dir + name, bytes);
    Write(dir + "b.jpg", "picture of b");
    // The descriptor gives b.txt the thumbnail b.jpg and marks b.jpg as a thumbnail, so b.jpg is
    // not imported as a document of its own.
    Write(dir + "$Folder$.fdc", "[$Folder$]\nFOLDCODE=Full\n[b.txt]\nTHUMBNAME=b.jpg\n"
                                "[b.jpg]\nISTHUMB=1\n");
    bool sawBodyLeftOut = false;
    bool sawThumbnailLost = false;
    bool sawCommitLost = false;
    // One commit at the end, or one after every file, so that a failed commit has files
    // committed before it to keep and files after it not to import.
    for (int step = 1, interval = 3000; interval >= 0; ++step) {
        // The trace names the failing step and interval, so a failing check shows which run it
        // came from.
        SCOPED_TRACE("failing step " + std::to_string(step) + ", commit interval " +
                     std::to_string(interval));
        // A failed folder flush refuses every later write until the program is started again.
        vardomel::WriteRefusal::ResetForTests();
        // A fresh home folder per run, named from interval and step, keeps each run's rows apart
        // from the others.
        const int home = AddFolder(projectId, QStringLiteral("Home%1-%2").arg(interval).arg(step));
        TFolderTreeImport importer(cache(), pack());
        importer.CommitIntervalMs = interval;
        QStringList log;
        bool fired = false;
        {
            FileFaults faults(step);
            log = RunImport(home, {dir}, &importer);
            // Fired is read while the faults are still in force. It is false once the numbered
            // step lies beyond the last file step of the run.
            fired = faults.Fired();
        }
        const std::string text = log.join(u'\n').toStdString();
        // Once writes are refused, the rows and counts of this run are not compared. Only the
        // commit error and its reason are checked.
        if (vardomel::WriteRefusal::IsRefused()) {
            // A folder flush failed after a commit was decided: its files are saved but not
            // known to be on the disk, the log says so, and later commits are refused.
            const QStringList commitErrors = log.filter("Commit Error");
            ASSERT_FALSE(commitErrors.isEmpty()) << text;
            EXPECT_TRUE(commitErrors.front().contains("No space left on device")) << text;
            continue;
        }
        const auto folders = FoldersBelow(home);
        const auto documents = folders.count("Full") ? DocumentsIn(folders.at("Full").FOLDID)
                                                     : std::map<QString, TDOCUMENT>();
        // The imported count equals the rows present, and the File Length lines minus the Not
        // imported lines give the same number.
        EXPECT_EQ(importer.ImportedCount(), int(documents.size())) << text;
        EXPECT_EQ(log.filter(": File Length=").size() - log.filter(": Not imported: ").size(),
                  documents.size())
            << text;
        const QStringList thumbnailLost = log.filter("; thumbnail not stored: ");
        for (const auto& [code, document] : documents) {
            EXPECT_EQ(BodyOf(document.DOCID), bodies.at(code)) << code.toStdString();
            EXPECT_EQ(document.BodySize, bodies.at(code).size());
            if (code == "b.txt") {
                const bool lost = !thumbnailLost.isEmpty();
                // b.txt's thumbnail is either stored in full or missing with size 0, never partly
                // stored.
                EXPECT_EQ(ThumbnailOf(document.DOCID), lost ? "<missing>" : "picture of b");
                EXPECT_EQ(document.ThumbSize, lost ? 0 : QByteArray("picture of b").size());
            }
        }
        for (const QString& line : thumbnailLost) {
            sawThumbnailLost = true;
            EXPECT_TRUE(line.contains("Thumb2BLOB Error")) << line.toStdString();
            EXPECT_TRUE(line.contains("No space left on device")) << line.toStdString();
            // The quoted file in a lost-thumbnail line is b.jpg, and the reason comes from storing
            // the thumbnail, not the body.
            EXPECT_EQ(QFileInfo(line.section(u'"', 1, 1)).fileName(), "b.jpg") << text;
            // Without a commit error, b.txt keeps its row even though its thumbnail was lost.
            if (log.filter("Commit Error").isEmpty()) {
                EXPECT_EQ(documents.count("b.txt"), 1u) << text;
            }
        }
        const QStringList leftOut = log.filter("; not imported: ");
        for (const QString& line : leftOut) {
            EXPECT_TRUE(line.contains("No space left on device")) << line.toStdString();
            EXPECT_FALSE(line.contains("Thumb2BLOB")) << line.toStdString();
            sawBodyLeftOut = true;
            const QString file = line.section(u'"', 1, 1);
            EXPECT_TRUE(bodies.count(QFileInfo(file).fileName())) << line.toStdString();
            // A left-out body is named by its source file, is one of the three bodies, and has no
            // row. Without a commit error, the other two files are still imported.
            EXPECT_EQ(documents.count(QFileInfo(file).fileName()), 0u) << line.toStdString();
            if (log.filter("Commit Error").isEmpty()) {
                EXPECT_EQ(documents.size(), bodies.size() - 1) << text;
            }
        }
        // With a commit after every file, a failed commit after some files were kept must stop the
        // import.
        if (interval == 0 && !log.filter("Commit Error").isEmpty() && !documents.empty()) {
            sawCommitLost = true;
            EXPECT_TRUE(importer.Stopped()) << text;
        }
        // No temporary file from an unfinished write may remain in the blob folder after any run.
        for (const QString& name : Entries(pack().BlobFolder))
            EXPECT_FALSE(vardomel::FileCommit::IsTemporaryName(name)) << name.toStdString();
        // When no fault fired, every step has been tried for this interval. The interval then
        // drops by 3000 and step restarts at 1, so the loop ends after interval 0.
        if (!fired) {
            interval -= 3000;
            step = 0;
        }
    }
    // Each kind of loss must have occurred in at least one run, so the checks above were really
    // exercised.
    EXPECT_TRUE(sawBodyLeftOut);
    EXPECT_TRUE(sawThumbnailLost);
    EXPECT_TRUE(sawCommitLost);
}

// The batch window runs the import on a worker thread. The first body fails with an
// input/output error, every later one on a full disk: each file's log line names the reason
// of its own failure, never an empty one or an earlier file's.
TEST_F(FolderTreeImport, OnAWorkerThreadEachFileLeftOutIsLoggedWithItsOwnReason)
{
    const QString dir = source.filePath("Worker/");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        Write(dir + name, name);
    const int home = AddFolder(projectId, QStringLiteral("OnWorker"));
    QByteArray firstBody;
    // Only writes to paths containing /DNT fail: the first such path with EIO, and every other one
    // with ENOSPC. firstBody remembers which path came first.
    vardomel::SetFileFaultHook([&firstBody](vardomel::FileStep step, const QByteArray& path) {
        if (step != vardomel::FileStep::Write || !path.contains("/DNT"))
            return 0;
        if (firstBody.isEmpty())
            firstBody = path;
        return path == firstBody ? EIO : ENOSPC;
    });
    QStringList log;
    // The import runs on a separate thread, as the window runs it, and is joined before the hook
    // is removed.
    std::thread worker([&] { log = RunImport(home, {dir}); });
    worker.join();
    vardomel::SetFileFaultHook({});

    const QStringList leftOut = log.filter("; not imported: ");
    ASSERT_EQ(leftOut.size(), 3) << log.join(u'\n').toStdString();
    const std::pair<const char*, const char*> expected[] = {
        {"a.txt", "Input/output error"},
        {"b.txt", "No space left on device"},
        {"c.txt", "No space left on device"},
    };
    for (int i = 0; i < 3; ++i) {
        const QString& line = leftOut[i];
        SCOPED_TRACE(line.toStdString());
        // The first quoted part is the source file and the second is the DNT blob file ending in
        // .blb. The line ends with that file's own reason, so no reason carries over from an
        // earlier file.
        EXPECT_EQ(QFileInfo(line.section(u'"', 1, 1)).fileName(), expected[i].first);
        EXPECT_TRUE(QFileInfo(line.section(u'"', 3, 3)).fileName().startsWith("DNT"));
        EXPECT_TRUE(line.endsWith(QStringLiteral(".blb\": ") + expected[i].second));
    }
    // No body was stored, so the Worker folder exists but holds no documents.
    EXPECT_TRUE(DocumentsIn(FoldersBelow(home).at("Worker").FOLDID).empty());
}

TEST(DroppedItems, DirectoriesAndFilesKeepTheirOwnFoldersAndTheDescriptorIsLeftOut)
{
    QTemporaryDir disk;
    const QString a = disk.filePath("a/");
    const QString b = disk.filePath("b/");
    QDir().mkpath(a + "zdir");
    QDir().mkpath(b);
    for (const QString& path : {a + "y.txt", b + "x.txt", b + "$Folder$.fdc"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Files from different directories are sorted by file name across them, so x.txt comes before
    // y.txt. Directories stay in their own list, and the descriptor is dropped.
    const auto items =
        TFolderTreeImport::SortDropped({a + "y.txt", a + "zdir", b + "$Folder$.fdc", b + "x.txt"});

    EXPECT_EQ(items.Files, QStringList({b + "x.txt", a + "y.txt"}));
    EXPECT_EQ(items.Directories, QStringList({a + "zdir"}));
}

} // namespace
