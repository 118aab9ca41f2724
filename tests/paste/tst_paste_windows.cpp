// New from a template and the clipboard window, driven through the main window's commands
// on the demo archive.

#include "tests/commands/commandsfixture.h"
#include "tests/data/diskstate.h"
#include "tests/data/filefaults.h"
#include "tests/data/rowfaults.h"

#include "client/common/program.h"
#include "client/dialogs/uDlgNewTemplt.h"
#include "client/shell/uFrmShowClip.h"
#include "data/uBodyFiles.h"
#include "data/uDmFiles.h"
#include "platform/core/messageseam.h"
#include "platform/ui/twopicturetree.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

namespace Box = vardomel::MessageBoxSeam;

// Folder paths are lists of names from the root, and SelectFolder takes them as they are. The
// others extend this one; for example, kYear is Main library/NORDA/Contracts/2024.
const QStringList kNorda{"Main library", "NORDA"};
const QStringList kYear = kNorda + QStringList{"Contracts", "2024"};
const QStringList kProjects = kNorda + QStringList{"Projects"};
const QStringList kLetters = kNorda + QStringList{"Correspondence"};

// Returns the Code of each entry in list order, so a chooser's FolderTemplates or
// DocumentTemplates can be compared with a plain QStringList. An empty vector gives an empty list.
QStringList ListedCodes(const std::vector<TdlgNewTemplt::TemplateEntry>& entries)
{
    QStringList codes;
    for (const auto& entry : entries)
        codes << entry.Code;
    return codes;
}

// Chooses the action and, when given, the list entry with that code; then OK.
void Choose(TdlgNewTemplt& chooser, int action, const QString& code)
{
    // The combo handler is called by hand after the index change, as everywhere in this file, so
    // the template list is refilled for the chosen action before an entry is looked up in it.
    chooser.cbxActKind->setCurrentIndex(action);
    chooser.cbxActKindChange();
    // An empty code stands for an action that needs no list entry. The list is left untouched, and
    // OK must be enabled by the action alone.
    if (!code.isEmpty()) {
        // The code must match exactly one item. A failed ASSERT here returns only from this
        // helper, so the dialog is left unanswered and the command that opened it creates nothing.
        const auto items = chooser.lbxTemplates->findItems(code, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << code.toStdString();
        chooser.lbxTemplates->setCurrentItem(items.front());
        // The click handler is run after setCurrentItem because selecting the item is not enough:
        // OK is enabled only by a pick, never by a current row arriving.
        chooser.lbxTemplatesClick();
    }
    // If OK is still disabled, the helper stops here without clicking, and the chooser's result
    // stays as it was.
    ASSERT_TRUE(chooser.btnOk->isEnabled());
    chooser.btnOk->click();
}

// The fixture logs on a manager and builds a real clipboard window over the cache and the
// program's LvwSubs. It then installs window factories so the main window's New and Paste commands
// open the real chooser and clipboard windows. Each test sets InChooser to drive the chooser
// whenever a command opens it modally.
class PasteWindowsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // The manager is logged on before the clipboard window is built. Tests that log off call
        // LogOnManager again to get a session back.
        LogOnManager();
        // The window is owned here, and the factory gets only a raw pointer to it. It must
        // therefore live until TearDown resets it.
        Clipboard = std::make_unique<TfrmShowClip>(*Cache, *vardomel::Program().LvwSubs);
        WindowFactories factories;
        factories.NewFromTemplate = NewFromTemplateFactory();
        factories.PasteTemplate = TemplatePasteFactory();
        factories.Clipboard = ClipboardWindowFactory(Clipboard.get());
        // The factories are moved into the main window, which from now on creates the
        // New-from-template, template-paste and clipboard windows through them.
        Window->SetWindowFactories(std::move(factories));
        // Answers every modal dialog a command opens. A dialog that is not a TdlgNewTemplt, or any
        // chooser while InChooser is empty, is answered Rejected, so nothing gets created.
        // Otherwise InChooser drives the chooser and the chooser's own result is returned, so
        // whether OK was clicked decides what the command does.
        AnswerWindow = [this](QDialog& dialog) {
            auto* chooser = qobject_cast<TdlgNewTemplt*>(&dialog);
            if (!chooser || !InChooser)
                return int(QDialog::Rejected);
            InChooser(*chooser);
            return chooser->result();
        };
    }
    void TearDown() override
    {
        // The clipboard window is destroyed before CommandsTest::TearDown runs, while the cache it
        // was built over still exists.
        Clipboard.reset();
        CommandsTest::TearDown();
    }

    // The cached subfolder codes of a folder, read afresh.
    QStringList ChildCodes(int folderId)
    {
        // The folder's children are reloaded first, so the codes show what is stored now rather
        // than what was cached before a paste. A row whose id is folderId is skipped even if its
        // master id matches. Sorting makes comparisons independent of cache order.
        Cache->LoadFolderChildren(folderId);
        QStringList codes;
        for (const auto& folder : Cache->FolderCache)
            if (folder->FOLDMASTERID == folderId && folder->FOLDID != folderId)
                codes << folder->FOLDCODE.str();
        codes.sort();
        return codes;
    }
    int DocumentCount(int folderId)
    {
        Cache->LoadFolderChildren(folderId);
        return int(std::count_if(Cache->DocumentCache.begin(), Cache->DocumentCache.end(),
                                 [folderId](const auto& d) { return d->DOCFOLDID == folderId; }));
    }

    // The keys of a command, pressed with the focus in the document list (or the tree).
    void PressInDocumentList(QKeySequence::StandardKey command, const char* view = "lvwDocs")
    {
        // The window is activated and the target focused, then the test waits for activation
        // before the keys are sent. Standard shortcuts such as Cut and Paste reach only the
        // focused widget of the active window.
        QWidget* list = Tree(view);
        Window->activateWindow();
        list->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        // Only the first key combination of the standard sequence is sent: the platform's primary
        // binding, such as Ctrl+V for Paste on most desktops.
        const QKeyCombination keys = QKeySequence(command)[0];
        QTest::keyClick(list, keys.key(), keys.keyboardModifiers());
    }

    // Shared by the clipboard factory and the tests, which read its lvwEssence rows, its lbElename
    // caption and MoveFlag.
    std::unique_ptr<TfrmShowClip> Clipboard;
    // Empty unless a test sets it, and while it is empty AnswerWindow rejects the chooser.
    std::function<void(TdlgNewTemplt&)> InChooser;
};

