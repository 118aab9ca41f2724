// The shared message box comes up in front of every window of its program, the windows that
// stay on top included, and takes the keys.

#include "tests/languages/programinlanguage.h"

#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "platform/core/messageseam.h"
#include "platform/ui/widgetmessagebox.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

namespace Box = vardomel::MessageBoxSeam;

// How a box stood while it was shown.
struct BoxSeen
{
    // Checks whether a modal message box from the shared message seam comes up in front of the
    // program's windows, takes the focus, and gives it back when it closes. RaiseAndLook queues a
    // zero-delay timer before it raises the message; the timer then runs inside the box's own
    // modal loop. There it reads the box's flags, parent, activation and focus into a BoxSeen, and
    // it closes the box with Return so that the raising call returns. Each test installs the
    // widget boxes after its own windows are set up. TearDown passes empty handlers to Install and
    // InstallNotice after every test.
    bool Shown = false;
    bool StaysOnTop = false;
    bool Active = false;
    bool HasTheKeys = false;
    QWidget* Parent = nullptr;
};

// Raises a message through the real box, reads how it stands and answers it with Return.
BoxSeen RaiseAndLook(const std::function<void()>& raise)
{
    BoxSeen seen;
    // The capture by reference stays valid because raise() returns only after Return closes the
    // box. If no modal QMessageBox is found, nothing is recorded and Shown stays false.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.Shown = true;
        seen.StaysOnTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        seen.Parent = box->parentWidget();
        // Activation arrives later from the window system, so the lambda waits for it for up to
        // 2000 ms.
        seen.Active = QTest::qWaitFor([box] { return QApplication::activeWindow() == box; }, 2000);
        seen.HasTheKeys =
            QApplication::focusWidget() && QApplication::focusWidget()->window() == box;
        // Return presses the default button, which ends the box's loop and lets raise() return.
        QTest::keyClick(box, Qt::Key_Return);
    });
    raise();
    return seen;
}

class MessagesInFront : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Box::Install({});
        Box::InstallNotice({});
    }
};

TEST_F(MessagesInFront, AMessageRaisedWhileTheClipboardWindowIsShownComesUpAboveIt)
{
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.LogOn("MANAGER", "keller1");
    ASSERT_TRUE(program.Trigger("mniShowClplist"));
    ASSERT_TRUE(program.WasShown(QStringLiteral("frmShowClip")));
    program.MainWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.MainWindow()));
    vardomel::InstallWidgetMessageBoxes();

    int answer = 0;
    const BoxSeen seen = RaiseAndLook([&answer] {
        answer = Box::Show(QStringLiteral("The destination folder is a subfolder of the source."),
                           Box::Error, Box::Ok);
    });
    ASSERT_TRUE(seen.Shown);
    EXPECT_TRUE(seen.StaysOnTop);
    EXPECT_TRUE(seen.Active);
    EXPECT_TRUE(seen.HasTheKeys);
    // Return on a box that has only Ok must report AnswerOk.
    EXPECT_EQ(answer, Box::AnswerOk);

    const BoxSeen notice =
        RaiseAndLook([] { Box::ShowNotice(QStringLiteral("Nothing to paste")); });
    ASSERT_TRUE(notice.Shown);
    EXPECT_TRUE(notice.StaysOnTop);
    EXPECT_TRUE(notice.Active);
    EXPECT_TRUE(notice.HasTheKeys);
}

TEST_F(MessagesInFront, AQuestionFromTheDomainsWindowComesUpAboveItAndTakesTheKeys)
{
    ProgramInLanguage program(ProgramKind::Admin);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.LogOn("ADMIN", "admin");
    ASSERT_TRUE(vardomel::Program().frmArchParameters->Connected());
    BoxSeen seen;
    QWidget* domains = nullptr;
    // The callback runs while the domains dialog is open, so the question is raised from inside
    // it. The pointer that it keeps is compared with the box's parent afterwards.
    program.WhenShown(QStringLiteral("frmDomainAdm"), [&](QDialog& dialog) {
        domains = &dialog;
        dialog.activateWindow();
        // A failed assertion here leaves only this lambda, and seen.Shown then stays false.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        vardomel::InstallWidgetMessageBoxes();
        seen = RaiseAndLook([] {
            Box::Show(QStringLiteral("Delete domain?"), Box::Confirmation, Box::Yes | Box::No);
        });
    });
    ASSERT_TRUE(program.Trigger("mnuDomains"));
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Parent, domains);
    EXPECT_TRUE(seen.StaysOnTop);
    EXPECT_TRUE(seen.Active);
    EXPECT_TRUE(seen.HasTheKeys);
}

