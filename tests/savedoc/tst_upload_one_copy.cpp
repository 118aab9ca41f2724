// Uploads from a disk file in one copy, through the real progress dialog on the demo archive:
// the file goes straight into a flushed file beside its body, the commit puts it in place
// with the body's row, and a cancel or a failure leaves neither body, row nor staged file.

#include "transferfixture.h"

#include "client/dialogs/uDlgUpload.h"
#include "client/dialogs/uTransferWorker.h"
#include "data/uArchParameters.h"
#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/ulpkgArch.h"
#include "platform/core/atomicfile.h"
#include "platform/core/filecommit.h"
#include "platform/core/messageseam.h"

#include <QDialog>
#include <QFile>
#include <QMetaObject>
#include <QPushButton>

#include <future>
#include <memory>

namespace {

// Stages an upload from a disk file into a temporary file in the body folder, then commits it
// together with the body's row. FileToBody copies the source through the progress dialog into a
// TlpkgArch::StagedBody. UploadBody with that staged body then puts the file in place and writes
// its row, and a staged body that is dropped without being stored leaves nothing behind. The
// fixture logs on and records the document's old body, its row and a seeded buffer file, and
// ExpectNothingChanged compares against these. Hooks on the worker's chunks and on the file steps
// let tests cancel during the copy or inject faults.
constexpr int kBusy = -27101;
constexpr int kLoggedOff = -27146;
constexpr int kMissingRecord = -27004;
// Result codes the fault cases expect: kCopyFailed when the staged copy fails and kSaveFailed when
// the table write at the commit fails.
constexpr int kCopyFailed = -27127;
constexpr int kSaveFailed = -27001;
constexpr int kYes = 6;
constexpr int kNo = 7;

class OneCopyUpload : public TransferFixture
{
protected:
    // Each test starts logged on, with a document that has exactly one body row and a buffer file
    // of known content. This gives ExpectNothingChanged its baseline.
    void SetUp() override
    {
        TransferFixture::SetUp();
        ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
        document = DocumentWithBody();
        ASSERT_GT(document.DOCID, 0);
        oldBody = ReadFile(BodyFileOf(document.DOCID));
        oldRows = BodyRows(document.DOCID);
        ASSERT_EQ(oldRows.size(), 1);
        WriteFile(pack().BufferFilePath(), "buffer before");
    }
    // The hooks are cleared before the base teardown so that lambdas capturing a test's locals do
    // not outlive the test.
    void TearDown() override
    {
        TransferWorker::SetChunkHook(nullptr);
        vardomel::SetFileFaultHook(nullptr);
        TransferFixture::TearDown();
    }

    // The file name carries the size, so sources of different sizes get separate files, while
    // equal sizes reuse and overwrite one file.
    QString Source(const QByteArray& content)
    {
        const QString path = disk.filePath(QStringLiteral("upload %1.dat").arg(content.size()));
        WriteFile(path, content);
        return path;
    }

    // The body folder's files that a commit would take as its temporary files.
    QStringList StagedFiles() const
    {
        QStringList staged;
        // Entries are filtered by FileCommit's own naming rule, so any leftover temporary file
        // counts, whatever its exact name.
        for (const QString& name : FolderEntries(session.Dbpack->BlobFolder)) {
            if (vardomel::FileCommit::IsTemporaryName(name))
                staged << name;
        }
        return staged;
    }

    // Each TEXTDOCS row of the document as "size extension".
    QStringList BodyRows(int id)
    {
        vardomel::Table& rows = session.Files->TableOf(TdmFiles::TEXTDOCS_FILE);
        QStringList found;
        // Find returns each slot whose TEXTDOCSID equals id; an empty list means the document has
        // no row.
        for (int slot : rows.Find(rows.RequireField(u"TEXTDOCSID"), id))
            found << QStringLiteral("%1 %2")
                         .arg(rows.AsInteger(slot, rows.RequireField(u"TEXTDOCSIZE")))
                         .arg(rows.AsText(slot, rows.RequireField(u"TEXTEXTENT")));
        return found;
    }

    // The body, its row and the buffer file are as before the upload, and nothing is staged.
    void ExpectNothingChanged()
    {
        EXPECT_EQ(ReadFile(BodyFileOf(document.DOCID)), oldBody);
        EXPECT_EQ(BodyRows(document.DOCID), oldRows);
        EXPECT_EQ(ReadFile(pack().BufferFilePath()), "buffer before");
        EXPECT_TRUE(StagedFiles().isEmpty()) << StagedFiles().join(' ').toStdString();
        EXPECT_FALSE(cache().Busy);
    }

