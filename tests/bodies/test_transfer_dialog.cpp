/*
 * Drives the TdlgUpload transfer dialog through each transfer mode, checking its caption and
 * labels, the result code it ends with, the bytes that reach the buffer file, a disk file or a
 * byte stream, and how Cancel, Esc and close lead to the log-off question. The fixture builds the
 * dialog over one TDbpack with a busy flag and a counting log-off callback, and replaces the
 * message box with a seam that records each question and answers with answer. Copies run through
 * TransferWorker, whose chunk hook lets a test hold a copy after its first chunk while the
 * window's events go on.
 */
#include "../data/archivefixture.h"

#include "client/dialogs/uDlgUpload.h"
#include "client/dialogs/uTransferWorker.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "platform/core/messageseam.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

namespace {

namespace Box = vardomel::MessageBoxSeam;

// Bytes cycle through i * 31 % 253, so equal content means a byte-exact copy.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 % 253);
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void MakeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
}

struct Question
{
    QString text;
    int type;
    int buttons;
};

class TransferDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.IsValid());
        // Installed before each test so no real message box opens; a test may change answer before
        // its dialog runs.
        Box::Install([this](const QString& text, int type, int buttons) {
            questions.push_back({text, type, buttons});
            return answer;
        });
    }
    void TearDown() override
    {
        // Removes the seam and the chunk hook so neither keeps a reference into this fixture for
        // the next test.
        Box::Install(nullptr);
        TransferWorker::SetChunkHook(nullptr);
    }

    // A dialog set up like the facade does it, with the busy flag and the log-off callback.
    std::unique_ptr<TdlgUpload> MakeDialog(int mode, const QString& fileName = {})
    {
        auto dialog = std::make_unique<TdlgUpload>(pack);
        dialog->SetFileName(fileName);
        // The stream pointers are passed as they are now, so a test sets source or target before
        // calling MakeDialog.
        dialog->SetSourceStream(source);
        dialog->SetTargetStream(target);
        dialog->SetBusyFlag(&busy);
        // Counts each log-off and answers logOffEndsSession, which the cancel cases vary.
        dialog->SetLogOff([this] {
            ++logOffs;
            return logOffEndsSession;
        });
        dialog->SetTransferKind(mode);
        return dialog;
    }

    // Shows the dialog modally until it closes itself; fails the test if it never does.
    int Run(TdlgUpload& dialog)
    {
        bool timedOut = false;
        // After 20 seconds the timer closes the dialog with -1, so a hang fails this test instead
        // of blocking the run.
        QTimer::singleShot(20000, &dialog, [&] {
            timedOut = true;
            dialog.done(-1);
        });
        dialog.exec();
        EXPECT_FALSE(timedOut) << "the dialog did not close itself";
        EXPECT_FALSE(busy) << "the busy flag was left set";
        // Result is the dialog's own code, not the value exec returns.
        return dialog.Result();
    }

    // Presses Cancel from the event queue at the first progress report. The copy waits after
    // its first chunk until the question is asked, so Cancel always meets it under way; the
    // window's thread keeps running events meanwhile, or the click is never answered.
    void PressCancelDuringCopy(TdlgUpload& dialog)
    {
        auto* cancel = dialog.findChild<QPushButton*>("btnCancel");
        ASSERT_NE(cancel, nullptr);
        QObject::connect(&dialog, &TdlgUpload::progressed, cancel,
                         [cancel, pressed = false](qint64, qint64) mutable {
                             if (!std::exchange(pressed, true))
                                 QMetaObject::invokeMethod(cancel, &QPushButton::click,
                                                           Qt::QueuedConnection);
                         });
        // Shared by the hook, which waits on it at the first chunk only, and the seam, which
        // fulfils it when the log-off question is asked.
        auto asked = std::make_shared<std::promise<void>>();
        TransferWorker::SetChunkHook(
            [waitForQuestion = asked->get_future().share(), first = true]() mutable {
                if (std::exchange(first, false))
                    waitForQuestion.wait();
            });
        Box::Install([this, asked](const QString& text, int type, int buttons) {
            questions.push_back({text, type, buttons});
            asked->set_value();
            return answer;
        });
    }

    // Disk files live in the program folder, apart from the body folder.
    QString Disk(const QString& name) const { return archive.ProgramFolder() + "/" + name; }
    QString Buffer() const { return pack.BufferFilePath(); }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    TDbpack pack{files};
    // Null until a test points them at its own QByteArray; with a null stream the stream modes end
    // as kNotStarted.
    const QByteArray* source = nullptr;
    QByteArray* target = nullptr;
    bool busy = false;
    int logOffs = 0;
    bool logOffEndsSession = true;
    int answer = Box::AnswerNo;
    std::vector<Question> questions;
};