// In archive mode with Projects selected, the chooser offers two actions, one folder template and
// one document template. OK starts disabled and the list hidden until an action that uses the list
// is chosen.
TEST_F(PasteWindowsTest, ArchiveModeOffersTheTemplatesOfRootLibraryAndDomain)
{
    SelectFolder(kProjects);
    TdlgNewTemplt chooser(*Cache);
    chooser.Mode = TdlgNewTemplt::kArchiveMode;
    chooser.HolderFolder.CopyFolder(Cache->CurrentFolder);
    chooser.PrepareForArchive();

    EXPECT_EQ(ListedCodes(chooser.FolderTemplates), QStringList{"Project"});
    EXPECT_EQ(ListedCodes(chooser.DocumentTemplates), QStringList{"Letter"});
    EXPECT_EQ(chooser.cbxActKind->count(), 2);
    EXPECT_FALSE(chooser.btnOk->isEnabled());
    EXPECT_TRUE(chooser.lbxTemplates->isHidden());

    // Choosing action 1 shows the list but enables nothing by itself. Only selecting row 0 and
    // running the click handler enables OK.
    chooser.cbxActKind->setCurrentIndex(1);
    chooser.cbxActKindChange();
    EXPECT_FALSE(chooser.btnOk->isEnabled()) << "OK only with an entry selected";
    chooser.lbxTemplates->setCurrentRow(0);
    chooser.lbxTemplatesClick();
    EXPECT_TRUE(chooser.btnOk->isEnabled());
    // Switching the action refills the list; OK answers the action now chosen.
    chooser.cbxActKind->setCurrentIndex(0);
    chooser.cbxActKindChange();
    // After switching back to action 0, the list holds only the Project folder template. The
    // earlier pick does not carry over, so OK reports the kind for the new action with ResultId
    // -1.
    EXPECT_EQ(chooser.lbxTemplates->count(), 1);
    EXPECT_EQ(chooser.lbxTemplates->item(0)->text(), "Project");
    chooser.btnOkClick();
    EXPECT_EQ(chooser.ResultKind, 23);
    EXPECT_EQ(chooser.ResultId, -1) << "no entry selected in the refilled list";
}

// Tab into the template list moves the focus and picks nothing: OK stays disabled until an
// arrow key, Space or a click picks a template.
TEST_F(PasteWindowsTest, TheTemplateListPicksByKeyOrClickNeverByTheFocusArriving)
{
    SelectFolder(kProjects);
    // Four ways a user can pick a template. Each runs on a fresh chooser so that one pick's
    // selection cannot leak into the next.
    const std::pair<const char*, std::function<void(QListWidget&)>> picks[] = {
        {"Down", [](QListWidget& list) { QTest::keyClick(&list, Qt::Key_Down); }},
        {"Up", [](QListWidget& list) { QTest::keyClick(&list, Qt::Key_Up); }},
        {"Space", [](QListWidget& list) { QTest::keyClick(&list, Qt::Key_Space); }},
        {"click",
         [](QListWidget& list) {
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                               list.visualItemRect(list.item(0)).center());
         }},
    };
    for (const auto& [name, pick] : picks) {
        SCOPED_TRACE(name);
        TdlgNewTemplt chooser(*Cache);
        chooser.Mode = TdlgNewTemplt::kArchiveMode;
        chooser.HolderFolder.CopyFolder(Cache->CurrentFolder);
        chooser.PrepareForArchive();
        // The chooser is shown and must be active because the key and mouse events below go to
        // real widgets.
        chooser.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&chooser));
        chooser.cbxActKind->setFocus();
        QTest::keyClick(chooser.cbxActKind, Qt::Key_Down); // "Folder from Template list"
        ASSERT_TRUE(chooser.lbxTemplates->isVisible());
        // Tab moves the focus from the combo into the list. Focus arriving in the list must not
        // select a row, so OK stays disabled and the selection empty.
        QTest::keyClick(chooser.cbxActKind, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), chooser.lbxTemplates);
        EXPECT_FALSE(chooser.btnOk->isEnabled()) << "picked by the focus";
        EXPECT_TRUE(chooser.lbxTemplates->selectedItems().isEmpty());

        // After the pick, OK is enabled, and its result carries the picked template's positive id
        // together with the action's kind.
        pick(*chooser.lbxTemplates);
        EXPECT_TRUE(chooser.btnOk->isEnabled());
        chooser.btnOkClick();
        EXPECT_EQ(chooser.ResultKind, 23);
        EXPECT_GT(chooser.ResultId, 0);
    }
}

