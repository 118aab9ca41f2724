/*
 * Tests the client's startup windows: the picture lists of the shared pictures form, the splash
 * window, the client and admin main windows, and the widget message box behind MessageBoxSeam.
 * WindowTest pins the screen to 1024x768 and the host name through their seams, so positions and
 * captions are exact. Its teardown also assigns fresh ProgramObjects to Program(), so the
 * frmLocData and SplashForm set by one test do not reach the next. Message box tests drive the
 * modal box from a zero-delay timer that fires inside the box's own event loop.
 */
#include "admin/adminidentity.h"
#include "admin/ufrmARCHIVE.h"
#include "client/common/SplashDlg.h"
#include "client/common/program.h"
#include "client/common/uPics.h"
#include "client/shell/ufrmARCHIVE.h"
#include "data/uLocData.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screenseam.h"
#include "platform/ui/widgetmessagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

using namespace vardomel;

namespace {

void FlushDeferredDeletes()
{
    // Queued deleteLater calls are sent explicitly because processEvents outside a running event
    // loop does not carry them out; without this a QPointer to a closed window would not yet read
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Fixed screen and host name for every window test.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 1024x768 is the screen the centring checks below rely on, e.g. the splash at
        // ((1024-366)/2, (768-230)/2) = (329, 269).
        ScreenSeam::Install([] { return QSize(1024, 768); });
        HostNameSeam::Install([] { return QStringLiteral("WS-042"); });
    }
    void TearDown() override
    {
        // Installing empty functions removes the fixed values, so tests outside this fixture do
        // not see them.
        ScreenSeam::Install({});
        HostNameSeam::Install({});
        Program() = ProgramObjects();
    }
};

// ---- image lists ----

struct ListCase
{
    const char* name;
    int count;
    QSize size;
};

TEST(TfrmPicsTest, EveryListHasItsCountAndSizeAndAPictureAtEveryIndex)
{
    const TfrmPics pics;
    EXPECT_EQ(pics.objectName(), "frmPics");
    // Lists are compared by position, so this order must match the order AllLists returns.
    const std::vector<ListCase> expected = {
        {"Imlitems", 230, {16, 16}}, {"imlUsers", 15, {16, 16}}, {"imlTools", 50, {20, 20}},
        {"ImlStte", 16, {16, 16}},   {"imlFold", 76, {16, 16}},  {"ImlStte1", 16, {16, 16}},
        {"imlTmpl", 16, {16, 16}},   {"imlTool20", 46, {20, 20}}};
    const auto lists = pics.AllLists();
    ASSERT_EQ(lists.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const ImageList& list = *lists[static_cast<qsizetype>(i)];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(list.Name(), expected[i].name);
        EXPECT_EQ(list.Count(), expected[i].count);
        EXPECT_EQ(list.PictureSize(), expected[i].size);
        for (int index = 0; index < list.Count(); ++index) {
            const QImage picture = list.Picture(index).toImage();
            ASSERT_EQ(picture.size(), expected[i].size) << index;
            // Something is drawn: not every pixel is transparent.
            bool drawn = false;
            // Scans row by row and stops at the first pixel with nonzero alpha; a fully
            // transparent picture fails at its index.
            for (int y = 0; y < picture.height() && !drawn; ++y)
                for (int x = 0; x < picture.width() && !drawn; ++x)
                    drawn = qAlpha(picture.pixel(x, y)) > 0;
            EXPECT_TRUE(drawn) << index;
        }
    }
}

TEST(ImageListTest, IndexOutsideTheListGivesNoPicture)
{
    ImageList list("test", {16, 16});
    QPixmap large(32, 32);
    large.fill(Qt::red);
    // Add returns the new picture's index, 0 for the first, and the 32x32 pixmap is stored at the
    // list's 16x16 size.
    EXPECT_EQ(list.Add(large), 0);
    EXPECT_EQ(list.Picture(0).size(), QSize(16, 16)); // scaled to the list's size

    // -1 is below the range, 1 is one past the only picture, 230 is a count used by another list,
    // and INT_MIN is the extreme negative; each must give a null picture and icon.
    for (const int index : {-1, 1, 230, std::numeric_limits<int>::min()}) {
        EXPECT_TRUE(list.Picture(index).isNull()) << index;
        EXPECT_TRUE(list.Icon(index).isNull()) << index;
        EXPECT_FALSE(list.HasPicture(index)) << index;
    }
}

