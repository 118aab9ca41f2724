// Saving a document to disk: the proposed target, the choice of a destination, and the
// download that replaces an existing file only when it succeeds.

#include "transferfixture.h"

#include "client/dialogs/uFrmSaveDoc.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "platform/core/messageseam.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/widgetmessagebox.h"
#include "tests/translate/builtinlanguages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>

namespace {

namespace Box = vardomel::MessageBoxSeam;
namespace Files = vardomel::FileDialogSeam;

constexpr int kYes = 6;
constexpr int kNo = 7;

TDOCUMENT Document(const QString& code, const QString& name, const QString& extension,
                   qint64 bodySize = 10)
{
    TDOCUMENT document;
    document.DOCID = 7;
    document.DOCCODELOCAL = code;
    document.DOCNAMELOCAL = name;
    document.BodyExtension = extension;
    document.BodySize = bodySize;
    return document;
}

// ---- the proposal, without a window ----

class Proposal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disk.isValid());
        work = disk.filePath("AWork") + "/";
        existing = disk.filePath("Existing folder");
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(QDir().mkpath(existing));
    }
    QTemporaryDir disk;
    QString work;
    QString existing;
};

TEST_F(Proposal, TargetFromTheDocument)
{
    struct Case
    {
        const char* what;
        QString code;
        QString name;
        QString extension;
        QString expected;
    };
    const Case cases[] = {
        {"code with a slash", "A/B", "", "DOC", work + "A_B.DOC"},
        {"code with blanks, dots and a leading digit", "2004 plan.v2", "  ", "pdf",
         work + "_2004_plan_v2.pdf"},
        {"extension stored with its dot", "X", "", ".DOC", work + "X.DOC"},
        {"extension with blanks around it", "X", "", " rtf ", work + "X.rtf"},
        {"no extension", "X", "", "", work + "X"},
        {"name in an existing folder", "C1", existing + "/report.final.doc", "RTF",
         existing + "/report_final.RTF"},
        {"name in a folder that does not exist", "C1", disk.filePath("gone/report.doc"), "RTF",
         work + "report.RTF"},
        {"name written with backslashes", "C1", "C:\\Work\\contract.doc", "RTF",
         work + "contract.RTF"},
        {"name cut at the first occurrence of its extension", "C1", "plan.doc.doc", "DOC",
         work + "plan.DOC"},
        {"name that is only an extension", "C1", " .doc ", "", work + "Def"},
        {"name without an extension", "C1", "notes", "TXT", work + "notes.TXT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TfrmSaveDoc::ProposedTarget(Document(c.code, c.name, c.extension), work),
                  c.expected)
            << c.what;
    }
}

TEST_F(Proposal, TargetFromAChosenPath)
{
    struct Case
    {
        QString chosen;
        QString expected;
    };
    const Case cases[] = {
        {existing + "/archive.tar.gz", existing + "/archive.tar.gz"},
        {existing + "/report", existing + "/report"},
        {existing + "/report.", existing + "/report"},
        {existing + "/ .txt", existing + "/Def.txt"},
        {existing + "/two words.doc", existing + "/two words.doc"},
        {"relative.txt", work + "relative.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmSaveDoc::TargetOfChosenPath(c.chosen, work), c.expected)
            << c.chosen.toStdString();
}

// ---- the window on the demo archive ----

class SaveDocument : public TransferFixture
{
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(session.About.WorkFolder));
        window = std::make_unique<TfrmSaveDoc>(package(), cache(), session.About);
        QObject::connect(window.get(), &QDialog::finished, [this](int result) {
            ++closings;
            closedWith = result;
        });
        Files::Install([this](const Files::Request& request) {
            fileRequests.push_back(request);
            return QStringList{chosenPath};
        });
    }
    void TearDown() override
    {
        Files::Install({});
        TransferFixture::TearDown();
    }

    QLineEdit* edFilename() { return window->findChild<QLineEdit*>("edFilename"); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }

    // The demo document with a body, saved under a code that needs a safe file name.
    TDOCUMENT SavedDocument()
    {
        TDOCUMENT document = DocumentWithBody();
        document.DOCCODELOCAL = "Q1/2004: plan";
        document.DOCNAMELOCAL = "";
        document.BodyExtension = "rtf";
        return document;
    }

    std::unique_ptr<TfrmSaveDoc> window;
    std::vector<Files::Request> fileRequests;
    QString chosenPath;
    int closings = 0;
    int closedWith = -1;
};

TEST_F(SaveDocument, ShowsTheDocumentAndTheProposedTarget)
{
    EXPECT_EQ(window->objectName(), "frmSaveDoc");
    EXPECT_EQ(window->windowTitle(), "Downloading");
    EXPECT_EQ(window->size(), QSize(475, 134));
    EXPECT_EQ(button("btnOpenfile")->text(), "Select destination");
    EXPECT_EQ(button("btnCancel")->text(), "Exit");
    EXPECT_TRUE(edFilename()->isReadOnly()) << "the target is chosen, not typed";

    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 3);

    EXPECT_EQ(window->windowTitle(), "Download document  \"Q1/2004: plan\"");
    EXPECT_EQ(button("btnCreate")->text(), "Download");
    EXPECT_EQ(edFilename()->text(), session.About.WorkFolder + "Q1_2004__plan.rtf");
    EXPECT_EQ(window->TargetFile(), edFilename()->text());
    EXPECT_TRUE(button("btnCreate")->isEnabled());
    EXPECT_TRUE(button("btnOpenfile")->isEnabled());
}