TEST_F(PasteWindowsTest, TemplateModesByActionAndNeverTheTemplateItself)
{
    // Finds the Project folder template among the cached template folders. If several match, the
    // last one wins.
    const TFOLDER* project = nullptr;
    for (const auto& folder : Cache->TemplateFolderCache)
        if (folder->FOLDCODE == QStringLiteral("Project"))
            project = folder.get();
    ASSERT_NE(project, nullptr);

    // Each case has mode and action, which are set on the chooser; kind, the expected ResultKind;
    // and okAtOnce, whether OK is enabled right after the action with no list pick. For example,
    // in {2, 1, 23, false}, mode 2 with action 1 shows the list and keeps OK disabled, and OK
    // clicked anyway still yields kind 23 with id -1.
    struct Case
    {
        int mode, action, kind;
        bool okAtOnce;
    };
    const Case cases[] = {
        {1, 0, 11, true},  {1, 1, 12, true}, {1, 2, 31, true},  {2, 0, 13, true},
        {2, 1, 23, false}, {2, 2, 14, true}, {3, 3, 24, false},
    };
    for (const Case& c : cases) {
        // The trace shows mode times ten plus action, so mode 2 with action 1 reads 21.
        SCOPED_TRACE(c.mode * 10 + c.action);
        TdlgNewTemplt chooser(*Cache);
        chooser.Mode = c.mode;
        chooser.HolderFolder.FOLDID = 11; // the main library
        // TemplateFolder is the Project template itself, and PrepareForTemplates must leave it out
        // of FolderTemplates so that a template is never offered for its own content.
        chooser.TemplateFolder.CopyFolder(*project);
        chooser.PrepareForTemplates();
        // Mode 1 offers three actions; every other mode in the table offers four.
        EXPECT_EQ(chooser.cbxActKind->count(), c.mode == 1 ? 3 : 4);
        EXPECT_FALSE(ListedCodes(chooser.FolderTemplates).contains("Project"));
        EXPECT_EQ(ListedCodes(chooser.DocumentTemplates), QStringList{"Letter"});
        chooser.cbxActKind->setCurrentIndex(c.action);
        chooser.cbxActKindChange();
        EXPECT_EQ(chooser.btnOk->isEnabled(), c.okAtOnce);
        // The chooser is never shown in this test, so isVisible alone stays false. The list
        // therefore counts as shown when it is not explicitly hidden, and it must be shown exactly
        // when OK waits for a pick.
        EXPECT_EQ(chooser.lbxTemplates->isVisible() || !chooser.lbxTemplates->isHidden(),
                  !c.okAtOnce);
        // btnOkClick is called directly, even while OK is disabled, to check what an action
        // reports without a pick: the tabled kind and ResultId -1.
        chooser.btnOkClick();
        EXPECT_EQ(chooser.ResultKind, c.kind);
        EXPECT_EQ(chooser.ResultId, -1);
    }

    // Inside the folder template: its content document is no document template.
    TdlgNewTemplt chooser(*Cache);
    // Mode 2 with the holder being the Project template itself offers no folder templates and no
    // document templates.
    chooser.Mode = 2;
    chooser.HolderFolder.CopyFolder(*project);
    chooser.PrepareForTemplates();
    EXPECT_EQ(ListedCodes(chooser.FolderTemplates), QStringList{});
    EXPECT_EQ(ListedCodes(chooser.DocumentTemplates), QStringList{});
    // Confirms that the template folder does hold a cached document, so the empty
    // DocumentTemplates list shows that it was excluded, not that it is absent.
    bool planCached = false;
    for (const auto& document : Cache->TemplateDocumentCache)
        planCached |= document->DOCFOLDID == project->FOLDID;
    EXPECT_TRUE(planCached) << "the fixture has a document inside the template";
}

