// The main window's View, Edit and Viewers and editors commands with the real viewer and
// settings windows behind them.
#include "../commands/commandsfixture.h"

#include "client/dialogs/uDlgUpload.h"
#include "client/dialogs/uFrmBrlndVewer.h"
#include "client/dialogs/uFrmViewSettings.h"
#include "client/common/program.h"
#include "platform/core/messageseam.h"
#include "platform/ui/valuelisteditor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextEdit>
#include <QThread>

namespace {

class ViewerCommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        LogOnManager();
        viewer = std::make_unique<TfrmBrlndVewer>(*Cache, *Package, *vardomel::Program().AboutBox);
        WindowFactories factories;
        factories.Viewer = ViewerWindowFactory(viewer.get());
        factories.ViewerSettings = ViewerSettingsFactory();
        Window->SetWindowFactories(std::move(factories));
        // Transfers run in their progress dialog, really run here.
        AnswerWindow = [](QDialog& dialog) {
            return qobject_cast<TdlgUpload*>(&dialog) ? dialog.exec() : int(QDialog::Rejected);
        };
        SelectFolder({"Main library", "NORDA", "Projects"});
        projectsId = Cache->CurrentFolder.FOLDID;
    }
    void TearDown() override
    {
        Window.reset();
        viewer.reset();
        CommandsTest::TearDown();
    }

    int DocumentId(const QString& code) const
    {
        const TDOCUMENT* document = CachedDocument(code, projectsId);
        return document ? document->DOCID : -1;
    }

    // A program that writes its arguments, one a line, to a file beside it.
    QString RecordingEditor()
    {
        const QString path = Dir.filePath("record editor");
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n")
                .arg(Dir.filePath("arguments"))
                .toUtf8());
        script.close();
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }
    // Every viewer registration edits with the recording program.
    void UseRecordingEditor()
    {
        const QString editor = RecordingEditor();
        for (const auto& registration : Cache->ShowTypeCache)
            registration->SHEDEDITOR = editor;
    }
    QString RecordedArgument() const
    {
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(Dir.filePath("arguments")) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile file(Dir.filePath("arguments"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

    std::unique_ptr<TfrmBrlndVewer> viewer;
    int projectsId = -1;
};

TEST_F(ViewerCommandsTest, ViewShowsTheSelectedDocument)
{
    SelectDocuments({DocumentId("Read me")});
    ASSERT_TRUE(Child<QWidget>("btnQwickView")->isEnabled());
    Click("btnQwickView");
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(
        viewer->findChild<QTextEdit*>("rtfView")->toPlainText().startsWith("Norda Trading"));

    SelectDocuments({DocumentId("Office photo")});
    Click("mniQwickView");
    EXPECT_TRUE(viewer->findChild<QWidget*>("pnlImgBrlnd")->isVisible());
    EXPECT_EQ(viewer->ShownPicture().size(), QSize(64, 48));
}

TEST_F(ViewerCommandsTest, EditOpensAWorkingCopyAndTheListShowsTheLock)
{
    UseRecordingEditor();
    const int readMe = DocumentId("Read me");
    SelectDocuments({readMe});
    ASSERT_TRUE(Child<QWidget>("btnEditBody")->isEnabled());
    Answers = {int(vardomel::MessageBoxSeam::AnswerOk)};
    Click("btnEditBody");

    const QString workingFile =
        QDir(vardomel::Program().AboutBox->WorkFolder).filePath("Read_me.TXT");
    EXPECT_EQ(RecordedArgument(), workingFile);
    EXPECT_TRUE(QFile::exists(workingFile));
    // The folder was read again: the cached document is the archive's, locked.
    const TDOCUMENT* cached = CachedDocument("Read me", projectsId);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->DOCLIFESTUS, 1504);
    EXPECT_EQ(IntegerOnDisk(TDbpack::DOCUMENTS_CODE, "DOCID", readMe, "DOCLIFESTUS"), 1504);
    ASSERT_EQ(Cache->OpenedDocuments.size(), 1u);
    EXPECT_EQ(Cache->OpenedDocuments[0].Text, workingFile);
}

// Return on a row of the document list does what a double click on it does: it opens the
// document with its editor.
TEST_F(ViewerCommandsTest, ReturnOnADocumentRowDoesWhatItsDoubleClickDoes)
{
    UseRecordingEditor();
    const int readMe = DocumentId("Read me");
    SelectDocuments({readMe});
    QWidget* list = Child<QWidget>("lvwDocs");
    Window->activateWindow();
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Answers = {int(vardomel::MessageBoxSeam::AnswerOk)};
    QTest::keyClick(list, Qt::Key_Return);

    const QString workingFile =
        QDir(vardomel::Program().AboutBox->WorkFolder).filePath("Read_me.TXT");
    EXPECT_EQ(RecordedArgument(), workingFile);
    EXPECT_EQ(IntegerOnDisk(TDbpack::DOCUMENTS_CODE, "DOCID", readMe, "DOCLIFESTUS"), 1504);
}

TEST_F(ViewerCommandsTest, ViewersAndEditorsOpensTheSettingsWindow)
{
    bool shown = false;
    AnswerWindow = [&](QDialog& dialog) {
        auto* settings = qobject_cast<TfrmViewSettings*>(&dialog);
        if (!settings)
            return int(QDialog::Rejected);
        settings->show();
        shown = settings->findChild<QWidget*>("lvwFileTypes") != nullptr;
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(Child<QWidget>("btnSetViewer")->isEnabled());
    Click("btnSetViewer");
    EXPECT_TRUE(shown);
}

} // namespace