// ---- splash window ----

TEST_F(WindowTest, SplashHasItsCaptionFixedSizePictureAndIsCentred)
{
    // A guarded pointer because the splash deletes itself once closed; a raw pointer would dangle
    // after the flush.
    QPointer<TSplashForm> splash = new TSplashForm("Version 17.303, build 5");
    splash->ShowAndPaint();

    EXPECT_EQ(splash->objectName(), "SplashForm");
    EXPECT_EQ(splash->windowTitle(), "Vardomel@Orvelle");
    EXPECT_EQ(splash->size(), QSize(366, 230));
    // Equal minimum and maximum size is how the fixed, non-resizable window shows.
    EXPECT_EQ(splash->minimumSize(), splash->maximumSize()); // not resizable
    EXPECT_EQ(splash->pos(), QPoint((1024 - 366) / 2, (768 - 230) / 2));
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(splash->windowFlags() & Qt::WindowMaximizeButtonHint);

    const auto* picture = splash->findChild<QLabel*>("imgSplash");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(354, 218));
    EXPECT_EQ(picture->geometry().size(), QSize(354, 218));
    // The 354x218 picture sits 6 pixels in from the top-left; with the 366x230 window that leaves
    // 6 pixels on each side.
    EXPECT_EQ(picture->mapTo(splash.data(), QPoint(0, 0)), QPoint(6, 6));

    splash->close();
    FlushDeferredDeletes();
    EXPECT_TRUE(splash.isNull()); // destroyed once closed
}

TEST(SplashPictureTest, VersionTextChangesThePicture)
{
    // Even with no version text the picture is built at the full 354x218, and adding text must
    // change its pixels.
    const QImage plain = SplashPicture({}).toImage();
    EXPECT_EQ(plain.size(), QSize(354, 218));
    EXPECT_NE(plain, SplashPicture("Version 17.303, build 5").toImage());
}

// ---- main windows ----

TEST(MainWindowBoundsTest, AreEightyFivePercentOfTheScreenAtTenTen)
{
    struct Case
    {
        QSize screen;
        QRect bounds;
    };
    // Width and height are 85% of the screen, rounded to nearest: 1024*0.85 = 870.4 gives 870,
    // 768*0.85 = 652.8 gives 653, 1366*0.85 = 1161.1 gives 1161.
    for (const Case& c :
         {Case{{1024, 768}, {10, 10, 870, 653}}, Case{{1920, 1080}, {10, 10, 1632, 918}},
          Case{{1366, 768}, {10, 10, 1161, 653}}, Case{{800, 600}, {10, 10, 680, 510}}})
        EXPECT_EQ(MainWindowBounds(c.screen), c.bounds) << c.screen.width();
}

TEST(MainWindowCaptionTest, IsProductCaptionThenHostName)
{
    EXPECT_EQ(MainWindowCaption("Vardomel @ Orvelle", "WS-042"), "Vardomel @ Orvelle / PC: WS-042");
}

TEST_F(WindowTest, ClientMainWindowSizesFromTheScreenAndItsFirstShowingClosesTheSplash)
{
    TfrmLocData locData(QStringLiteral("/srv/archive"));
    locData.FormCreate();
    // The main window reads its caption source from Program().frmLocData, so it is set before the
    // window is built.
    Program().frmLocData = &locData;
    QPointer<TSplashForm> splash = new TSplashForm();
    // Program().SplashForm is how the main window finds the splash to close on its first show.
    Program().SplashForm = splash;
    splash->ShowAndPaint();

    TfrmARCHIVE window;
    EXPECT_EQ(window.objectName(), "frmARCHIVE");
    EXPECT_EQ(window.pos(), QPoint(10, 10));
    EXPECT_EQ(window.size(), QSize(870, 653));
    EXPECT_EQ(window.minimumWidth(), 713);
    // Building the window alone must not close the splash; only showing it does.
    EXPECT_TRUE(splash->isVisible()); // until the main window is shown

    window.show();
    // The splash is closed during show and removed by deferred delete, so the flush comes before
    // the null checks.
    FlushDeferredDeletes();
    EXPECT_EQ(window.windowTitle(), "Vardomel @ Orvelle / PC: WS-042");
    EXPECT_TRUE(splash.isNull());
    EXPECT_TRUE(Program().SplashForm.isNull());
}