// Another program's window that stays on top is out of sight of this one: the box stays on
// top also where no window of its own program does.
TEST_F(MessagesInFront, WithoutAWindowThatStaysOnTopTheBoxIsADialogOfTheActiveWindowOnTop)
{
    QWidget window;
    window.setObjectName(QStringLiteral("plainWindow"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    vardomel::InstallWidgetMessageBoxes();
    const BoxSeen seen =
        RaiseAndLook([] { Box::Show(QStringLiteral("Saved."), Box::Information, Box::Ok); });
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Parent, &window);
    EXPECT_TRUE(seen.StaysOnTop);
    EXPECT_TRUE(seen.HasTheKeys);
}

// A refusal at the start comes before any window of the program.
TEST_F(MessagesInFront, ABoxWithoutAnyWindowOfItsProgramStaysOnTop)
{
    // The check needs no visible top-level window, so the box can only end up without a parent.
    for (QWidget* window : QApplication::topLevelWidgets())
        ASSERT_FALSE(window->isVisible()) << window->objectName().toStdString();
    vardomel::InstallWidgetMessageBoxes();
    const BoxSeen seen = RaiseAndLook([] {
        Box::Show(QStringLiteral("The archive is in use by another Vardomel program."),
                  Box::Error, Box::Abort);
    });
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Parent, nullptr);
    EXPECT_TRUE(seen.StaysOnTop);
    EXPECT_TRUE(seen.HasTheKeys);
}

TEST_F(MessagesInFront, AfterTheBoxTheKeysGoBackToTheControlThatHadThem)
{
    QWidget window;
    window.setObjectName(QStringLiteral("plainWindow"));
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    second->move(0, 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    vardomel::InstallWidgetMessageBoxes();

    // Both kinds of box are raised one after another, and after each one the focus must come back
    // to the second line edit.
    for (const bool notice : {false, true}) {
        const BoxSeen seen = RaiseAndLook([notice] {
            if (notice)
                Box::ShowNotice(QStringLiteral("Nothing to paste"));
            else
                Box::Show(QStringLiteral("Saved."), Box::Information, Box::Ok);
        });
        ASSERT_TRUE(seen.Shown);
        ASSERT_TRUE(seen.HasTheKeys);
        EXPECT_TRUE(
            QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }, 2000))
            << notice;
        EXPECT_EQ(QApplication::focusWidget(), second) << notice;
    }
    // This shows that the focus did not fall back to the first control in the window's tab order.
    EXPECT_NE(QApplication::focusWidget(), first);
}

// A window opened while the clipboard window (which stays on top) is shown opens above it.
TEST_F(MessagesInFront, TheSearchWindowOpensAboveTheClipboardWindow)
{
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.LogOn("MANAGER", "keller1");
    ASSERT_TRUE(program.SelectDemoDocument());

    // Entries are added in the order the search window opens: the first before the clipboard
    // window is shown, the second after it.
    std::vector<bool> staysOnTop;
    const auto look = [&staysOnTop](QDialog& dialog) {
        staysOnTop.push_back(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    };
    program.WhenShown(QStringLiteral("frmEQsearch"), look);
    ASSERT_TRUE(program.Trigger("mniFind"));
    ASSERT_TRUE(program.Trigger("mniShowClplist"));
    ASSERT_TRUE(program.WasShown(QStringLiteral("frmShowClip")));
    program.WhenShown(QStringLiteral("frmEQsearch"), look);
    ASSERT_TRUE(program.Trigger("mniFind"));

    EXPECT_EQ(staysOnTop, (std::vector<bool>{false, true}));
}

} // namespace