// Every mode names its first step over the actions, right at the top, and names the second
// step together with the list it stands for.
TEST_F(PasteWindowsTest, EveryModeNamesItsStepsAboveItsControls)
{
    struct Case
    {
        // A listAction of -1 marks a mode with no list action; otherwise it is the combo index
        // whose action shows the list.
        int mode, listAction;
    };
    for (const Case c :
         {Case{1, -1}, Case{2, 1}, Case{3, 3}, Case{TdlgNewTemplt::kArchiveMode, 0}}) {
        SCOPED_TRACE(c.mode);
        TdlgNewTemplt chooser(*Cache);
        chooser.Mode = c.mode;
        chooser.HolderFolder.FOLDID = 11; // the main library
        if (c.mode == TdlgNewTemplt::kArchiveMode)
            chooser.PrepareForArchive();
        else
            chooser.PrepareForTemplates();
        chooser.show();
        // The layout is activated so that geometry is computed before label and combo positions
        // are read.
        chooser.layout()->activate();

        EXPECT_TRUE(chooser.lbSelctFrst->isVisible());
        EXPECT_EQ(chooser.lbSelctFrst->text(), "1. Select Folder or Document");
        // Measured from the prompt's bottom edge to the combo's top edge in pixels, this must stay
        // under 20 to keep the actions directly below their prompt.
        const int gap =
            chooser.cbxActKind->geometry().top() - chooser.lbSelctFrst->geometry().bottom();
        EXPECT_LT(gap, 20) << "the actions follow their prompt";
        EXPECT_LT(chooser.lbSelctFrst->geometry().top(), 20) << "the prompt opens the dialog";
        EXPECT_FALSE(chooser.lbSelctSecnd->isVisible()) << "no second step before an action";

        // Only modes that have a list action check that the second-step prompt appears together
        // with the list.
        if (c.listAction >= 0) {
            chooser.cbxActKind->setCurrentIndex(c.listAction);
            chooser.cbxActKindChange();
            EXPECT_TRUE(chooser.lbxTemplates->isVisible());
            EXPECT_TRUE(chooser.lbSelctSecnd->isVisible());
            EXPECT_EQ(chooser.lbSelctSecnd->text(), "2. Select Proper Template");
        }
    }
}

TEST_F(PasteWindowsTest, NewDocumentFromTheLetterTemplate)
{
    SelectFolder(kLetters);
    const int folderId = Cache->CurrentFolder.FOLDID;
    const int before = DocumentCount(folderId);
    // Action 1 with the Letter code: the chooser answer the New command will receive.
    InChooser = [](TdlgNewTemplt& chooser) { Choose(chooser, 1, "Letter"); };
    // The same New button opens the chooser whether a folder or a document is to be created.
    ASSERT_TRUE(Enabled("btnNewFolder"));
    Click("btnNewFolder");

    EXPECT_TRUE(Boxes.empty());
    // Exactly one document is added to Correspondence; it becomes the current document and has a
    // body copied from the template.
    EXPECT_EQ(DocumentCount(folderId), before + 1);
    const TDOCUMENT* letter = CachedDocument("Letter", folderId);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, letter->DOCID);
    EXPECT_GT(letter->BodySize, 0);
    bool addressee = false;
    // Attributes are reloaded and searched for an Addressee attribute owned by the new document,
    // which shows the template's attributes came along.
    Cache->LoadFolderChildren(folderId);
    for (const auto& attribute : Cache->AttributeCache)
        addressee |= attribute->ATRMASTERID == letter->DOCID &&
                     attribute->ATRPREFKS == QStringLiteral("Addressee");
    EXPECT_TRUE(addressee);
}

TEST_F(PasteWindowsTest, NewFolderFromTheProjectTemplateAndNothingWithoutAChoice)
{
    SelectFolder(kProjects);
    const int parent = Cache->CurrentFolder.FOLDID;
    InChooser = [](TdlgNewTemplt& chooser) { Choose(chooser, 0, "Project"); };
    Click("btnNewFolder");
    EXPECT_TRUE(Boxes.empty());
    // The new folder is named after the template. It receives the template's Minutes subfolder and
    // one document, and becomes the current folder.
    EXPECT_EQ(ChildCodes(parent), QStringList{"Project"});
    const int created = Cache->CurrentFolder.FOLDID;
    EXPECT_EQ(Cache->CurrentFolder.FOLDCODE, QStringLiteral("Project"));
    EXPECT_EQ(ChildCodes(created), QStringList{"Minutes"});
    EXPECT_EQ(DocumentCount(created), 1);

    // OK with no entry chosen creates nothing.
    SelectFolder(kProjects);
    // This answer sets the index without running the combo handler or picking an entry, then
    // clicks OK. The command must create nothing and show no box.
    InChooser = [](TdlgNewTemplt& chooser) {
        chooser.cbxActKind->setCurrentIndex(0);
        chooser.btnOkClick();
    };
    Click("btnNewFolder");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(ChildCodes(parent), QStringList{"Project"});
}

TEST_F(PasteWindowsTest, CopiedFolderPastesTwiceAndStaysOnTheClipboard)
{
    SelectFolder(kYear);
    const int year = Cache->CurrentFolder.FOLDID;
    const int yearDocuments = DocumentCount(year);
    // Copying opens the clipboard window with one row, and its caption announces a copy.
    Click("btnCopyToclplist");
    EXPECT_TRUE(Clipboard->isVisible());
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 1);
    EXPECT_TRUE(Clipboard->lbElename->text().startsWith("About to copy from "));

    SelectFolder(kLetters);
    const int letters = Cache->CurrentFolder.FOLDID;
    Click("btnPasteFrmClplist");
    SelectFolder(kProjects);
    const int projects = Cache->CurrentFolder.FOLDID;
    // The same clipboard content is pasted into two different folders, one after the other.
    Click("btnPasteFrmClplist");

    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(ChildCodes(letters), QStringList{"2024"});
    EXPECT_EQ(ChildCodes(projects), QStringList{"2024"});
    // Every 2024 folder other than the original is a pasted copy, and each must hold as many
    // documents as the original.
    for (const auto& folder : Cache->FolderCache)
        if (folder->FOLDCODE == QStringLiteral("2024") && folder->FOLDID != year) {
            EXPECT_EQ(DocumentCount(folder->FOLDID), yearDocuments);
        }
    // A copy leaves the original folder's reference on the clipboard, ready for further pastes.
    EXPECT_EQ(Cache->ClipboardList, (std::vector<RecordRef>{{RecordKind::Folder, year}}));
}

