// The facade's transfers through the real progress dialog on the demo archive: disk files
// and memory streams in and out, the busy refusals, the log-off behind Cancel, the errors of
// a download, and the dialog installed by the program's start-up.

#include "transferfixture.h"

#include "client/common/program.h"
#include "client/common/startup.h"
#include "data/uArchParameters.h"
#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"
#include "tools/mkarchive/mkarchive.h"

#include <QDialog>
#include <QFile>
#include <QMetaObject>
#include <QPushButton>

#include <functional>

namespace {

// Exercises the archive facade's transfers through the real progress dialog on a demo archive.
// Each test calls package() and then checks the result code, the dialog windows and message boxes
// the fixture records in Windows and Messages, the buffer file, and the cache's Busy flag. Answer
// sets the reply to any question the code asks, and WhileShown runs against each dialog as it is
// shown. The last test does not use the fixture: it builds the program through its start-up and
// installs its own modal hook.
constexpr int kBusy = -27101;
constexpr int kLoggedOff = -27146;
constexpr int kMissingRecord = -27004;
// Replies the message box seam hands back through Answer: kYes confirms the log-off question and
// kNo declines it.
constexpr int kYes = 6;
constexpr int kNo = 7;

using Transfers = TransferFixture;

// Presses Cancel as soon as the dialog's event loop runs, before its transfer starts.
void PressCancelOnShow(QDialog& dialog)
{
    // A queued call is delivered only when the dialog's own event loop processes events, so the
    // click lands on a dialog that is already running. If no btnCancel child is found, nothing is
    // pressed.
    QMetaObject::invokeMethod(
        &dialog,
        [&dialog] {
            if (auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("btnCancel")))
                cancel->click();
        },
        Qt::QueuedConnection);
}

TEST_F(Transfers, UploadFromDiskFileAndDownloadToDiskFile)
{
    const TDOCUMENT document = DocumentWithBody();
    ASSERT_GT(document.DOCID, 0);
    // The size is 300 KiB plus 17 bytes, so it falls on no round boundary.
    const QByteArray content = Pattern(300 * 1024 + 17);
    const QString source = disk.filePath("new contract.txt");
    WriteFile(source, content);

    // FileToBuffer returns the byte count copied into the buffer file and records exactly one
    // dlgUpload window; Busy is down again once the call returns.
    EXPECT_EQ(package().FileToBuffer(source), content.size());
    ASSERT_EQ(Windows.size(), 1u);
    EXPECT_EQ(Windows[0].ObjectName, "dlgUpload");
    EXPECT_EQ(Windows[0].Title, "Uploading...");
    EXPECT_EQ(Windows[0].Info, "Uploading file ");
    EXPECT_EQ(Windows[0].Name, source);
    EXPECT_FALSE(cache().Busy);

    // The extension " txt " is stored trimmed and upper-cased as TXT. The body file and the
    // document's BodySize both take the buffer's bytes.
    EXPECT_EQ(package().UploadBody(document.DOCID, " txt ", TlpkgArch::DocumentBody),
              content.size());
    EXPECT_EQ(ReadFile(BodyFileOf(document.DOCID)), content);
    const TDOCUMENT stored = ReadDocument(document.DOCID);
    EXPECT_EQ(stored.BodySize, content.size());
    EXPECT_EQ(stored.BodyExtension.str(), "TXT");

    const QString target = disk.filePath("downloaded.txt");
    EXPECT_EQ(package().DownloadBody(TlpkgArch::DocumentBody, document.DOCID, target, {}),
              content.size());
    EXPECT_EQ(ReadFile(target), content);
    ASSERT_EQ(Windows.size(), 2u);
    EXPECT_EQ(Windows[1].Title, "Downloading...");
    EXPECT_EQ(Windows[1].Info, "Downloading file ");
    EXPECT_EQ(Windows[1].Name, target);
    EXPECT_FALSE(cache().Busy);
    // gtest evaluates the streamed text only when the check fails, so front() is never called on
    // an empty Messages.
    EXPECT_TRUE(Messages.empty()) << Messages.front().Text.toStdString();
}

TEST_F(Transfers, StreamsGoInAndOutThroughTheDialog)
{
    const QByteArray content = Pattern(70000, 3);
    // The stream is a QByteArray. Its 70000 bytes go through the dialog into the buffer, and
    // UploadBody then stores them as plain body 9001.
    EXPECT_EQ(package().StreamToBuffer(&content), content.size());
    EXPECT_EQ(package().UploadBody(9001, "bin", TlpkgArch::PlainBody), content.size());
    EXPECT_EQ(ReadFile(BodyFiles::PlainBlobFile(pack().BlobFolder, 9001)), content);

    // out starts non-empty, so matching content afterwards shows the download replaces the
    // stream's bytes rather than appending to them.
    QByteArray out("old bytes that are longer than nothing");
    EXPECT_EQ(package().DownloadToStream(TlpkgArch::PlainBody, 9001, &out), content.size());
    EXPECT_EQ(out, content);

    ASSERT_EQ(Windows.size(), 2u);
    EXPECT_EQ(Windows[0].Info, "Uploading stream ");
    // A stream upload has no file to name, so the window's Name is empty.
    EXPECT_EQ(Windows[0].Name, "");
    EXPECT_EQ(Windows[1].Title, "Downloading...");
    EXPECT_EQ(Windows[1].Info, "Downloading stream ");
    EXPECT_FALSE(cache().Busy);
}

