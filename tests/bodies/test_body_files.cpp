/*
 * Exercises TDbpack's body-file operations against a TestArchive on disk: uploads from the buffer
 * file into body files and table rows, downloads back into the buffer, raw CopyBlobFile copies,
 * folder size totals, and the error text kept in LastFileError and shown through ShowError. Each
 * test adds archive rows first, then calls Load so TdmFiles reads them and a TDbpack is built over
 * it, and only then works through pack. Results are checked on disk: file bytes, rows reread from
 * the table files, and the files left in the body folder, where any extra name counts as a copy's
 * leftover.
 */
#include "../data/archivefixture.h"
#include "../data/filefaults.h"

#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "platform/core/messageseam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

using vardomel::ClientDataSet;
using vardomel::Table;

// Fills size bytes from seed, with i * 7 % 251 evaluated before the addition, so neighbouring
// bytes differ and a shifted, truncated or stale copy compares unequal; for seed 'a' the first
// bytes are 'a', 'a' + 7, 'a' + 14.
QByteArray Pattern(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7 % 251);
    return bytes;
}

// Replaces the file at path with content; a failed ASSERT returns from this helper only, while
// gtest still records the failure for the test.
void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

// Gives a marker text instead of empty bytes when the file cannot be opened, so a missing file
// never passes for an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Extends a new, empty file to size without writing data, so gigabyte-sized files cost no write
// time.
void MakeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
}

// Runs work with the process's file-size limit set to limit bytes, so writes beyond it fail.
template <typename Work> void WithFileSizeLimit(qint64 limit, Work work)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ would otherwise end the process when a write passes the limit; ignored, the write
    // fails with EFBIG instead, which the tests expect as the reason "File too large".
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered and the hard limit is kept, so raising it back to the saved
    // value afterwards is permitted.
    limited.rlim_cur = rlim_t(limit);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    work();
    // Restores the limit and then the handler, so the rest of the test writes under the original
    // limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
}

// The rows of one body table as the file on disk holds them: key -> (size, extension).
std::map<int, std::pair<int, QString>> SavedRows(const TestArchive& archive, const QString& table,
                                                 const char* key, const char* size,
                                                 const char* extension)
{
    // Loads the table's file afresh rather than the live dataset, so only what was written to disk
    // counts.
    Table rows;
    QString error;
    EXPECT_TRUE(rows.LoadFromFile(archive.TablePath(table), &error)) << error.toStdString();
    std::map<int, std::pair<int, QString>> result;
    const int k = rows.RequireField(QString::fromLatin1(key));
    const int s = rows.RequireField(QString::fromLatin1(size));
    const int e = rows.RequireField(QString::fromLatin1(extension));
    for (int slot = rows.NextLiveSlot(0); slot < rows.SlotCount();
         slot = rows.NextLiveSlot(slot + 1)) {
        // A body updated in place must keep one row; a second row for the same key means an upload
        // appended instead of replacing.
        EXPECT_EQ(result.count(rows.AsInteger(slot, k)), 0u) << "two rows for one body";
        result[rows.AsInteger(slot, k)] = {rows.AsInteger(slot, s), rows.AsText(slot, e)};
    }
    return result;
}

class BodyFilesTest : public ::testing::Test
{
protected:
    // Must follow every AddRow of a test, since DataModuleCreate reads the tables as they stand
    // then; pack stays null until this runs.
    void Load()
    {
        ASSERT_TRUE(archive.IsValid());
        QString error;
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
        pack = std::make_unique<TDbpack>(files);
    }

    QString Blob(const QString& name) const { return archive.BlobFolder() + name; }
    // Comes from pack, so it is usable only after Load.
    QString Buffer() const { return pack->BufferFilePath(); }

    // The body folder's files other than those named: what a copy may have left behind.
    QStringList LeftoversBesides(const QStringList& expected) const
    {
        // Only files are listed, so the "folder" subfolder made by some tests never shows up as a
        // leftover.
        QStringList names = QDir(archive.BlobFolder()).entryList(QDir::Files);
        for (const QString& name : expected)
            names.removeAll(name);
        return names;
    }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    std::unique_ptr<TDbpack> pack;
};