TEST_F(PasteWindowsTest, AFolderWhoseBodyCannotBeCopiedIsNotPastedAndTheBoxNamesTheFile)
{
    SelectFolder(kYear);
    const int year = Cache->CurrentFolder.FOLDID;
    Cache->LoadFolderChildren(year);
    // Picks a document in 2024 that has a body file, so there is a file whose copy can be made to
    // fail.
    const auto withBody =
        std::find_if(Cache->DocumentCache.begin(), Cache->DocumentCache.end(),
                     [year](const auto& d) { return d->DOCFOLDID == year && d->BodySize > 0; });
    ASSERT_NE(withBody, Cache->DocumentCache.end());
    const QString body =
        BodyFiles::DocumentBodyFile(Cache->Dbpack().BlobFolder, (*withBody)->DOCID);
    // Replacing the body file with a directory of the same name keeps the path present but makes
    // it impossible to copy as a file.
    ASSERT_TRUE(QFile::remove(body));
    ASSERT_TRUE(QDir().mkdir(body));
    Click("btnCopyToclplist");

    SelectFolder(kLetters);
    const int letters = Cache->CurrentFolder.FOLDID;
    const QStringList before = ChildCodes(letters);
    {
        // Both counters watch the paste, and each must record no step, so the refusal comes before
        // any file or table row is written.
        FileFaults counting;
        RowFaults rows([](const vardomel::Table&) { return true; });
        Click("btnPasteFrmClplist");
        EXPECT_EQ(counting.Steps(), 0) << "refused only after writing";
        EXPECT_EQ(rows.Steps(), 0) << "refused only after writing";
    }

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, Box::Error);
    // The error box quotes the body path in double quotes, and Correspondence gains no subfolder.
    EXPECT_TRUE(Boxes[0].Text.contains("\"" + body + "\"")) << Boxes[0].Text.toStdString();
    EXPECT_EQ(ChildCodes(letters), before);
}

TEST_F(PasteWindowsTest, FolderNeverIntoItselfOrItsSubtree)
{
    SelectFolder(kNorda + QStringList{"Contracts"});
    const int contracts = Cache->CurrentFolder.FOLDID;
    const QStringList before = ChildCodes(contracts);
    Click("btnCopyToclplist");
    // Contracts is pasted into itself and then into its own child 2024. Boxes is cleared each
    // round so that each paste must show exactly one error.
    for (const QStringList& target : {kNorda + QStringList{"Contracts"}, kYear}) {
        Boxes.clear();
        SelectFolder(target);
        Click("btnPasteFrmClplist");
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Type, Box::Error);
    }
    EXPECT_EQ(ChildCodes(contracts), before);
    SelectFolder(kYear);
    // 2024 still has no subfolders, so no copy of Contracts was nested inside its own subtree.
    EXPECT_TRUE(ChildCodes(Cache->CurrentFolder.FOLDID).isEmpty());
}

