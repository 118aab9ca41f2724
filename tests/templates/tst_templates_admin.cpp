// The templates window opened by the administration program's Templates command: what an
// administrator sees, creates and deletes there.

#include "tests/admin/adminfixture.h"

#include "admin/uAdminWindowFactories.h"
#include "client/common/program.h"
#include "client/dialogs/uDlgNewTemplt.h"
#include "client/templates/uFrmTemlateSys.h"
#include "data/uArchParameters.h"
#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include "tests/templates/listtexts.h"
#include <QComboBox>

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using namespace templates;

// Tests the templates window as the administration program opens it with its Templates command.
// SetUp logs on as the administrator, gives the main window a Templates opener and installs a
// modal seam. Triggering the command then runs the whole window inside that seam: it shows the
// window, runs the test's InWindow callback and cancels. Checks on the window therefore live in
// InWindow and run before Trigger returns, while checks on caches, files and message boxes follow
// it. The chooser is answered with ChooserAction and OK, with no entry chosen.
constexpr int kMainLibrary = 11;

// Folder id of the demo main library, the one child of the root that the administrator sees.
class AdminTemplatesTest : public AdminWindowTest
{
protected:
    void SetUp() override
    {
        AdminWindowTest::SetUp();
        LogOn("ADMIN", "admin");
        ASSERT_TRUE(Cache->Connected());
        vardomel::admin::AdminWindowFactories factories;
        factories.Templates = TemplatesWindowOpener();
        Window->SetWindowFactories(factories);
        vardomel::ModalSeam::Install([this](QDialog& dialog) {
            if (auto* window = qobject_cast<TfrmTemlateSys*>(&dialog)) {
                window->show(); // fills the tree
                if (InWindow)
                    InWindow(*window);
                // The window is always cancelled after InWindow so that Trigger returns; the
                // archive keeps whatever InWindow changed, as the deletion test checks afterwards.
                window->btnCancelClick();
                return window->result();
            }
            if (auto* chooser = qobject_cast<TdlgNewTemplt*>(&dialog)) {
                // No entry is picked here, so only actions that need none are answered; OK is
                // clicked without first checking that it is enabled.
                chooser->cbxActKind->setCurrentIndex(ChooserAction);
                chooser->cbxActKindChange();
                chooser->btnOk->click();
                return chooser->result();
            }
            return int(QDialog::Rejected);
        });
    }

    // Static because it works on the window passed to InWindow, not on a fixture member; it
    // returns false when the node is missing or refused.
    static bool Select(TfrmTemlateSys& window, int kind, int id)
    {
        QTreeWidgetItem* node = window.trvTemplates->FindItem({kind, id});
        return node && window.trvTemplates->SelectItem(node);
    }

    // Left empty, the window is only shown and cancelled.
    std::function<void(TfrmTemlateSys&)> InWindow;
    int ChooserAction = -1;
};

TEST_F(AdminTemplatesTest, TheTemplatesCommandOpensTheWindowOnTheRootAndTheLibraries)
{
    // The command must be enabled for the logged-on administrator before it can be triggered.
    ASSERT_TRUE(Enabled("btnTemplsys"));
    bool shown = false;
    InWindow = [&](TfrmTemlateSys& window) {
        shown = true;
        ASSERT_EQ(window.trvTemplates->topLevelItemCount(), 1);
        QTreeWidgetItem* root = window.trvTemplates->topLevelItem(0);
        ASSERT_EQ(root->childCount(), 1) << "the libraries only, no system folder";
        EXPECT_EQ(root->child(0)->text(0), "Main library");
        QStringList held;
        for (int i = 0; i < root->child(0)->childCount(); ++i)
            held << root->child(0)->child(i)->text(0);
        EXPECT_EQ(held, (QStringList{"Project", "Letter"})) << "no domain below the library";
        EXPECT_EQ(window.SelectionLevel, 0) << "nothing selected on opening";
        EXPECT_FALSE(window.btnNew->isEnabled());

        // The administrator may select the root, folder id 1; selecting the library then enables
        // New but not Remove.
        ASSERT_TRUE(Select(window, kArchiveFolderNode, 1));
        EXPECT_EQ(window.pnlMand->text(), "System DataBank");
        ASSERT_TRUE(Select(window, kArchiveFolderNode, kMainLibrary));
        EXPECT_EQ(window.SelectionLevel, 1);
        EXPECT_EQ(window.pnlMand->text(), "Library Main library");
        EXPECT_TRUE(window.btnNew->isEnabled());
        EXPECT_FALSE(window.btnRemove->isEnabled());

        // By the order checked above, the first template below the library is Project; SelectItem
        // takes a non-const item, hence the cast.
        const QTreeWidgetItem* project = root->child(0)->child(0);
        ASSERT_TRUE(window.trvTemplates->SelectItem(const_cast<QTreeWidgetItem*>(project)));
        EXPECT_EQ(window.SelectionLevel, 2);
        EXPECT_EQ(window.HolderFolder.FOLDID, kMainLibrary);
        EXPECT_EQ(window.pnlMand->text(), "Folder template");
        EXPECT_TRUE(window.btnRemove->isEnabled());
        EXPECT_FALSE(window.cbxIcons->isHidden());
        vardomel::ValueListEditor& rows = *window.ledMndatory;
        // A folder template shows five detail rows; the last one, Index, has no index chosen yet.
        ASSERT_EQ(rows.RowCount(), 5);
        EXPECT_EQ(rows.Value(0), "Project");
        EXPECT_EQ(rows.Value(1), "Project folder");
        EXPECT_EQ(rows.Key(4), "Index");
        EXPECT_EQ(rows.Value(4), "Select...");
    };
    Trigger("mnuTemplates");
    EXPECT_TRUE(shown);
}