TEST_F(Transfers, RefusalsShowNoDialog)
{
    const QString source = disk.filePath("a.txt");
    WriteFile(source, "abc");
    const QByteArray empty;

    // An empty stream returns 0 without opening a dialog. With Busy set, the file and download
    // calls return kBusy before any window opens, and their targets are never created.
    EXPECT_EQ(package().StreamToBuffer(&empty), 0);
    cache().Busy = true;
    EXPECT_EQ(package().FileToBuffer(source), kBusy);
    EXPECT_EQ(package().BufferToFile(disk.filePath("b.txt")), kBusy);
    EXPECT_EQ(package().DownloadBody(TlpkgArch::DocumentBody, DocumentWithBody().DOCID,
                                     disk.filePath("c.txt"), {}),
              kBusy);
    cache().Busy = false;

    EXPECT_TRUE(Windows.empty());
    EXPECT_FALSE(QFile::exists(disk.filePath("b.txt")));
    EXPECT_FALSE(QFile::exists(disk.filePath("c.txt")));
}

TEST_F(Transfers, AMissingSourceFileIsReportedByTheDialogsResult)
{
    // The dialog still opens once, and its result carries kMissingRecord; Busy is cleared even on
    // this failure.
    EXPECT_EQ(package().FileToBuffer(disk.filePath("nowhere.txt")), kMissingRecord);
    EXPECT_EQ(Windows.size(), 1u);
    EXPECT_FALSE(cache().Busy);
}

TEST_F(Transfers, ConfirmedCancelLogsOffAndKeepsTheBuffer)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    ASSERT_FALSE(pack().Disconnected);
    // The buffer file is seeded so the test can show that the cancelled upload leaves it as it
    // was.
    WriteFile(pack().BufferFilePath(), "buffer before");
    const QString source = disk.filePath("upload.txt");
    WriteFile(source, Pattern(5000));
    Answer = kYes;
    WhileShown = PressCancelOnShow;

    // Cancel asks the log-off question, and Yes logs the session off. The call returns kLoggedOff,
    // the pack is disconnected, and the current employee id becomes -1.
    EXPECT_EQ(package().FileToBuffer(source), kLoggedOff);

    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "Are you shure you want to log off?!");
    EXPECT_EQ(Messages[0].Type, vardomel::MessageBoxSeam::Warning);
    EXPECT_EQ(Messages[0].Buttons, vardomel::MessageBoxSeam::Yes | vardomel::MessageBoxSeam::No);
    EXPECT_TRUE(pack().Disconnected);
    EXPECT_EQ(cache().CurrentEmployee.EMPID, -1);
    EXPECT_EQ(ReadFile(pack().BufferFilePath()), "buffer before");
    EXPECT_FALSE(cache().Busy);
}

TEST_F(Transfers, CancelAnsweredNoLetsTheTransferRun)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const QByteArray content = Pattern(5000, 2);
    const QString source = disk.filePath("upload.txt");
    WriteFile(source, content);
    // With No, the question is asked once and the upload runs to the end, filling the buffer file
    // with the source.
    Answer = kNo;
    WhileShown = PressCancelOnShow;

    EXPECT_EQ(package().FileToBuffer(source), content.size());

    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_FALSE(pack().Disconnected);
    EXPECT_EQ(ReadFile(pack().BufferFilePath()), content);
}

TEST_F(Transfers, DownloadOfAMissingBodyShowsTheErrorOnceAndWritesNothing)
{
    const TDOCUMENT document = DocumentWithBody();
    // Once the body file is removed, the download fails before any dialog opens. The error is
    // shown once as an Error box, and the target is never created.
    ASSERT_TRUE(QFile::remove(BodyFileOf(document.DOCID)));
    const QString target = disk.filePath("never.txt");

    EXPECT_EQ(package().DownloadBody(TlpkgArch::DocumentBody, document.DOCID, target, {}),
              kMissingRecord);

    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "Missing record");
    EXPECT_EQ(Messages[0].Type, vardomel::MessageBoxSeam::Error);
    EXPECT_TRUE(Windows.empty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(Transfers, BodyAndThumbnailWithoutThumbnailWritesTheBodyAndReportsTheThumbnail)
{
    const TDOCUMENT document = DocumentWithBody();
    // Only the thumbnail is removed. BodyAndThumbnail still writes the body to its target, returns
    // kMissingRecord for the thumbnail, shows one message and creates no thumbnail file.
    QFile::remove(BodyFiles::ThumbnailFile(pack().BlobFolder, document.DOCID));
    const QString body = disk.filePath("body.bin");
    const QString thumbnail = disk.filePath("thumb.bin");

    EXPECT_EQ(package().DownloadBody(TlpkgArch::BodyAndThumbnail, document.DOCID, body, thumbnail),
              kMissingRecord);

    EXPECT_EQ(ReadFile(body), ReadFile(BodyFileOf(document.DOCID)));
    EXPECT_FALSE(QFile::exists(thumbnail));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "Missing record");
}