// One entry per kind of body: the file name its id 7 gets, the table and columns its row goes to,
// and member pointers to its TDbpack calls; a kind with no table is uploaded through uploadPlain.
struct BodyKind
{
    const char* name;
    const char* fileName; // of id 7
    const char* table;    // nullptr: no row
    const char* key;
    const char* size;
    const char* extension;
    int (TDbpack::*upload)(int, int, const QString&);
    int (TDbpack::*uploadPlain)(int, int);
    int (TDbpack::*download)(int, int, TDbpack::CopyProgress*); // nullptr: none
};

const BodyKind kBodyKinds[] = {
    {"document body", "DNT7.blb", "TEXTDOCS", "TEXTDOCSID", "TEXTDOCSIZE", "TEXTEXTENT",
     &TDbpack::BufferToDocumentBody, nullptr, &TDbpack::DocumentBodyToBuffer},
    {"thumbnail", "THB7.blb", "TXTHUMBS", "THMBID", "THMBSIZE", "THMBEXTENT",
     &TDbpack::BufferToThumbnail, nullptr, &TDbpack::ThumbnailToBuffer},
    {"template body", "SHL7.blb", "TEMPLBODIES", "TMBDID", "TMBDSIZE", "TMBDEXTENT",
     &TDbpack::BufferToTemplateBody, nullptr, nullptr},
    {"plain blob", "STN7.blb", nullptr, nullptr, nullptr, nullptr, nullptr,
     &TDbpack::BufferToPlainBlob, &TDbpack::PlainBlobToBuffer},
};

// Dispatches through whichever member pointer the kind sets; in kBodyKinds each kind sets exactly
// one of upload and uploadPlain, and the plain call takes no extension.
int Upload(TDbpack& pack, const BodyKind& kind, int id, const QString& extension)
{
    return kind.upload ? (pack.*kind.upload)(1, id, extension) : (pack.*kind.uploadPlain)(1, id);
}

TEST_F(BodyFilesTest, UploadThenDownloadRoundTripsBytesAndRows)
{
    Load();
    for (const BodyKind& kind : kBodyKinds) {
        SCOPED_TRACE(kind.name);
        // 5000 bytes now and 300 next: a file overwritten without truncation would still hold 4700
        // bytes of the first upload after the second.
        const QByteArray first = Pattern(5000, 'a');
        WriteFile(Buffer(), first);
        ASSERT_EQ(Upload(*pack, kind, 7, "PDF"), 5000);
        EXPECT_EQ(ReadFile(Blob(kind.fileName)), first);

        // A second, shorter upload replaces the file whole and updates the row in place.
        const QByteArray second = Pattern(300, 'q');
        WriteFile(Buffer(), second);
        ASSERT_EQ(Upload(*pack, kind, 7, "txt"), 300);
        EXPECT_EQ(ReadFile(Blob(kind.fileName)), second);
        if (kind.table) {
            const auto rows = SavedRows(archive, kind.table, kind.key, kind.size, kind.extension);
            ASSERT_EQ(rows.size(), 1u);
            // The row keeps key 7 and now holds size 300 and the extension exactly as given, lower
            // case "txt".
            EXPECT_EQ(rows.at(7), (std::pair<int, QString>{300, "txt"}));
        }

        if (kind.download) {
            // The buffer is first filled with 9000 other bytes, so a download that does not
            // truncate would leave a tail after the 300 body bytes.
            WriteFile(Buffer(), Pattern(9000, 'z'));
            EXPECT_EQ((pack.get()->*kind.download)(1, 7, nullptr), 300);
            EXPECT_EQ(ReadFile(Buffer()), second);
        }
        // All four kinds share id 7 and so each leaves its own file; any other name besides the
        // buffer is a copy's leftover.
        EXPECT_EQ(LeftoversBesides({"Buffr.blb", "DNT7.blb", "THB7.blb", "SHL7.blb", "STN7.blb"}),
                  QStringList());
    }
}

TEST_F(BodyFilesTest, DocumentReaderSeesTheNewBodyWithoutReload)
{
    // Only DOCUMENTS gets a row here; the body and thumbnail rows come from the uploads
    // themselves.
    archive.AddRow("DOCUMENTS", {{"DOCID", 7}, {"DOCFOLDID", 5}});
    Load();
    WriteFile(Buffer(), Pattern(1234, 'b'));
    ASSERT_EQ(pack->BufferToDocumentBody(1, 7, "DOC"), 1234);
    WriteFile(Buffer(), Pattern(56, 'c'));
    ASSERT_EQ(pack->BufferToThumbnail(1, 7, "JPG"), 56);

    // The same TdmFiles dataset, not reloaded since Load, must already show the sizes and
    // extensions the two uploads wrote.
    ClientDataSet& documents = files.DataSet("DOCUMENTS");
    ASSERT_TRUE(documents.Locate("DOCID", 7));
    const auto document = pack->ReadDocumentRow(documents);
    EXPECT_EQ(document->BodySize, 1234);
    EXPECT_EQ(QString(document->BodyExtension), "DOC");
    EXPECT_EQ(document->ThumbSize, 56);
    EXPECT_EQ(QString(document->ThumbExtension), "JPG");
}