// Documents paste in the document list only: with the focus in the folder tree Paste is
// disabled and its keys move nothing; in the list they paste into its folder.
TEST_F(PasteWindowsTest, TwoDocumentsCutByKeysMoveAndEmptyTheClipboard)
{
    SelectFolder(kProjects);
    const int projects = Cache->CurrentFolder.FOLDID;
    const int readMe = CachedDocument("Read me", projects)->DOCID;
    const int photo = CachedDocument("Office photo", projects)->DOCID;
    SelectDocuments({readMe, photo});
    // Cut by keys sets the move flag, lists both documents, and captions the window as a move.
    PressInDocumentList(QKeySequence::Cut);
    ASSERT_TRUE(Clipboard->MoveFlag());
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 2);
    EXPECT_TRUE(Clipboard->lbElename->text().startsWith("About to move from "));

    SelectFolder(kLetters);
    const int letters = Cache->CurrentFolder.FOLDID;
    // With the focus in the folder tree, the Paste button is disabled. The Paste keys leave Read
    // me in Projects on disk and both entries on the clipboard.
    Enter(Tree("trvFolders"));
    EXPECT_FALSE(Enabled("btnPasteFrmClplist"));
    PressInDocumentList(QKeySequence::Paste, "trvFolders");
    EXPECT_EQ(IntegerOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", readMe, "DOCFOLDID"), projects);
    EXPECT_EQ(Cache->ClipboardList.size(), 2u);

    // With the focus in the document list, Paste is enabled and moves both documents into
    // Correspondence on disk.
    Enter(Tree("lvwDocs"));
    EXPECT_TRUE(Enabled("btnPasteFrmClplist"));
    PressInDocumentList(QKeySequence::Paste);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(IntegerOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", readMe, "DOCFOLDID"), letters);
    EXPECT_EQ(IntegerOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", photo, "DOCFOLDID"), letters);
    // A completed move empties the clipboard and the window's rows. The window stays open, and the
    // list shows every document now in Correspondence.
    EXPECT_TRUE(Cache->ClipboardList.empty());
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 0);
    EXPECT_TRUE(Clipboard->isVisible());
    EXPECT_EQ(Tree("lvwDocs")->topLevelItemCount(), DocumentCount(letters));
}

TEST_F(PasteWindowsTest, ShiftWithAnArrowKeyOrAClickSelectsSeveralDocumentsToCut)
{
    SelectFolder(kProjects);
    const int projects = Cache->CurrentFolder.FOLDID;
    const int readMe = CachedDocument("Read me", projects)->DOCID;
    const int photo = CachedDocument("Office photo", projects)->DOCID;
    auto* list = Child<vardomel::TwoPictureTree>("lvwDocs");
    // Ids are sorted so the comparison does not depend on selection order; `both` is sorted the
    // same way.
    const auto selectedIds = [list] {
        QList<int> ids;
        for (QTreeWidgetItem* row : list->selectedItems())
            ids << vardomel::TwoPictureTree::KeyOf(row).Id;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const QList<int> both = readMe < photo ? QList<int>{readMe, photo} : QList<int>{photo, readMe};
    // Finds a list row by its record kind and id.
    const auto rowOf = [list](int id) {
        return list->FindItem({static_cast<int>(RecordKind::Document), id});
    };

    SelectDocuments({readMe});
    list->setFocus();
    // The arrow key points from Read me toward the photo: if Read me is at row 0 and the photo at
    // row 1, Shift+Down is sent.
    QTest::keyClick(list,
                    list->indexOfTopLevelItem(rowOf(photo)) >
                            list->indexOfTopLevelItem(rowOf(readMe))
                        ? Qt::Key_Down
                        : Qt::Key_Up,
                    Qt::ShiftModifier);
    EXPECT_EQ(selectedIds(), both) << "Shift with an arrow key";

    // The selection is reset to Read me alone before the photo is Shift-clicked at the centre of
    // its row.
    SelectDocuments({readMe});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      list->visualItemRect(rowOf(photo)).center());
    EXPECT_EQ(selectedIds(), both) << "Shift with a click";

    PressInDocumentList(QKeySequence::Cut);
    ASSERT_TRUE(Clipboard->MoveFlag());
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 2);
}

TEST_F(PasteWindowsTest, TwoDocumentsCopiedGiveTwoCopiesAndStayWhereTheyWere)
{
    SelectFolder(kProjects);
    const int projects = Cache->CurrentFolder.FOLDID;
    const int readMe = CachedDocument("Read me", projects)->DOCID;
    const int photo = CachedDocument("Office photo", projects)->DOCID;
    const int projectDocuments = DocumentCount(projects);
    SelectDocuments({readMe, photo});
    PressInDocumentList(QKeySequence::Copy);
    // Copy, unlike Cut, leaves the move flag clear, and the window lists both documents.
    ASSERT_FALSE(Clipboard->MoveFlag());
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 2);

    SelectFolder(kLetters);
    const int letters = Cache->CurrentFolder.FOLDID;
    const int letterDocuments = DocumentCount(letters);
    // The focus must be in the document list, because documents paste only there.
    Enter(Tree("lvwDocs"));
    Click("btnPasteFrmClplist");

    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(DocumentCount(letters), letterDocuments + 2);
    EXPECT_NE(CachedDocument("Read me", letters), nullptr);
    EXPECT_NE(CachedDocument("Office photo", letters), nullptr);
    // The originals stay in Projects on disk, and the Projects count is unchanged, while
    // Correspondence gains two copies.
    EXPECT_EQ(IntegerOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", readMe, "DOCFOLDID"), projects);
    EXPECT_EQ(IntegerOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", photo, "DOCFOLDID"), projects);
    EXPECT_EQ(DocumentCount(projects), projectDocuments);
    EXPECT_EQ(Cache->ClipboardList.size(), 2u) << "a copy leaves the clipboard filled";
}

// One of two copied documents has a body that cannot be read: the other arrives, the box
// names the file, and the clipboard keeps both.
TEST_F(PasteWindowsTest, APasteOfSeveralDocumentsShowsTheFileOneCouldNotBeCopiedFrom)
{
    SelectFolder(kProjects);
    const int projects = Cache->CurrentFolder.FOLDID;
    const int readMe = CachedDocument("Read me", projects)->DOCID;
    const int photo = CachedDocument("Office photo", projects)->DOCID;
    // The photo's body file is replaced by a directory, so only that document's copy fails.
    const QString body = BodyFiles::DocumentBodyFile(Cache->Dbpack().BlobFolder, photo);
    ASSERT_TRUE(QFile::remove(body));
    ASSERT_TRUE(QDir().mkdir(body));
    SelectDocuments({readMe, photo});
    PressInDocumentList(QKeySequence::Copy);

    SelectFolder(kLetters);
    const int letters = Cache->CurrentFolder.FOLDID;
    const int letterDocuments = DocumentCount(letters);
    Enter(Tree("lvwDocs"));
    Click("btnPasteFrmClplist");

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, Box::Error);
    EXPECT_TRUE(Boxes[0].Text.contains("\"" + body + "\"")) << Boxes[0].Text.toStdString();
    // Read me arrives and the photo does not. The box quotes the photo's body path, and being a
    // copy, the clipboard keeps both entries.
    EXPECT_EQ(DocumentCount(letters), letterDocuments + 1);
    EXPECT_NE(CachedDocument("Read me", letters), nullptr);
    EXPECT_EQ(CachedDocument("Office photo", letters), nullptr);
    EXPECT_EQ(Cache->ClipboardList.size(), 2u);
}