TEST_F(TransferDialogTest, TransferKindSetsCaptionAndLines)
{
    const struct
    {
        int mode;
        const char* caption;
        const char* info;
        const char* name;
    } cases[] = {
        {1, "Uploading...", "Uploading file ", "/tmp/report.pdf"},
        {2, "Downloading...", "Downloading file ", "/tmp/report.pdf"},
        {3, "Uploading...", "Uploading stream ", ""},
        {4, "Downloading...", "Downloading stream ", ""},
        {0, "File transfer", "", ""},
        {5, "File transfer", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto dialog = MakeDialog(c.mode, "/tmp/report.pdf");
        // Modes 1 and 3 upload, 2 and 4 download; only the file modes show the name, modes 0 and 5
        // fall back to "File transfer" with empty lines, and Result is kNotStarted before any run.
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(dialog->findChild<QLabel*>("lbInfo")->text(), c.info);
        EXPECT_EQ(dialog->findChild<QLabel*>("lblName")->text(), c.name);
        EXPECT_EQ(dialog->Result(), TdlgUpload::kNotStarted);
        EXPECT_EQ(dialog->Mode(), c.mode);
        EXPECT_EQ(dialog->size(), QSize(321, 165));
        EXPECT_EQ(dialog->findChild<QPushButton*>("btnCancel")->text(), "Cancel");
        EXPECT_EQ(dialog->findChild<QPushButton*>("btnCancel")->toolTip(), "Log off");
    }
}

TEST_F(TransferDialogTest, DiskFileToBuffer)
{
    const QByteArray content = Pattern(70000);
    WriteFile(Disk("in.pdf"), content);
    WriteFile(Disk("empty.txt"), {});
    const struct
    {
        const char* file;
        int expected;
        QByteArray buffer;
    } cases[] = {
        {"in.pdf", 70000, content},
        {"empty.txt", 0, QByteArray()},
        {"missing.txt", TDbpack::kMissingRecord, QByteArray()}, // buffer kept from before
    };
    // Cases share one buffer in order: the missing file finds the buffer file still there, emptied
    // by the empty.txt case before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto dialog = MakeDialog(TdlgUpload::DiskFileToBuffer, Disk(c.file));
        bool busyDuringCopy = false;
        QObject::connect(dialog.get(), &TdlgUpload::progressed,
                         [&](qint64, qint64) { busyDuringCopy = busy; });
        EXPECT_EQ(Run(*dialog), c.expected);
        EXPECT_TRUE(QFileInfo(Buffer()).isFile());
        EXPECT_EQ(ReadFile(Buffer()), c.buffer);
        // Only a copy that moves bytes reports progress, so the busy check applies to the
        // 70000-byte case alone.
        if (c.expected > 0) {
            EXPECT_TRUE(busyDuringCopy);
        }
    }
    EXPECT_TRUE(questions.empty());
}

TEST_F(TransferDialogTest, BufferToDiskFile)
{
    auto noBuffer = MakeDialog(TdlgUpload::BufferToDiskFile, Disk("out.bin"));
    // No buffer yet: kMissingRecord, and out.bin is never created.
    EXPECT_EQ(Run(*noBuffer), TDbpack::kMissingRecord);
    EXPECT_FALSE(QFileInfo::exists(Disk("out.bin")));

    const QByteArray content = Pattern(5000);
    WriteFile(Buffer(), content);
    auto dialog = MakeDialog(TdlgUpload::BufferToDiskFile, Disk("out.bin"));
    EXPECT_EQ(Run(*dialog), 5000);
    EXPECT_EQ(ReadFile(Disk("out.bin")), content);

    auto noFolder = MakeDialog(TdlgUpload::BufferToDiskFile, Disk("none/out.bin"));
    // A missing target folder gives kTargetNotWritable.
    EXPECT_EQ(Run(*noFolder), TDbpack::kTargetNotWritable);
}