TEST_F(SaveDocument, DownloadIsDisabledWithoutABodyOrWithoutTheFolder)
{
    const TDOCUMENT empty = Document("E", "", "TXT", 0);
    window->SetDocument(&empty, 1);
    EXPECT_FALSE(button("btnCreate")->isEnabled());
    EXPECT_FALSE(button("btnOpenfile")->isEnabled());

    window->SetDocument(nullptr, 1);
    EXPECT_EQ(window->Document().DOCID, TDOCUMENT().DOCID);
    EXPECT_FALSE(button("btnCreate")->isEnabled());

    ASSERT_TRUE(QDir(session.About.WorkFolder).removeRecursively());
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    EXPECT_FALSE(button("btnCreate")->isEnabled());
    EXPECT_TRUE(button("btnOpenfile")->isEnabled());

    button("btnCreate")->click();
    EXPECT_TRUE(Windows.empty());
    EXPECT_EQ(closings, 0);
}

TEST_F(SaveDocument, ATargetThatCannotBeWrittenIsNamedWithTheReasonAndTheWindowStays)
{
    const TDOCUMENT document = SavedDocument();
    ASSERT_TRUE(QDir().mkpath(disk.filePath("a folder.rtf")));
    struct Case
    {
        const char* What;
        std::function<void()> Choose; // picks the target after the proposal
        QString Reason;               // empty: whatever the system says
    };
    const Case cases[] = {
        {"the work folder vanished after the proposal",
         [this] { ASSERT_TRUE(QDir(session.About.WorkFolder).removeRecursively()); },
         {}},
        {"a place where nothing can be written",
         [this] {
             chosenPath = "/proc/plan.rtf";
             window->btnOpenfileClick();
         },
         {}},
        {"a folder of that name",
         [this] {
             chosenPath = disk.filePath("a folder.rtf");
             window->btnOpenfileClick();
         },
         "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(QDir().mkpath(session.About.WorkFolder));
        Messages.clear();
        window->SetDocument(&document, 1);
        c.Choose();

        window->btnCreateClick();

        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Type, Box::Error);
        const QString start = "Cannot write the file \"" + window->TargetFile() + "\": ";
        EXPECT_TRUE(Messages[0].Text.startsWith(start)) << Messages[0].Text.toStdString();
        const QString reason = Messages[0].Text.mid(start.size());
        EXPECT_FALSE(reason.trimmed().isEmpty());
        if (!c.Reason.isEmpty()) {
            EXPECT_EQ(reason, c.Reason);
        }
        EXPECT_EQ(closings, 0) << "the user can choose another place";
        EXPECT_TRUE(Windows.empty());
    }
}

TEST_F(SaveDocument, SelectDestinationAsksInTheTargetsFolderAndTakesTheChoice)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    const QString proposed = window->TargetFile();

    chosenPath.clear(); // cancelled
    window->btnOpenfileClick();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].kind, Files::Kind::SaveFile);
    EXPECT_EQ(fileRequests[0].caption, "Save document as...");
    EXPECT_EQ(fileRequests[0].folder, proposed);
    EXPECT_EQ(window->TargetFile(), proposed);

    chosenPath = disk.filePath("my plan.final.odt");
    window->btnOpenfileClick();
    EXPECT_EQ(edFilename()->text(), disk.filePath("my plan.final.odt"));
    EXPECT_TRUE(button("btnCreate")->isEnabled());

    chosenPath = disk.filePath("missing/plan.odt");
    window->btnOpenfileClick();
    EXPECT_EQ(fileRequests.back().folder, disk.path() + "/my plan.final.odt");
    EXPECT_EQ(window->TargetFile(), disk.filePath("missing/plan.odt"));
    EXPECT_FALSE(button("btnCreate")->isEnabled());

    window->btnOpenfileClick(); // the folder is gone: the dialog opens in the work folder
    EXPECT_EQ(fileRequests.back().folder, session.About.WorkFolder + "plan.odt");
}

TEST_F(SaveDocument, DownloadWritesTheBodyAndCloses)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);

    window->btnCreateClick();

    EXPECT_EQ(ReadFile(window->TargetFile()), ReadFile(BodyFileOf(document.DOCID)));
    EXPECT_TRUE(Messages.empty());
    ASSERT_EQ(Windows.size(), 1u);
    EXPECT_EQ(Windows[0].Name, window->TargetFile());
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(closedWith, QDialog::Rejected);
    EXPECT_FALSE(cache().Busy);
}