// The disk is full for the first of two documents cut: the box names the file, the other
// moves, and the one that did not move stays on the clipboard.
TEST_F(PasteWindowsTest, ACutDocumentThatDidNotMoveStaysOnTheClipboard)
{
    SelectFolder(kProjects);
    const int projects = Cache->CurrentFolder.FOLDID;
    const int readMe = CachedDocument("Read me", projects)->DOCID;
    const int photo = CachedDocument("Office photo", projects)->DOCID;
    SelectDocuments({readMe, photo});
    PressInDocumentList(QKeySequence::Cut);
    ASSERT_EQ(Cache->ClipboardList.size(), 2u);
    // The ids are taken in clipboard order, not as Read me and the photo, because the failure hits
    // whichever document is pasted first.
    const int first = Cache->ClipboardList.front().Id;
    const int second = Cache->ClipboardList.back().Id;

    SelectFolder(kLetters);
    const int letters = Cache->CurrentFolder.FOLDID;
    Enter(Tree("lvwDocs"));
    {
        // FileFaults(1) fails the first file step with a full disk until the block ends. Fired
        // confirms that the failure was actually hit.
        FileFaults fullDisk(1);
        PressInDocumentList(QKeySequence::Paste);
        ASSERT_TRUE(fullDisk.Fired());
    }

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, Box::Error);
    // The box names the documents table file and carries the system's error text.
    EXPECT_TRUE(Boxes[0].Text.contains("DOCUMENTS.xml")) << Boxes[0].Text.toStdString();
    EXPECT_TRUE(Boxes[0].Text.contains("No space left on device")) << Boxes[0].Text.toStdString();
    // The first document stays in Projects and the second moves. Only the first stays on the
    // clipboard, still marked as a move.
    EXPECT_EQ(IntegerOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", first, "DOCFOLDID"), projects);
    EXPECT_EQ(IntegerOnDisk(TdmFiles::DOCUMENTS_FILE, "DOCID", second, "DOCFOLDID"), letters);
    EXPECT_EQ(Cache->ClipboardList, (std::vector<RecordRef>{{RecordKind::Document, first}}));
    EXPECT_TRUE(Clipboard->MoveFlag());
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 1);
}

// The disk is full at the first file step of a folder Cut's move: the box says which file
// and why, the folder stays where it was and on the clipboard, ready for another paste.
TEST_F(PasteWindowsTest, ACutFolderThatDidNotMoveStaysOnTheClipboard)
{
    SelectFolder(kYear);
    const int year = Cache->CurrentFolder.FOLDID;
    // The folder's current master is kept so the test can check that a failed move leaves it in
    // place.
    const int contracts = Cache->CurrentFolder.FOLDMASTERID;
    Click("btnCutToclplist");
    ASSERT_TRUE(Clipboard->MoveFlag());

    SelectFolder(kLetters);
    const int letters = Cache->CurrentFolder.FOLDID;
    // The directory of the folders table is snapshotted so that any partial write by the failed
    // move would show up.
    const QString tableFolder = QFileInfo(Files->FilePath(TdmFiles::FOLDERS_FILE)).absolutePath();
    const DiskState before = ReadDiskState(tableFolder);
    {
        FileFaults fullDisk(1);
        Click("btnPasteFrmClplist");
        ASSERT_TRUE(fullDisk.Fired());
    }

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, Box::Error);
    EXPECT_TRUE(Boxes[0].Text.contains("FOLDERS.xml")) << Boxes[0].Text.toStdString();
    EXPECT_TRUE(Boxes[0].Text.contains("No space left on device")) << Boxes[0].Text.toStdString();
    // The table directory is unchanged and the folder's master on disk is still Contracts, so
    // nothing was half-moved.
    EXPECT_EQ(ReadDiskState(tableFolder), before);
    EXPECT_EQ(IntegerOnDisk(TdmFiles::FOLDERS_FILE, "FOLDID", year, "FOLDMASTERID"), contracts);
    EXPECT_TRUE(ChildCodes(letters).isEmpty());
    EXPECT_EQ(Cache->ClipboardList, (std::vector<RecordRef>{{RecordKind::Folder, year}}));
    EXPECT_TRUE(Clipboard->MoveFlag());
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 1);

    // With room on the disk again the same paste moves it.
    Boxes.clear();
    // With the failure gone, the same clipboard entry pastes again. The folder's master becomes
    // Correspondence, and the clipboard empties.
    Click("btnPasteFrmClplist");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(IntegerOnDisk(TdmFiles::FOLDERS_FILE, "FOLDID", year, "FOLDMASTERID"), letters);
    EXPECT_TRUE(Cache->ClipboardList.empty());
}