TEST_F(TransferDialogTest, StreamToBuffer)
{
    WriteFile(Buffer(), "old buffer");
    auto noStream = MakeDialog(TdlgUpload::StreamToBuffer);
    EXPECT_EQ(Run(*noStream), TdlgUpload::kNotStarted);

    const QByteArray empty;
    source = &empty;
    auto emptyStream = MakeDialog(TdlgUpload::StreamToBuffer);
    // An empty stream returns 0 and leaves "old buffer" in place.
    EXPECT_EQ(Run(*emptyStream), 0);
    EXPECT_EQ(ReadFile(Buffer()), "old buffer");

    const QByteArray content = Pattern(3000);
    source = &content;
    auto dialog = MakeDialog(TdlgUpload::StreamToBuffer);
    EXPECT_EQ(Run(*dialog), 3000);
    EXPECT_EQ(ReadFile(Buffer()), content);
}

TEST_F(TransferDialogTest, BufferToStream)
{
    auto noStream = MakeDialog(TdlgUpload::BufferToStream);
    EXPECT_EQ(Run(*noStream), TdlgUpload::kNotStarted);

    QByteArray stream("a longer stream than the buffer file holds");
    target = &stream;
    auto noBuffer = MakeDialog(TdlgUpload::BufferToStream);
    // No buffer file: kBufferMissing, with the stream left as it was.
    EXPECT_EQ(Run(*noBuffer), TDbpack::kBufferMissing);

    WriteFile(Buffer(), "short");
    auto dialog = MakeDialog(TdlgUpload::BufferToStream);
    EXPECT_EQ(Run(*dialog), 5);
    // The 5-byte buffer replaces the longer stream whole.
    EXPECT_EQ(stream, "short");
}

TEST_F(TransferDialogTest, UnknownModeCopiesNothing)
{
    WriteFile(Disk("in.txt"), "data");
    auto dialog = MakeDialog(7, Disk("in.txt"));
    // Mode 7 matches no known mode; the dialog ends without creating the buffer file.
    EXPECT_EQ(Run(*dialog), TdlgUpload::kNotStarted);
    EXPECT_FALSE(QFileInfo::exists(Buffer()));
}

// Cancel during a copy: only a log-off that really ends the session stops it.
TEST_F(TransferDialogTest, CancelDuringACopyStopsItOnlyWhenTheSessionEnds)
{
    // Three chunks, so the copy is still under way when Cancel is pressed at the first report.
    const qint64 size = 3 * TDbpack::kCopyChunk;
    MakeSparseFile(Disk("big.iso"), size);
    const struct
    {
        const char* name;
        int answer;
        bool logOffEndsSession;
        int expected;
        int logOffs;
    } cases[] = {
        {"answered No", Box::AnswerNo, true, int(size), 0},
        {"answered Yes", Box::AnswerYes, true, TdlgUpload::kLoggedOff, 1},
        {"log-off declined", Box::AnswerYes, false, int(size), 1},
    };
    // No keeps copying to the full size with no log-off; Yes with a session that ends stops the
    // copy as kLoggedOff and keeps the old buffer; Yes with a declined log-off calls the callback
    // once and lets the copy finish.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Buffer(), "old buffer");
        questions.clear();
        logOffs = 0;
        answer = c.answer;
        logOffEndsSession = c.logOffEndsSession;
        auto dialog = MakeDialog(TdlgUpload::DiskFileToBuffer, Disk("big.iso"));
        PressCancelDuringCopy(*dialog);

        EXPECT_EQ(Run(*dialog), c.expected);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, "Are you shure you want to log off?!");
        EXPECT_EQ(questions[0].type, Box::Warning);
        EXPECT_EQ(questions[0].buttons, Box::Yes | Box::No);
        EXPECT_EQ(logOffs, c.logOffs);
        if (c.expected == TdlgUpload::kLoggedOff) {
            EXPECT_EQ(ReadFile(Buffer()), "old buffer");
        } else {
            EXPECT_EQ(QFileInfo(Buffer()).size(), size);
        }
    }
}