TEST_F(BodyFilesTest, EmptyUploadWritesAnEmptyBodyAndAZeroRow)
{
    // Starts from a 99-byte body and a matching row, so a zero-length upload must shrink both
    // rather than be skipped as nothing to do.
    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", 7}, {"TEXTDOCSIZE", 99}, {"TEXTEXTENT", "OLD"}});
    archive.WriteBlob("DNT7.blb", 99);
    Load();
    WriteFile(Buffer(), {});
    EXPECT_EQ(pack->BufferToDocumentBody(1, 7, "TXT"), 0);
    EXPECT_TRUE(QFileInfo(Blob("DNT7.blb")).isFile());
    EXPECT_EQ(QFileInfo(Blob("DNT7.blb")).size(), 0);
    const auto rows = SavedRows(archive, "TEXTDOCS", "TEXTDOCSID", "TEXTDOCSIZE", "TEXTEXTENT");
    EXPECT_EQ(rows.at(7), (std::pair<int, QString>{0, "TXT"}));
}

// A template body's row names its template document, like the rows the archive already holds;
// an older row without that column gets it on the next upload.
TEST_F(BodyFilesTest, TemplateBodyRowsNameTheirTemplateDocument)
{
    // Row 8 exists without TMDCID; id 7 has no row and gets one from its upload.
    archive.AddRow("TEMPLBODIES", {{"TMBDID", 8}, {"TMBDSIZE", 5}, {"TMBDEXTENT", "OLD"}});
    Load();
    for (const int id : {7, 8}) {
        WriteFile(Buffer(), Pattern(42, 't'));
        ASSERT_EQ(pack->BufferToTemplateBody(1, id, "TXT"), 42);
    }
    Table rows;
    QString error;
    ASSERT_TRUE(rows.LoadFromFile(archive.TablePath("TEMPLBODIES"), &error)) << error.toStdString();
    const int key = rows.RequireField(u"TMBDID");
    // RequireField on TMDCID also checks that the column now exists in the saved table.
    const int owner = rows.RequireField(u"TMDCID");
    int seen = 0;
    for (int slot = rows.NextLiveSlot(0); slot < rows.SlotCount();
         slot = rows.NextLiveSlot(slot + 1), ++seen) {
        ASSERT_FALSE(rows.IsNull(slot, owner)) << rows.AsInteger(slot, key);
        // The owner column holds the same number as the body's key, for the new row and the
        // updated one alike.
        EXPECT_EQ(rows.AsInteger(slot, owner), rows.AsInteger(slot, key));
    }
    // Two rows: 7 added, 8 updated in place.
    EXPECT_EQ(seen, 2);
}