// A folder or document deleted after it was copied or cut pastes nothing, and says so.
TEST_F(PasteWindowsTest, APasteWhoseSourceWasDeletedSaysSo)
{
    // The cases copy and cut both a document and a folder. A null document means the folder itself
    // goes on the clipboard.
    const struct
    {
        const char* command;
        QStringList folder;
        const char* document; // none: the folder itself
    } cases[] = {
        {"btnCopyToclplist", kProjects, "Read me"},
        {"btnCutToclplist", kProjects, "Office photo"},
        {"btnCopyToclplist", kYear, nullptr},
        {"btnCutToclplist", kNorda + QStringList{"Contracts"}, nullptr},
    };
    const int who = Cache->CurrentEmployee.EMPID;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.folder.join('/').toStdString());
        SelectFolder(c.folder);
        const int folder = Cache->CurrentFolder.FOLDID;
        const int document = c.document ? CachedDocument(c.document, folder)->DOCID : -1;
        if (c.document)
            SelectDocuments({document});
        Click(c.command);
        ASSERT_EQ(Cache->ClipboardList.size(), 1u);
        // The source is deleted directly through Dbpack after it has been copied or cut, so the
        // clipboard still refers to it. A negative return would stop the case.
        ASSERT_GE(c.document ? Dbpack->DeleteDocument(who, document, TDbpack::kDocumentObject)
                             : Dbpack->DeleteFolder(who, folder, TDbpack::kFolderObject),
                  0);

        SelectFolder(kLetters);
        const int letters = Cache->CurrentFolder.FOLDID;
        const QStringList folders = ChildCodes(letters);
        const int documents = DocumentCount(letters);
        // Document pastes need the focus in the document list; folder pastes go to the selected
        // folder.
        if (c.document)
            Enter(Tree("lvwDocs"));
        Boxes.clear();
        Click("btnPasteFrmClplist");
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Type, Box::Error);
        // The paste shows exactly the text Missing record and leaves the subfolders and documents
        // of Correspondence unchanged.
        EXPECT_EQ(Boxes[0].Text, "Missing record");
        EXPECT_EQ(ChildCodes(letters), folders);
        EXPECT_EQ(DocumentCount(letters), documents);
    }
}

TEST_F(PasteWindowsTest, RefusalsLeaveTheArchiveAlone)
{
    // Signatures with the focus in the attribute list: wrong destination.
    SelectFolder(kYear);
    const int contract = CachedDocument("Supply contract", Cache->CurrentFolder.FOLDID)->DOCID;
    SelectDocuments({contract});
    // The first attribute tab is brought up before the attribute list takes the focus.
    Child<QTabWidget>("pgsAttrs")->setCurrentIndex(0);
    Cache->ClipboardList.clear();
    // The clipboard is filled by hand with stamp references of the contract rather than through a
    // command.
    for (const auto& stamp : Cache->StampCache)
        if (stamp->STMASTERID == contract)
            Cache->ClipboardList.push_back({RecordKind::Stamp, stamp->STATTRID});
    ASSERT_FALSE(Cache->ClipboardList.empty());
    Enter(Tree("lvwAttrs"));
    // The cache must record the focus context the test expects for the attribute list before the
    // paste is tried.
    ASSERT_EQ(Cache->FocusContext, 6);
    // PasteClipboard returns false and shows the single box Wrong destination.
    EXPECT_FALSE(Clipboard->PasteClipboard());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Wrong destination.");

    // A folder copied into a system folder or a library: nothing, and nothing shown.
    Boxes.clear();
    SelectFolder(kYear);
    const int year = Cache->CurrentFolder.FOLDID;
    Cache->ClipboardList = {{RecordKind::Folder, year}};
    // The current folder id is set directly to 11, the main library, and the same value is kept as
    // `library`.
    const int library = Cache->CurrentFolder.FOLDID = 11;
    const QStringList libraryChildren = ChildCodes(library);
    // Copying the folder into the library returns kRefused, shows no box and adds no child.
    EXPECT_EQ(Clipboard->CopyFolder(), TfrmShowClip::kRefused);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(ChildCodes(library), libraryChildren);
}

TEST_F(PasteWindowsTest, ClearedSessionEmptiesTheClipboardWindow)
{
    SelectFolder(kYear);
    Click("btnCopyToclplist");
    ASSERT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 1);
    // The window is hidden while the session caches are cleared, then shown again. It must show no
    // rows and the empty title.
    Clipboard->hide();
    Cache->ClearSessionCaches();
    Clipboard->show();
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 0);
    EXPECT_EQ(Clipboard->windowTitle(), "Empty clipboard");
}

TEST_F(PasteWindowsTest, AnOpenClipboardWindowIsEmptiedAtLogOffAndStaysEmptyAtTheNextLogon)
{
    SelectFolder(kProjects);
    const int projects = Cache->CurrentFolder.FOLDID;
    SelectDocuments({CachedDocument("Read me", projects)->DOCID});
    Click("btnCopyToclplist");
    ASSERT_TRUE(Clipboard->isVisible());
    ASSERT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 1);

    // Disconnecting leaves the window open but clears its rows and caption. Logging on again does
    // not bring the copied document back onto the clipboard.
    Click("btnDisconnect");
    ASSERT_TRUE(Dbpack->Disconnected);
    EXPECT_TRUE(Clipboard->isVisible());
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 0);
    EXPECT_TRUE(Clipboard->lbElename->text().isEmpty());

    LogOnManager();
    EXPECT_EQ(Clipboard->lvwEssence->topLevelItemCount(), 0);
    EXPECT_TRUE(Cache->ClipboardList.empty());
}

} // namespace