// The tree answers the keys alone: Down and Right open the closed nodes on the way to a
// template, which the arrow keys then select as a click does.
TEST_F(AdminTemplatesTest, ATemplateIsSelectedByTheArrowKeys)
{
    // visited keeps the current node's text after each key, so the list traces the path the
    // keyboard took.
    QStringList visited;
    QString shownTemplate;
    InWindow = [&](TfrmTemlateSys& window) {
        vardomel::TwoPictureTree& tree = *window.trvTemplates;
        tree.setFocus();
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(&tree, key);
            visited << (tree.currentItem() ? tree.currentItem()->text(0) : QString());
        };
        // Trace: Down lands on the root DataBank, Right opens it without moving, Down moves to
        // Main library, Right opens it, and End jumps to the last visible node, Letter; the Up
        // afterwards reaches Project.
        for (const Qt::Key key :
             {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_End})
            press(key);
        // Row 0 of the detail editor is the code of the template now selected.
        shownTemplate = window.ledMndatory->Value(0);
        EXPECT_EQ(window.pnlMand->text(), "Document Template");
        EXPECT_TRUE(window.btnRemove->isEnabled());
        press(Qt::Key_Up);
        EXPECT_EQ(window.pnlMand->text(), "Folder template");
    };
    Trigger("mnuTemplates");
    EXPECT_EQ(visited, (QStringList{"DataBank", "DataBank", "Main library", "Main library",
                                    "Letter", "Project"}));
    EXPECT_EQ(shownTemplate, "Letter");
}

TEST_F(AdminTemplatesTest, AnIndexOfTheRootOffersOnlyTheSharedDefinitions)
{
    InWindow = [&](TfrmTemlateSys& window) {
        ASSERT_TRUE(Select(window, kArchiveFolderNode, 1));
        // The action stays set for the second New below, on the library.
        ChooserAction = 2; // "Index"
        window.btnNew->click();
        // New on the root makes an index hung below the root, at level 31, and shows the attribute
        // pages.
        EXPECT_EQ(window.SelectionLevel, 31);
        EXPECT_EQ(window.TemplateFolder.FOLDMASTERID, 1);
        EXPECT_FALSE(window.pgsAttrs->isHidden());
        EXPECT_EQ(ListTexts(*window.lbxPars), QStringList{"Contract no. (Text)"});

        ASSERT_TRUE(Select(window, kArchiveFolderNode, kMainLibrary));
        window.btnNew->click();
        EXPECT_EQ(window.TemplateFolder.FOLDMASTERID, kMainLibrary);
        EXPECT_EQ(ListTexts(*window.lbxPars),
                  (QStringList{"Contract no. (Text)", "Customer (Text)"}));

        // The window keeps its size; the lists are wide enough for these names whole.
        window.show();
        // activate() lays the window out at once, so the viewport widths measured below are the
        // laid-out ones.
        window.layout()->activate();
        // Both lists are measured against the first list's widest name, since that list holds
        // every definition offered.
        for (const QListWidget* list : {window.lbxPars, window.lbxAttrs})
            EXPECT_GE(list->viewport()->width(), window.lbxPars->sizeHintForColumn(0))
                << list->objectName().toStdString();
        EXPECT_EQ(window.size(), QSize(TfrmTemlateSys::kWidth, TfrmTemlateSys::kHeight));
    };
    Trigger("mnuTemplates");
}

TEST_F(AdminTemplatesTest, DeletingTheDemoProjectTakesItsSubFolderDocumentAndBody)
{
    // The demo project template and its one document are found in the caches first, so the
    // deletion can be checked against them after the window closes.
    const TFOLDER* project = nullptr;
    for (const auto& row : Cache->TemplateFolderCache)
        if (row->FOLDCODE == QStringLiteral("Project"))
            project = row.get();
    ASSERT_NE(project, nullptr);
    const int projectId = project->FOLDID;
    std::vector<int> inside;
    for (const auto& document : Cache->TemplateDocumentCache)
        if (document->DOCFOLDID == projectId)
            inside.push_back(document->DOCID);
    ASSERT_EQ(inside.size(), 1u);
    const QString body = BodyFiles::TemplateBodyFile(Dbpack->BlobFolder, inside.front());
    ASSERT_TRUE(QFile::exists(body));

    // Every message box is recorded and answered Yes, so the deletion goes ahead.
    vardomel::MessageBoxSeam::Install([this](const QString& text, int type, int buttons) {
        Boxes.push_back({text, type, buttons});
        return int(vardomel::MessageBoxSeam::AnswerYes);
    });
    InWindow = [&](TfrmTemlateSys& window) {
        ASSERT_TRUE(Select(window, kTemplateNode, projectId));
        window.btnRemove->click();
        // With the template gone, the selection falls back to its holder, the library, at level 1.
        EXPECT_EQ(window.SelectionLevel, 1);
        EXPECT_EQ(window.trvTemplates->FindItem({kTemplateNode, projectId}), nullptr);
    };
    Trigger("mnuTemplates");

    // Only one confirmation is asked, even though a sub-folder, a document and its body file go
    // too.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "You are about to delete  template folder \"Project\"");
    EXPECT_EQ(Boxes[0].Buttons, 1 | 16 | (16 << 8)) << "Yes and Abort, Abort the default";
    EXPECT_EQ(Cache->TemplateFolderCache.FindById(projectId), nullptr);
    for (const auto& row : Cache->TemplateFolderCache)
        EXPECT_NE(row->FOLDMASTERID, projectId) << "the sub-folder went with it";
    EXPECT_EQ(Cache->TemplateDocumentCache.FindById(inside.front()), nullptr);
    // The body file of the template document leaves the blob folder along with its row.
    EXPECT_FALSE(QFile::exists(body));
}

} // namespace