TEST_F(BodyFilesTest, FailedCopiesKeepTheTargetAndGiveTheirCodes)
{
    Load();
    const QByteArray old = Pattern(100, 'o');
    WriteFile(Blob("target.blb"), old);
    WriteFile(Blob("source.blb"), Pattern(10, 's'));
    QDir(archive.BlobFolder()).mkdir("folder");
    // A named pipe in the body folder; copying from it is expected to be refused by file type with
    // kBodyNotPlainFile.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Blob("pipe")).constData(), 0600), 0);

    const QString notPlain = "\" is a symbolic link or a special file; it is not read";
    const struct
    {
        const char* name;
        QString source;
        QString target;
        int expected;
        QString error; // what LastFileError ends with
    } cases[] = {
        {"missing source", Blob("nothing.blb"), Blob("target.blb"), TDbpack::kMissingRecord,
         "Cannot read \"" + Blob("nothing.blb") + "\": No such file or directory"},
        {"source is a folder", Blob("folder"), Blob("target.blb"), TDbpack::kBodyNotPlainFile,
         Blob("folder") + notPlain},
        {"source is a pipe", Blob("pipe"), Blob("target.blb"), TDbpack::kBodyNotPlainFile,
         Blob("pipe") + notPlain},
        {"target folder missing", Blob("source.blb"), Blob("none/target.blb"),
         TDbpack::kTargetNotWritable,
         "Cannot write \"" + Blob("none/target.blb") + "\": No such file or directory"},
        {"target is a folder", Blob("source.blb"), Blob("folder"), TDbpack::kTargetNotWritable,
         "Cannot replace \"" + Blob("folder") + "\": Is a directory"},
    };
    // After each case the target keeps its 100 old bytes, the folder is still a folder and no
    // partial file is left; each error text ends with the system's reason, such as "No such file
    // or directory" for an absent source.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pack->CopyBlobFile(c.source, c.target), c.expected);
        EXPECT_TRUE(pack->LastFileError().endsWith(c.error)) << pack->LastFileError().toStdString();
        EXPECT_EQ(ReadFile(Blob("target.blb")), old);
        EXPECT_TRUE(QFileInfo(Blob("folder")).isDir());
        EXPECT_EQ(LeftoversBesides({"target.blb", "source.blb", "pipe"}), QStringList());
    }
}

TEST_F(BodyFilesTest, CopyReplacesALongerTargetAndReadsAReadOnlySource)
{
    Load();
    WriteFile(Blob("target.blb"), Pattern(5000, 't'));
    const QByteArray source = Pattern(40, 's');
    WriteFile(Blob("source.blb"), source);
    // The source is left without write permission; the copy only needs to read it and returns 40.
    QFile::setPermissions(Blob("source.blb"), QFile::ReadOwner | QFile::ReadGroup);

    EXPECT_EQ(pack->CopyBlobFile(Blob("source.blb"), Blob("target.blb")), 40);
    EXPECT_EQ(ReadFile(Blob("target.blb")), source);
    EXPECT_EQ(ReadFile(Blob("source.blb")), source);

    // An empty source turns the 40-byte target into a present, zero-length file rather than
    // removing it.
    WriteFile(Blob("empty.blb"), {});
    EXPECT_EQ(pack->CopyBlobFile(Blob("empty.blb"), Blob("target.blb")), 0);
    EXPECT_TRUE(QFileInfo(Blob("target.blb")).isFile());
    EXPECT_EQ(QFileInfo(Blob("target.blb")).size(), 0);
}

TEST_F(BodyFilesTest, WriteFailureMidwayKeepsTheOldBodyAndItsRow)
{
    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", 7}, {"TEXTDOCSIZE", 100}, {"TEXTEXTENT", "OLD"}});
    Load();
    const QByteArray old = Pattern(100, 'o');
    WriteFile(Blob("DNT7.blb"), old);
    // 1 MiB in the buffer against a 64 KiB file-size limit, so the write fails part way after some
    // bytes could already be written.
    WriteFile(Buffer(), Pattern(1 << 20, 'n'));

    int result = 0;
    WithFileSizeLimit(64 * 1024, [&] { result = pack->BufferToDocumentBody(1, 7, "NEW"); });

    // The failure comes back as kCopyFailed, and LastFileError names the body file with the
    // system's reason.
    EXPECT_EQ(result, TDbpack::kCopyFailed);
    EXPECT_EQ(pack->LastFileError(), "Cannot write \"" + Blob("DNT7.blb") + "\": File too large");
    // The old 100 bytes are intact and the folder holds nothing else, so the failed write left no
    // trace.
    EXPECT_EQ(ReadFile(Blob("DNT7.blb")), old);
    EXPECT_EQ(LeftoversBesides({"Buffr.blb", "DNT7.blb"}), QStringList());
    // Neither the saved row nor the live TEXTDOCSR dataset takes the new size or extension.
    const auto rows = SavedRows(archive, "TEXTDOCS", "TEXTDOCSID", "TEXTDOCSIZE", "TEXTEXTENT");
    EXPECT_EQ(rows.at(7), (std::pair<int, QString>{100, "OLD"}));
    ClientDataSet& live = files.DataSet("TEXTDOCSR");
    ASSERT_TRUE(live.Locate("TEXTDOCSID", 7));
    EXPECT_EQ(live.AsText("TEXTEXTENT"), "OLD");
}