// The copy runs off the window's thread: timers fire and the window repaints while it goes
// on, with the busy flag set that makes the facade refuse a second transfer.
TEST_F(TransferDialogTest, TheWindowStaysLiveAndBusyDuringACopy)
{
    const qint64 size = 3 * TDbpack::kCopyChunk;
    MakeSparseFile(Disk("big.iso"), size);
    auto dialog = MakeDialog(TdlgUpload::DiskFileToBuffer, Disk("big.iso"));
    std::promise<void> release;
    // Holds the worker after its first chunk until the window thread's timer releases it; were the
    // copy on the window thread, the timer could not fire and Run would time out.
    TransferWorker::SetChunkHook([held = release.get_future().share(), first = true]() mutable {
        if (std::exchange(first, false))
            held.wait();
    });
    bool timerFiredDuringCopy = false;
    bool busyDuringCopy = false;
    QObject::connect(dialog.get(), &TdlgUpload::progressed, dialog.get(),
                     [&, done = false](qint64, qint64) mutable {
                         // Only the first progress report starts the timer.
                         if (std::exchange(done, true))
                             return;
                         // The copy is held after its first chunk; a timer still fires.
                         QTimer::singleShot(10, dialog.get(), [&] {
                             timerFiredDuringCopy = true;
                             busyDuringCopy = busy;
                             release.set_value();
                         });
                     });

    EXPECT_EQ(Run(*dialog), int(size));
    EXPECT_TRUE(timerFiredDuringCopy);
    EXPECT_TRUE(busyDuringCopy);
    EXPECT_EQ(QFileInfo(Buffer()).size(), size);
}

TEST_F(TransferDialogTest, EscAndCloseBeforeTheStartAskTheSameQuestion)
{
    WriteFile(Disk("in.txt"), "data");
    answer = Box::AnswerYes;
    for (const bool useEscape : {true, false}) {
        SCOPED_TRACE(useEscape ? "Esc" : "close box");
        questions.clear();
        logOffs = 0;
        auto dialog = MakeDialog(TdlgUpload::DiskFileToBuffer, Disk("in.txt"));
        // Fires once exec runs its loop; the transfer is expected not to have started by then, as
        // the buffer never appears.
        QTimer::singleShot(0, dialog.get(), [&] {
            if (useEscape)
                dialog->reject();
            else
                dialog->close();
        });
        // Answered Yes with a log-off that ends the session: kLoggedOff after one question and one
        // log-off.
        EXPECT_EQ(Run(*dialog), TdlgUpload::kLoggedOff);
        EXPECT_EQ(questions.size(), 1u);
        EXPECT_EQ(logOffs, 1);
        EXPECT_FALSE(QFileInfo::exists(Buffer())); // the transfer never ran
    }
}

TEST_F(TransferDialogTest, ProgressBarCoversALargeFile)
{
    const qint64 size = 12 * 1024 * 1024 + 100;
    MakeSparseFile(Disk("big.iso"), size);
    auto dialog = MakeDialog(TdlgUpload::DiskFileToBuffer, Disk("big.iso"));
    auto* bar = dialog->findChild<QProgressBar*>("pbTransfer");
    ASSERT_NE(bar, nullptr);
    std::vector<int> values;
    QObject::connect(dialog.get(), &TdlgUpload::progressed,
                     [&](qint64, qint64) { values.push_back(bar->value()); });

    EXPECT_EQ(Run(*dialog), int(size));
    // The bar counts kibibytes rounded up: 12582912 + 100 bytes gives 12288 + 1 = 12289.
    const int kibibytes = int((size + 1023) / 1024);
    EXPECT_EQ(bar->maximum(), kibibytes);
    EXPECT_EQ(bar->value(), kibibytes);
    // At least three reports, with the bar rising from the first to the last.
    ASSERT_GE(values.size(), 3u);
    EXPECT_LT(values.front(), values.back());
}

} // namespace

int main(int argc, char** argv)
{
    // Created before any test so widgets can be built and the dialogs have an event loop.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