// A body larger than one chunk is copied inside the dialog, on its worker: to a file in one
// copy that leaves the buffer file alone, to a stream through the buffer file.
TEST_F(Transfers, ALargeBodyDownloadsInOneDialogWithItsBytes)
{
    const TDOCUMENT document = DocumentWithBody();
    // Two chunks plus 12345 bytes, so the body needs more than two chunk passes.
    const QByteArray content = Pattern(int(2 * TDbpack::kCopyChunk + 12345));
    WriteFile(BodyFileOf(document.DOCID), content);
    const struct
    {
        const char* name;
        std::function<int(const QString&)> download;
    } cases[] = {
        {"to a file",
         [&](const QString& target) {
             return package().DownloadDocumentBody(document.DOCID, target);
         }},
        {"body pass",
         [&](const QString& target) {
             return package().DownloadBody(TlpkgArch::DocumentBody, document.DOCID, target, {});
         }},
    };
    QByteArray bufferWhenShown;
    // Reading the buffer file while the dialog is up checks that it is not rewritten during the
    // transfer, not only that it is restored afterwards.
    WhileShown = [&](QDialog&) { bufferWhenShown = ReadFile(pack().BufferFilePath()); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Windows.clear();
        // The buffer file is re-seeded on each pass, so both cases check against the same bytes.
        WriteFile(pack().BufferFilePath(), "buffer before");
        // The case name is part of the target's name, so the two cases write separate files.
        const QString target = disk.filePath(QStringLiteral("large-%1.bin").arg(c.name));

        EXPECT_EQ(c.download(target), content.size());

        EXPECT_EQ(Windows.size(), 1u);
        EXPECT_EQ(bufferWhenShown, "buffer before");
        EXPECT_EQ(ReadFile(target), content);
        EXPECT_EQ(ReadFile(pack().BufferFilePath()), "buffer before");
        EXPECT_TRUE(Messages.empty());
        EXPECT_FALSE(cache().Busy);
    }

    // The stream case runs after the loop. It goes through the buffer file, so only its bytes and
    // its single window are checked.
    QByteArray stream;
    Windows.clear();
    EXPECT_EQ(package().DownloadToStream(TlpkgArch::DocumentBody, document.DOCID, &stream),
              content.size());
    EXPECT_EQ(Windows.size(), 1u);
    EXPECT_EQ(stream, content);
}

TEST_F(Transfers, ConfirmedCancelOfALargeDownloadWritesNothing)
{
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    const TDOCUMENT document = DocumentWithBody();
    // The body is three whole chunks. On Yes the target is never created, and the buffer file
    // keeps its seed.
    WriteFile(BodyFileOf(document.DOCID), Pattern(int(3 * TDbpack::kCopyChunk)));
    WriteFile(pack().BufferFilePath(), "buffer before");
    const QString target = disk.filePath("large.bin");
    Answer = kYes;
    WhileShown = PressCancelOnShow;

    EXPECT_EQ(package().DownloadDocumentBody(document.DOCID, target), kLoggedOff);

    EXPECT_TRUE(pack().Disconnected);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(ReadFile(pack().BufferFilePath()), "buffer before");
    EXPECT_FALSE(cache().Busy);
}

// The program's start-up puts the real dialog behind the program's facade.
TEST(TransferStartup, TheProgramsFacadeRunsTransfersInTheProgressDialog)
{
    // The test builds a fresh demo archive in a temporary home and installs a modal hook that
    // records each dialog's object name and then runs it with exec.
    QTemporaryDir home;
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    ASSERT_TRUE(vardomel::mkarchive::WriteArchive(home.path(), options, &error))
        << error.toStdString();
    std::vector<QString> shown;
    vardomel::ModalSeam::Install([&shown](QDialog& dialog) {
        shown.push_back(dialog.objectName());
        return dialog.exec();
    });
    {
        vardomel::ProgramStartup startup(home.path(), ProductIdentity::Client());
        ASSERT_EQ(startup.CreateProgramObjects(), vardomel::StartupOk);
        startup.CreateSessionHolderAndDbpack();
        TlpkgArch* package = vardomel::Program().lpkgArch;
        ASSERT_NE(package, nullptr);

        const QString source = home.filePath("Atmp/upload.txt");
        WriteFile(source, "twelve bytes");
        // The twelve-byte file passes through the facade the start-up created and lands in its
        // Dbpack's buffer file.
        EXPECT_EQ(package->FileToBuffer(source), 12);
        EXPECT_EQ(ReadFile(vardomel::Program().Dbpack->BufferFilePath()), "twelve bytes");
    }
    // Installing an empty hook drops the recording lambda, which refers to the local vector shown.
    vardomel::ModalSeam::Install({});
    EXPECT_EQ(shown, std::vector<QString>{"dlgUpload"});
}

} // namespace