// On a full disk every road that stores a body says which file could not be written and why,
// which is the whole message the user is shown; nothing of the copy stays.
TEST_F(BodyFilesTest, AFailedBodyWriteNamesTheFileAndTheReason)
{
    archive.AddRow("DOCUMENTS", {{"DOCID", 7}, {"DOCFOLDID", 301}, {"DOCLIFESTUS", 1503}});
    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", 7}, {"TEXTDOCSIZE", 4}, {"TEXTEXTENT", "TXT"}});
    Load();
    // A 4-byte old body that must still read "body" after every failed route below.
    WriteFile(Blob("DNT7.blb"), "body");
    WriteFile(Buffer(), Pattern(300, 'n'));
    QStringList shown;
    // Installs a seam that records each text passed to the message box and answers Abort; shownFor
    // reinstalls it the same way.
    const auto showInto = [&shown] {
        vardomel::MessageBoxSeam::Install([&shown](const QString& text, int, int) {
            shown << text;
            return int(vardomel::MessageBoxSeam::AnswerAbort);
        });
    };
    showInto();
    const auto fullDisk = [](const QString& file) {
        return "Cannot write \"" + file + "\": No space left on device";
    };
    // The result code, the noted error and the one box ShowError raises must all carry the same
    // expected text.
    const auto check = [&](int result, const QString& expected) {
        EXPECT_EQ(result, TDbpack::kCopyFailed);
        EXPECT_EQ(pack->LastFileError(), expected);
        shown.clear();
        pack->ShowError(result);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.front(), expected);
    };
    for (const BodyKind& kind : kBodyKinds) {
        SCOPED_TRACE(kind.name);
        // Each route gets its own FileFaults inside the loop body; the expected message names the
        // file TransferBodyFile gives for id 8 and the kind's index in kBodyKinds plus one, e.g. 2
        // for the thumbnail.
        FileFaults faults(1);
        check(Upload(*pack, kind, 8, "NEW"),
              fullDisk(pack->TransferBodyFile(int(&kind - kBodyKinds) + 1, 8)));
    }
    {
        SCOPED_TRACE("staged upload");
        QString staged;
        FileFaults faults(1);
        check(pack->StageBodyFile(Buffer(), Blob("DNT7.blb"), nullptr, &staged),
              fullDisk(Blob("DNT7.blb")));
        // A failed staging hands back no staged path.
        EXPECT_TRUE(staged.isEmpty());
    }
    {
        SCOPED_TRACE("staged upload on a worker thread");
        // Sets a known window-side error first from a copy between two missing files, so any
        // change made by the worker would show.
        ASSERT_EQ(pack->CopyBlobFile(Blob("DNT404.blb"), Blob("DNT405.blb")),
                  TDbpack::kMissingRecord);
        const QString windowError = pack->LastFileError();
        QString staged;
        int result = 0;
        FileFaults faults(1);
        // Runs the staging on another thread and joins before checking, so result and staged are
        // complete when read.
        std::thread([&] {
            result = pack->StageBodyFile(Buffer(), Blob("DNT7.blb"), nullptr, &staged);
        }).join();
        // The worker's error does not replace this thread's LastFileError until
        // TakeFileErrorOfWorker is called here.
        EXPECT_EQ(pack->LastFileError(), windowError) << "set from the worker";
        pack->TakeFileErrorOfWorker();
        check(result, fullDisk(Blob("DNT7.blb")));
        pack->TakeFileErrorOfWorker(); // nothing more handed back: the error stays
        EXPECT_EQ(pack->LastFileError(), fullDisk(Blob("DNT7.blb")));
    }
    {
        SCOPED_TRACE("old version");
        FileFaults faults(1);
        // NewVersion of id 7 writes a body file whose name starts with DNT in the body folder;
        // only that prefix and the reason are checked.
        const int result = pack->NewVersion(1, 7, {});
        EXPECT_TRUE(
            pack->LastFileError().startsWith("Cannot write \"" + archive.BlobFolder() + "DNT"));
        check(result, pack->LastFileError());
        EXPECT_TRUE(pack->LastFileError().endsWith(": No space left on device"));
    }
    // Removes the recording seam so boxes raised by later calls are not collected into shown by
    // accident.
    vardomel::MessageBoxSeam::Install(nullptr);
    EXPECT_EQ(ReadFile(Blob("DNT7.blb")), "body");
    EXPECT_EQ(LeftoversBesides({"Buffr.blb", "DNT7.blb"}), QStringList());

    // The text ShowError shows for a result code.
    const auto shownFor = [&](int resultCode) {
        shown.clear();
        showInto();
        pack->ShowError(resultCode);
        vardomel::MessageBoxSeam::Install(nullptr);
        // Any count other than one box comes back as a text such as "<0 boxes>", which fails every
        // text comparison below.
        return shown.size() == 1 ? shown.front() : QStringLiteral("<%1 boxes>").arg(shown.size());
    };
    // A later failure of another kind does not borrow the text.
    const QString tooLarge = shownFor(TDbpack::kBodyTooLarge);
    EXPECT_FALSE(tooLarge.contains("No space left")) << tooLarge.toStdString();

    // Nor does a later operation that fails with the same code for a reason of its own.
    ASSERT_EQ(pack->CopyBlobFile(Blob("DNT404.blb"), Buffer()), TDbpack::kMissingRecord);
    ASSERT_TRUE(pack->LastFileError().contains("DNT404.blb"));
    ASSERT_EQ(pack->NewVersion(1, 404, {}), TDbpack::kMissingRecord);
    const QString missing = shownFor(TDbpack::kMissingRecord);
    // ShowError shows the archive's own text starting "Missing record", not the earlier copy's
    // file error.
    EXPECT_TRUE(missing.startsWith("Missing record")) << missing.toStdString();
    EXPECT_FALSE(missing.contains("DNT404.blb")) << missing.toStdString();
}