    // Presses Cancel after the copy's first chunk; the copy waits there until the log-off
    // question is asked, so the Cancel always meets it under way.
    void PressCancelDuringCopy()
    {
        // The promise links the two hooks: the worker's chunk hook blocks on its shared future,
        // and the message box hook sets the promise when the question is asked. Each call makes a
        // new promise, because a set promise cannot be set again.
        auto asked = std::make_shared<std::promise<void>>();
        TransferWorker::SetChunkHook(
            [waitForQuestion = asked->get_future().share(), first = true]() mutable {
                if (std::exchange(first, false))
                    waitForQuestion.wait();
            });
        // This replaces the fixture's message hook so that asking the question also releases the
        // waiting worker; buttons are recorded as 0.
        vardomel::MessageBoxSeam::Install([this, asked](const QString& text, int type, int) {
            Messages.push_back({text, type, 0});
            asked->set_value();
            return Answer;
        });
        // Cancel is queued only on the first progressed signal, once a chunk has been reported;
        // later progress signals are ignored.
        WhileShown = [](QDialog& dialog) {
            auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"));
            QObject::connect(static_cast<TdlgUpload*>(&dialog), &TdlgUpload::progressed, cancel,
                             [cancel, pressed = false](qint64, qint64) mutable {
                                 if (!std::exchange(pressed, true))
                                     QMetaObject::invokeMethod(cancel, &QPushButton::click,
                                                               Qt::QueuedConnection);
                             });
        };
    }