TEST_F(SaveDocument, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    const QString target = window->TargetFile();
    WriteFile(target, "the old file");

    Answer = kNo;
    window->btnCreateClick();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "File \"" + target + "\"\n\rexists. Override?");
    EXPECT_EQ(Messages[0].Type, Box::Information);
    EXPECT_EQ(Messages[0].Buttons, Box::Yes | Box::No | Box::DefaultButton(Box::No));
    EXPECT_EQ(ReadFile(target), "the old file");
    EXPECT_EQ(closings, 0); // the window stays open
    EXPECT_TRUE(Windows.empty());

    Answer = kYes;
    window->btnCreateClick();
    EXPECT_EQ(ReadFile(target), ReadFile(BodyFileOf(document.DOCID)));
    EXPECT_EQ(closings, 1);
}

// Download's letter presses it with the keys left in the target field; after No on the
// question the keys are on Download, where the user goes on, not back in the field.
TEST_F(SaveDocument, AfterADeclinedReplacementTheKeysAreOnDownload)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    WriteFile(window->TargetFile(), "the old file");
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QPushButton* download = button("btnCreate");
    edFilename()->setFocus();

    vardomel::InstallWidgetMessageBoxes();
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = true;
        box->button(QMessageBox::No)->click();
    });
    download->click(); // as its underlined letter does, the focus staying where it is
    ASSERT_TRUE(asked);
    QTest::qWait(0);
    EXPECT_EQ(closings, 0);
    EXPECT_EQ(ReadFile(window->TargetFile()), "the old file");
    EXPECT_EQ(QApplication::focusWidget(), download);
}

TEST_F(SaveDocument, TheOverwriteQuestionIsTranslatedWholeInEveryLanguage)
{
    struct Case
    {
        int Language;
        const char* Opening;
        const char* Question;
    };
    const Case cases[] = {
        {0, "File \"", "exists. Override?"},
        {1, "Datei \"", "existiert. Uberschreiben?"},
        {2, "Файл \"", "существует. Заменить?"},
        {5, "Archivo \"", "existe. Reemplazar?"},
    };
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    const QString target = window->TargetFile();
    WriteFile(target, "the old file");
    Answer = kNo;
    for (const Case& c : cases) {
        BuiltInLanguages languages(c.Language);
        Messages.clear();
        window->btnCreateClick();
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Text,
                  QString::fromUtf8(c.Opening) + target + "\"\n\r" + QString::fromUtf8(c.Question));
        EXPECT_EQ(languages.LangConsts.UntranslatedTexts, QStringList()) << c.Language;
    }
}

// The field only shows the target: typing into it changes nothing and says how the target is
// chosen; the keys that move or copy say nothing.
TEST_F(SaveDocument, TypingIntoTheTargetFieldChangesNothingAndSaysHowTheTargetIsChosen)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString proposed = window->TargetFile();
    edFilename()->setFocus();

    QTest::keyClick(edFilename(), Qt::Key_End);
    QTest::keyClick(edFilename(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QToolTip::isVisible()) << "moving and copying say nothing";

    for (const Qt::Key typed : {Qt::Key_X, Qt::Key_Backspace}) {
        SCOPED_TRACE(typed);
        QToolTip::hideText();
        QTest::keyClick(edFilename(), typed);
        EXPECT_EQ(edFilename()->text(), proposed);
        EXPECT_EQ(window->TargetFile(), proposed);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), "The target is chosen with \"Select destination\".");
    }
    QToolTip::hideText();
}

TEST_F(SaveDocument, AReplacementTheFileDialogConfirmedIsNotAskedAgain)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    chosenPath = disk.filePath("plan.rtf");
    WriteFile(chosenPath, "the old file");

    window->btnOpenfileClick();
    window->btnCreateClick();

    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(ReadFile(chosenPath), ReadFile(BodyFileOf(document.DOCID)));
    EXPECT_EQ(closings, 1);
}

TEST_F(SaveDocument, AFailedDownloadLeavesTheExistingFileIntact)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    const QString target = window->TargetFile();
    WriteFile(target, "the old file");
    ASSERT_TRUE(QFile::remove(BodyFileOf(document.DOCID)));
    Answer = kYes;

    window->btnCreateClick();

    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1].Text, "Missing record");
    EXPECT_EQ(Messages[1].Type, Box::Error);
    EXPECT_EQ(ReadFile(target), "the old file");
    EXPECT_EQ(FolderEntries(session.About.WorkFolder), QStringList{QFileInfo(target).fileName()});
    EXPECT_EQ(closings, 1); // closes whatever the download's result
}

TEST_F(SaveDocument, NothingHappensWhileBusy)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    cache().Busy = true;

    window->btnCreateClick();

    cache().Busy = false;
    EXPECT_FALSE(QFile::exists(window->TargetFile()));
    EXPECT_TRUE(Windows.empty());
    EXPECT_EQ(closings, 0);
}

TEST_F(SaveDocument, ExitClosesWithCancel)
{
    const TDOCUMENT document = SavedDocument();
    window->SetDocument(&document, 1);
    button("btnCancel")->click();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(closedWith, QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(window->TargetFile()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