// A failure noted with its file and the system's reason is shown as that text, with no archive
// error of its code before it as its cause: "Missing record" is no cause of a body that cannot
// be read, nor "User has no BLOB " of one that cannot be replaced.
TEST_F(BodyFilesTest, AFileFailureIsShownAsTheFileErrorWithNoOtherCause)
{
    Load();
    WriteFile(Buffer(), "buffer");
    // A folder stands at the place of body DNT9.blb, so replacing it fails with "Is a directory".
    ASSERT_TRUE(QDir().mkdir(Blob("DNT9.blb")));
    QStringList shown;
    vardomel::MessageBoxSeam::Install([&shown](const QString& text, int, int) {
        shown << text;
        return int(vardomel::MessageBoxSeam::AnswerAbort);
    });
    const struct
    {
        const char* name;
        QString source, target;
        int code;
        QString text;
    } cases[] = {
        {"source missing", Blob("DNT404.blb"), Buffer(), TDbpack::kMissingRecord,
         "Cannot read \"" + Blob("DNT404.blb") + "\": No such file or directory"},
        {"target a folder", Buffer(), Blob("DNT9.blb"), TDbpack::kTargetNotWritable,
         "Cannot replace \"" + Blob("DNT9.blb") + "\": Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        const int result = pack->CopyBlobFile(c.source, c.target);
        ASSERT_EQ(result, c.code);
        pack->ShowError(result);
        // Exactly one box, holding the file error alone; no archive text for the code comes before
        // it.
        EXPECT_EQ(shown, QStringList{c.text});
    }
    vardomel::MessageBoxSeam::Install(nullptr);
}

TEST_F(BodyFilesTest, BodiesOfTwoGibibytesAreRefused)
{
    Load();
    const QByteArray old = Pattern(100, 'o');
    WriteFile(Blob("DNT7.blb"), old);
    // 1 << 31 is 2147483648, one more than the largest int, so the size cannot come back as a
    // positive int result; the sparse buffer takes no space.
    MakeSparseFile(Buffer(), qint64(1) << 31);

    EXPECT_EQ(pack->BufferToDocumentBody(1, 7, "ISO"), TDbpack::kBodyTooLarge);
    EXPECT_EQ(ReadFile(Blob("DNT7.blb")), old);
    // No row is created for id 7 either.
    EXPECT_TRUE(SavedRows(archive, "TEXTDOCS", "TEXTDOCSID", "TEXTDOCSIZE", "TEXTEXTENT").empty());

    QByteArray stream("kept");
    // BufferToStream refuses the same size and leaves the stream's old bytes.
    EXPECT_EQ(pack->BufferToStream(1, stream), TDbpack::kBodyTooLarge);
    EXPECT_EQ(stream, "kept");
    EXPECT_EQ(LeftoversBesides({"Buffr.blb", "DNT7.blb"}), QStringList());
}

TEST_F(BodyFilesTest, BufferToStreamGivesExactlyTheBufferBytes)
{
    Load();
    QByteArray stream("previous content that is longer than the buffer");
    // Without a buffer file the stream keeps its earlier bytes.
    EXPECT_EQ(pack->BufferToStream(1, stream), TDbpack::kBufferMissing);
    EXPECT_EQ(stream, "previous content that is longer than the buffer");

    const QByteArray content = Pattern(20, 'x');
    WriteFile(Buffer(), content);
    EXPECT_EQ(pack->BufferToStream(1, stream), 20);
    EXPECT_EQ(stream, content); // no tail of the longer stream

    WriteFile(Buffer(), {});
    // An empty buffer leaves an empty stream.
    EXPECT_EQ(pack->BufferToStream(1, stream), 0);
    EXPECT_TRUE(stream.isEmpty());
}

TEST_F(BodyFilesTest, DownloadOfAMissingBodyKeepsTheBuffer)
{
    Load();
    WriteFile(Buffer(), "buffer");
    // Neither a body nor a thumbnail file exists for id 7; both downloads give kMissingRecord
    // without truncating the buffer.
    EXPECT_EQ(pack->DocumentBodyToBuffer(1, 7), TDbpack::kMissingRecord);
    EXPECT_EQ(pack->ThumbnailToBuffer(1, 7), TDbpack::kMissingRecord);
    EXPECT_EQ(ReadFile(Buffer()), "buffer");
}

// Records each (copied, total) report and answers false at the chunks-th call, so CancelAfter(1)
// stops the copy at its first report.
class CancelAfter : public TDbpack::CopyProgress
{
public:
    explicit CancelAfter(int chunks) : chunks_(chunks) {}
    bool Continue(qint64 copied, qint64 total) override
    {
        calls.push_back({copied, total});
        return int(calls.size()) < chunks_;
    }
    std::vector<std::pair<qint64, qint64>> calls;

private:
    int chunks_;
};

TEST_F(BodyFilesTest, ProgressIsToldPerChunkAndCanStopTheCopy)
{
    Load();
    // Two whole chunks plus 10 bytes, so a full copy reports at least twice and the last report is
    // (size, size).
    const qint64 size = 2 * TDbpack::kCopyChunk + 10;
    MakeSparseFile(Blob("source.blb"), size);
    WriteFile(Blob("target.blb"), "old");

    // A limit of 100 calls is never reached for a three-chunk file, so the copy completes.
    CancelAfter all(100);
    EXPECT_EQ(pack->CopyBlobFile(Blob("source.blb"), Blob("copy.blb"), &all), int(size));
    EXPECT_EQ(QFileInfo(Blob("copy.blb")).size(), size);
    ASSERT_GE(all.calls.size(), 2u);
    EXPECT_EQ(all.calls.back(), (std::pair<qint64, qint64>{size, size}));

    CancelAfter first(1);
    EXPECT_EQ(pack->CopyBlobFile(Blob("source.blb"), Blob("target.blb"), &first),
              TDbpack::kCopyCancelled);
    // Cancelled: target.blb still holds "old" and no partial copy is left beside it.
    EXPECT_EQ(ReadFile(Blob("target.blb")), "old");
    EXPECT_EQ(LeftoversBesides({"source.blb", "target.blb", "copy.blb"}), QStringList());
}

class FolderBlobSizeTest : public BodyFilesTest
{
protected:
    void AddFolder(int id, int master)
    {
        archive.AddRow("FOLDERS", {{"FOLDID", id}, {"FOLDMASTERID", master}});
    }
    // The life state defaults to 1503; a test passes another value where it needs one.
    void AddDocument(int id, int folder, int lifeState = 1503)
    {
        archive.AddRow("DOCUMENTS",
                       {{"DOCID", id}, {"DOCFOLDID", folder}, {"DOCLIFESTUS", lifeState}});
    }
};

TEST_F(FolderBlobSizeTest, SumsBodiesAndThumbnailsOfTheWholeTree)
{
    AddFolder(50, 2);
    AddFolder(51, 50);
    AddFolder(52, 51);
    AddFolder(60, 2); // not below 50
    AddDocument(501, 50);
    AddDocument(502, 50, 1546); // an old version counts too
    AddDocument(503, 50);       // no files at all
    AddDocument(511, 51);
    AddDocument(601, 60);
    archive.WriteBlob("DNT501.blb", 60);
    archive.WriteBlob("THB501.blb", 25);
    archive.WriteBlob("DNT502.blb", 15);
    archive.WriteBlob("DNT511.blb", 10);
    archive.WriteBlob("SHL511.blb", 1000); // template bodies are not counted
    archive.WriteBlob("STN50.blb", 1000);  // nor plain blobs
    archive.WriteBlob("DNT601.blb", 1000);
    Load();

    // Folder 50 counts 501's body 60 and thumbnail 25, 502's body 15 and, from child folder 51,
    // 511's body 10: 110. Folder 60, the SHL and STN files are left out.
    EXPECT_EQ(pack->FolderBlobSize(50), 110);
    // A second argument of 1000 gives 1110, the same 110 plus 1000.
    EXPECT_EQ(pack->FolderBlobSize(50, 1000), 1110);
    EXPECT_EQ(pack->FolderBlobSize(51), 10);
    // Folder 52 holds no document, and the unknown folder 999 also gives 0 rather than an error.
    EXPECT_EQ(pack->FolderBlobSize(52), 0);
    EXPECT_EQ(pack->FolderBlobSize(999), 0);
}

TEST_F(FolderBlobSizeTest, TotalsBeyondFourGibibytesAndCyclesCountEachFileOnce)
{
    AddFolder(50, 52); // a damaged tree: 50 -> 51 -> 52 -> 50
    AddFolder(51, 50);
    AddFolder(52, 51);
    AddDocument(501, 50);
    AddDocument(511, 51);
    AddDocument(521, 52);
    Load();
    // Two such files make 6 GiB, beyond any 32-bit count, so the totals are compared as qint64.
    const qint64 big = qint64(3) << 30; // sparse
    MakeSparseFile(Blob("DNT501.blb"), big);
    MakeSparseFile(Blob("THB511.blb"), big);
    archive.WriteBlob("DNT521.blb", 5);

    // From any folder of the cycle each of the three files is counted once: 3 GiB + 3 GiB + 5
    // bytes.
    EXPECT_EQ(pack->FolderBlobSize(50), 2 * big + 5);
    EXPECT_EQ(pack->FolderBlobSize(52), 2 * big + 5);
}

} // namespace