    TDOCUMENT document;
    QByteArray oldBody;
    QStringList oldRows;
};

TEST_F(OneCopyUpload, AFileBecomesTheBodyWithItsExactBytesAndRowWithoutTheBufferFile)
{
    // The cases cover an empty file, a single byte, a read-only source of one MiB, and more than
    // two chunks with a remainder.
    const struct
    {
        const char* name;
        int size;
        bool readOnly;
    } cases[] = {
        {"empty", 0, false},
        {"one byte", 1, false},
        {"one MiB, read-only", 1 << 20, true},
        {"not a multiple of the chunk", int(2 * TDbpack::kCopyChunk + 12345), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Windows.clear();
        // The body is read on each pass, because the previous pass replaced it.
        const QByteArray before = ReadFile(BodyFileOf(document.DOCID));
        const QByteArray content = Pattern(c.size, c.size);
        const QString source = Source(content);
        // Owner-read only, to show the copy needs nothing beyond read access to its source.
        if (c.readOnly)
            QFile::setPermissions(source, QFile::ReadOwner);
        TlpkgArch::StagedBody staged;

        EXPECT_EQ(package().FileToBody(source, TlpkgArch::DocumentBody, document.DOCID, staged),
                  c.size);
        ASSERT_EQ(Windows.size(), 1u);
        EXPECT_EQ(Windows[0].Title, "Uploading...");
        EXPECT_EQ(Windows[0].Info, "Uploading file ");
        EXPECT_EQ(Windows[0].Name, source);
        EXPECT_EQ(ReadFile(BodyFileOf(document.DOCID)), before); // not in place before the store
        // FileToBody leaves exactly one staged file in the body folder.
        EXPECT_EQ(StagedFiles().size(), 1);

        // The commit moves the staged file into place and writes the row: " dat " becomes DAT and
        // the size column takes the byte count. Nothing stays staged, and the buffer file is never
        // touched.
        EXPECT_EQ(package().UploadBody(document.DOCID, " dat ", TlpkgArch::DocumentBody, staged),
                  c.size);
        EXPECT_EQ(ReadFile(BodyFileOf(document.DOCID)), content);
        EXPECT_EQ(BodyRows(document.DOCID), QStringList{QStringLiteral("%1 DAT").arg(c.size)});
        EXPECT_EQ(ReadFile(pack().BufferFilePath()), "buffer before");
        EXPECT_TRUE(StagedFiles().isEmpty());
        EXPECT_TRUE(Messages.empty());
        EXPECT_FALSE(cache().Busy);
    }
}

TEST_F(OneCopyUpload, EachBodyTypeGoesToItsOwnFileAndRow)
{
    // Every type uses the same id, so the checks show the types do not share a file or a row.
    const int id = 777001;
    const QString blobs = session.Dbpack->BlobFolder;
    const struct
    {
        int type;
        QString file;
        int table; // 0: no row
        const char16_t* key;
        const char16_t* size;
    } cases[] = {
        {TlpkgArch::Thumbnail, BodyFiles::ThumbnailFile(blobs, id), TdmFiles::TXTHUMBS_FILE,
         u"THMBID", u"THMBSIZE"},
        {TlpkgArch::TemplateBody, BodyFiles::TemplateBodyFile(blobs, id),
         TdmFiles::TEMPLBODIES_FILE, u"TMBDID", u"TMBDSIZE"},
        {TlpkgArch::PlainBody, BodyFiles::PlainBlobFile(blobs, id), 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The size differs by type, so a body written to another type's file would not match its
        // content.
        const QByteArray content = Pattern(4000 + c.type, c.type);
        TlpkgArch::StagedBody staged;
        ASSERT_EQ(package().FileToBody(Source(content), c.type, id, staged), content.size());
        EXPECT_EQ(package().UploadBody(id, "bin", c.type, staged), content.size());

        EXPECT_EQ(ReadFile(c.file), content);
        // PlainBody has no table, so only its file is checked.
        if (c.table != 0) {
            vardomel::Table& rows = session.Files->TableOf(c.table);
            const auto found = rows.Find(rows.RequireField(c.key), id);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(rows.AsInteger(found.front(), rows.RequireField(c.size)), content.size());
        }
    }
    EXPECT_EQ(ReadFile(pack().BufferFilePath()), "buffer before");
    EXPECT_TRUE(StagedFiles().isEmpty());
}

TEST_F(OneCopyUpload, AMissingSourceOrAnUnstagedBodyStoresNothing)
{
    TlpkgArch::StagedBody staged;
    // A missing source leaves staged empty. Storing an empty staged body then returns
    // kWrongParameters and changes nothing.
    EXPECT_EQ(package().FileToBody(disk.filePath("gone.dat"), TlpkgArch::DocumentBody,
                                   document.DOCID, staged),
              kMissingRecord);
    EXPECT_TRUE(staged.IsEmpty());
    EXPECT_EQ(package().UploadBody(document.DOCID, "DAT", TlpkgArch::DocumentBody, staged),
              TDbpack::kWrongParameters);
    ExpectNothingChanged();
}

TEST_F(OneCopyUpload, AStagedBodyDroppedUnstoredLeavesNothing)
{
    {
        // staged goes out of scope unstored at the closing brace; the check after the block shows
        // that dropping it removed its staged file.
        TlpkgArch::StagedBody staged;
        ASSERT_EQ(package().FileToBody(Source(Pattern(5000)), TlpkgArch::Thumbnail, document.DOCID,
                                       staged),
                  5000);
        EXPECT_EQ(StagedFiles().size(), 1);
        // Stored for another body than it was copied for: refused, still staged.
        EXPECT_EQ(package().UploadBody(document.DOCID, "JPG", TlpkgArch::DocumentBody, staged),
                  TDbpack::kWrongParameters);
    }
    ExpectNothingChanged();
}

TEST_F(OneCopyUpload, CancelDuringTheCopyEndsItOnYesAndLetsItFinishOnNo)
{
    // Three chunks leave later chunks still to come when the queued Cancel is handled.
    const QByteArray content = Pattern(int(3 * TDbpack::kCopyChunk));
    const QString source = Source(content);
    PressCancelDuringCopy();
    Answer = kNo;
    {
        TlpkgArch::StagedBody staged;
        EXPECT_EQ(package().FileToBody(source, TlpkgArch::DocumentBody, document.DOCID, staged),
                  content.size());
        EXPECT_EQ(Messages.size(), 1u);
        EXPECT_FALSE(pack().Disconnected);
        EXPECT_FALSE(staged.IsEmpty());
    }
    ExpectNothingChanged();

    // The hooks are armed again with a new promise, and Messages is cleared because the first
    // round recorded its question there.
    PressCancelDuringCopy();
    Messages.clear();
    Answer = kYes;
    TlpkgArch::StagedBody staged;
    // With Yes, the copy ends, the session logs off, and staged stays empty.
    EXPECT_EQ(package().FileToBody(source, TlpkgArch::DocumentBody, document.DOCID, staged),
              kLoggedOff);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(pack().Disconnected);
    EXPECT_TRUE(staged.IsEmpty());
    ExpectNothingChanged();
}

TEST_F(OneCopyUpload, CommandsAreRefusedWhileTheCopyRuns)
{
    const QString source = Source(Pattern(int(2 * TDbpack::kCopyChunk)));
    bool busyDuringCopy = false;
    std::vector<int> refused;
    // On the first progress signal, with the copy under way, the test records Busy and tries four
    // more commands; each is expected to return kBusy.
    WhileShown = [&](QDialog& dialog) {
        QObject::connect(
            static_cast<TdlgUpload*>(&dialog), &TdlgUpload::progressed, &dialog,
            [&, done = false](qint64, qint64) mutable {
                if (std::exchange(done, true))
                    return;
                busyDuringCopy = cache().Busy;
                TlpkgArch::StagedBody second;
                refused = {
                    package().FileToBody(source, TlpkgArch::DocumentBody, document.DOCID, second),
                    package().FileToBuffer(source),
                    package().UploadBody(document.DOCID, "DAT", TlpkgArch::DocumentBody),
                    package().DownloadDocumentBody(document.DOCID, disk.filePath("out.dat")),
                };
            });
    };
    TlpkgArch::StagedBody staged;

    EXPECT_EQ(package().FileToBody(source, TlpkgArch::DocumentBody, document.DOCID, staged),
              int(2 * TDbpack::kCopyChunk));

    EXPECT_TRUE(busyDuringCopy);
    EXPECT_EQ(refused, std::vector<int>(4, kBusy));
    EXPECT_EQ(Windows.size(), 1u); // no second dialog
    EXPECT_FALSE(QFile::exists(disk.filePath("out.dat")));
}

TEST_F(OneCopyUpload, AFailingFlushOrCommitLeavesNothingAndIsReported)
{
    const QString source = Source(Pattern(70000));
    // A staged copy's path starts with the body file's name and a dot, and the fault hook
    // recognises staged copies by that prefix.
    const QByteArray bodyName = QFile::encodeName(BodyFileOf(document.DOCID));
    // Copy faults hit the staged body file, so the copy returns kCopyFailed. The commit fault hits
    // the TEXTDOCS flush, so the copy returns 70000 and the store returns kSaveFailed.
    const struct
    {
        const char* name;
        vardomel::FileStep step;
        int copied;
        int stored;
        const char* failedCopy; // how a failed copy is told
    } cases[] = {
        {"writing the copy", vardomel::FileStep::Write, kCopyFailed, kCopyFailed, "Cannot write"},
        {"flush of the copy", vardomel::FileStep::Flush, kCopyFailed, kCopyFailed, "Cannot flush"},
        {"table write at the commit", vardomel::FileStep::Flush, 70000, kSaveFailed, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Messages.clear();
        // The hook returns EIO only for the chosen step on the chosen path, and 0 otherwise. A
        // negative c.copied selects the staged body file; otherwise the TEXTDOCS path is chosen.
        vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray& path) {
            const bool stagedBody = path.startsWith(bodyName + '.');
            const bool failing = c.copied < 0 ? stagedBody : path.contains("TEXTDOCS");
            return step == c.step && failing ? EIO : 0;
        });
        TlpkgArch::StagedBody staged;
        const int copied =
            package().FileToBody(source, TlpkgArch::DocumentBody, document.DOCID, staged);
        EXPECT_EQ(copied, c.copied);
        // A failed copy skips the store, so stored repeats the copy's code.
        const int stored = copied < 0 ? copied
                                      : package().UploadBody(document.DOCID, "DAT",
                                                             TlpkgArch::DocumentBody, staged);
        // The hook is cleared before the checks, so the reads and ShowError run without injected
        // faults.
        vardomel::SetFileFaultHook(nullptr);

        EXPECT_EQ(stored, c.stored);
        // A failed copy is the caller's to show, like a failed copy into the buffer file; a
        // failed store is shown by the upload road.
        EXPECT_EQ(Messages.size(), copied < 0 ? 0u : 1u);
        if (c.failedCopy) {
            // Shown, it names the body file and the system's reason.
            pack().ShowError(copied);
            ASSERT_EQ(Messages.size(), 1u);
            EXPECT_EQ(Messages.back().Text,
                      QStringLiteral("%1 \"%2\": %3")
                          .arg(c.failedCopy, BodyFileOf(document.DOCID), "Input/output error"));
        }
        // Even a failure at the commit leaves the old body, its row and the buffer file unchanged,
        // with no staged file left.
        ExpectNothingChanged();
    }
}

} // namespace