TEST_F(WindowTest, AdminMainWindowIsCentredWithTheDomainManagerCaption)
{
    // The admin identity gives the admin caption, connection section and release tag checked
    // below.
    TfrmLocData locData(QStringLiteral("/srv/archive"), admin::AdminProductIdentity());
    locData.FormCreate();
    EXPECT_EQ(locData.ProductCaption, "Vardomel Administration @ Orvelle");
    EXPECT_EQ(locData.LastConnectionSection, "LocalFilesAdmin");
    EXPECT_EQ(locData.ReleaseTag, "RELC.303");
    Program().frmLocData = &locData;

    admin::TfrmARCHIVE window;
    window.show();
    EXPECT_EQ(window.objectName(), "frmARCHIVE");
    EXPECT_EQ(window.size(), QSize(602, 344));
    // Unlike the client window the admin window keeps a fixed 602x344 size, centred at (211, 212).
    EXPECT_EQ(window.pos(), QPoint((1024 - 602) / 2, (768 - 344) / 2));
    EXPECT_EQ(window.windowTitle(), "Vardomel - Domain manager @ Orvelle / PC: WS-042");
}

// ---- shared message box ----

// Runs the box, does something to it once it is up, and returns the answer.
int ShowBoxAnd(int dialogType, int buttons, const std::function<void(QMessageBox&)>& act)
{
    // Queued before Show blocks in the modal box; the zero-delay timer then fires inside the box's
    // event loop, where the active modal widget is the box itself.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
    // Returns whatever answer the seam maps the box's result to after act has ended it.
    return MessageBoxSeam::Show("Delete the folder?", dialogType, buttons);
}

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable is cleared so a leftover setting cannot switch the seam to writing on
        // stderr in place of a box.
        qunsetenv("VARDOMEL_NONINTERACTIVE");
        InstallWidgetMessageBoxes();
    }
    void TearDown() override { MessageBoxSeam::Install({}); }
};

TEST_F(MessageBoxTest, PressedButtonIsTheAnswer)
{
    namespace S = MessageBoxSeam;
    struct Case
    {
        int buttons;
        QMessageBox::StandardButton press;
        int answer;
    };
    // Button flags combine with |, and each case presses one of them and expects its matching
    // Answer value.
    for (const Case& c : {Case{S::Yes | S::Abort, QMessageBox::Yes, S::AnswerYes},
                          Case{S::Yes | S::Abort, QMessageBox::Abort, S::AnswerAbort},
                          Case{S::Yes | S::No | S::Cancel, QMessageBox::No, S::AnswerNo},
                          Case{S::Ok | S::Cancel, QMessageBox::Cancel, S::AnswerCancel},
                          Case{S::Ok, QMessageBox::Ok, S::AnswerOk}}) {
        const int answer = ShowBoxAnd(S::Warning, c.buttons, [&](QMessageBox& box) {
            ASSERT_NE(box.button(c.press), nullptr);
            box.button(c.press)->click();
        });
        EXPECT_EQ(answer, c.answer) << c.buttons;
    }
}

TEST_F(MessageBoxTest, BoxHasTheTypesIconAndOnlyTheRequestedButtons)
{
    namespace S = MessageBoxSeam;
    ShowBoxAnd(S::Error, S::Abort, [](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.text(), "Delete the folder?");
        EXPECT_EQ(box.standardButtons(), QMessageBox::Abort);
        box.button(QMessageBox::Abort)->click();
    });
    ShowBoxAnd(S::Confirmation, S::Yes | S::No, [](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::No)->click();
    });
}