namespace {

// Body files that are not the archive's own plain files: a link to a file outside the archive
// (whose content must never be copied in or out) and a pipe. Download, copy, new version and
// size all refuse them with an error that names the file.
TEST_F(FolderBlobSizeTest, LinkAndSpecialBodiesAreRefused)
{
    AddFolder(3, 1);
    AddDocument(7, 3);
    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", 7}, {"TEXTDOCSIZE", 6}, {"TEXTEXTENT", "TXT"}});
    Load();
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // Content outside the archive that no body operation may copy in or out.
    WriteFile(outside.filePath("secret"), "secret");

    const struct
    {
        const char* kind;
        std::function<bool(const QString&)> make;
    } bodies[] = {
        {"link",
         [&](const QString& path) { return QFile::link(outside.filePath("secret"), path); }},
        {"pipe",
         [](const QString& path) {
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         }},
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body.kind);
        const QString bodyFile = Blob("DNT7.blb");
        // Removes the previous iteration's link or pipe so the next kind can be made at the same
        // path.
        QFile::remove(bodyFile);
        ASSERT_TRUE(body.make(bodyFile));
        WriteFile(Buffer(), "buffer");
        // Each refusal returns kBodyNotPlainFile and names the body file; the qint64 parameter
        // lets FolderBlobSize's result be checked the same way.
        const auto expectRefused = [&](qint64 result) {
            EXPECT_EQ(result, TDbpack::kBodyNotPlainFile);
            EXPECT_TRUE(pack->LastFileError().contains(bodyFile))
                << pack->LastFileError().toStdString();
        };

        expectRefused(pack->DocumentBodyToBuffer(1, 7));
        EXPECT_EQ(ReadFile(Buffer()), "buffer");
        expectRefused(pack->CopyBlobFile(bodyFile, Blob("copy.blb")));
        EXPECT_FALSE(QFile::exists(Blob("copy.blb")));
        expectRefused(pack->FolderBlobSize(3));
        expectRefused(pack->NewVersion(1, 7, QString()));
        // NewVersion is refused before adding a version row: DOCUMENTS still holds only document
        // 7.
        EXPECT_EQ(files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount(), 1) << "no version row";
    }
}

} // namespace