TEST_F(MessageBoxTest, ClosingWithoutAButtonNeverAnswersYes)
{
    namespace S = MessageBoxSeam;
    struct Case
    {
        int buttons;
        int answer;
    };
    // Closing or pressing Escape gives Cancel when offered, else No, else Abort, else Ok; a box
    // with only Yes still answers Ok, never Yes.
    for (const Case& c :
         {Case{S::Yes, S::AnswerOk}, Case{S::Yes | S::Abort, S::AnswerAbort},
          Case{S::Yes | S::No, S::AnswerNo}, Case{S::Yes | S::No | S::Cancel, S::AnswerCancel},
          Case{S::Ok, S::AnswerOk}}) {
        EXPECT_EQ(ShowBoxAnd(S::Warning, c.buttons, [](QMessageBox& box) { box.close(); }),
                  c.answer)
            << "closed, buttons " << c.buttons;
        EXPECT_EQ(ShowBoxAnd(S::Warning, c.buttons,
                             [](QMessageBox& box) {
                                 // Escape is sent as a key press straight to the box, not through
                                 // the window system, so the test needs no focus.
                                 QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                 QApplication::sendEvent(&box, &escape);
                             }),
                  c.answer)
            << "Escape, buttons " << c.buttons;
    }
}

TEST_F(MessageBoxTest, NamedDefaultButtonIsTheOneReturnPresses)
{
    namespace S = MessageBoxSeam;
    const auto pressReturn = [](QMessageBox& box) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&box, &enter);
    };
    // The keeping button of each kind of removal question.
    for (const auto& [keep, standard, answer] :
         {std::tuple{S::No, QMessageBox::No, S::AnswerNo},
          std::tuple{S::Abort, QMessageBox::Abort, S::AnswerAbort}}) {
        QAbstractButton* defaultButton = nullptr;
        // DefaultButton(keep) is OR-ed into the flags to name the default, here the button that
        // keeps the item rather than Yes.
        EXPECT_EQ(ShowBoxAnd(S::Warning, S::Yes | keep | S::DefaultButton(keep),
                             [&](QMessageBox& box) {
                                 // Recorded outside the lambda so a null default is still reported
                                 // after the box has closed.
                                 defaultButton = box.defaultButton();
                                 EXPECT_EQ(defaultButton, box.button(standard));
                                 pressReturn(box);
                             }),
                  answer);
        EXPECT_NE(defaultButton, nullptr);
    }
    // A default that is not among the buttons is ignored.
    EXPECT_EQ(ShowBoxAnd(S::Warning, S::Ok | S::DefaultButton(S::No),
                         [&](QMessageBox& box) {
                             EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
                             box.button(QMessageBox::Ok)->click();
                         }),
              S::AnswerOk);
}

TEST_F(MessageBoxTest, NonInteractiveModeWritesTheTextAndAnswersAsClosed)
{
    // With this variable set the seam shows no box; it writes the type and text to stderr and
    // answers as a close would, so Yes|Abort gives Abort.
    qputenv("VARDOMEL_NONINTERACTIVE", "1");
    ::testing::internal::CaptureStderr();
    const int answer =
        MessageBoxSeam::Show("Table file not found: FOLDERS.xml", MessageBoxSeam::Error,
                             MessageBoxSeam::Yes | MessageBoxSeam::Abort);
    const std::string written = ::testing::internal::GetCapturedStderr();
    // Cleared straight away so later tests get widget boxes again.
    qunsetenv("VARDOMEL_NONINTERACTIVE");

    EXPECT_EQ(answer, MessageBoxSeam::AnswerAbort);
    EXPECT_NE(written.find("Error: Table file not found: FOLDERS.xml"), std::string::npos)
        << written;
}

} // namespace

int main(int argc, char** argv)
{
    // The QApplication must exist before any test builds a widget, and it lives until
    // RUN_ALL_TESTS returns.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
