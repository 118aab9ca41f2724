// The templates window on the demo archive: who may select what, the rows each New creates,
// the shortcuts it refuses and what the right side shows.

#include "templatesfixture.h"

#include <QTabWidget>

namespace {

using namespace templates;

// Tests the templates window on the demo archive through the shared fixture: who may select which
// nodes, the rows and selection level each New creates, the shortcuts it refuses, and what the
// detail rows show. Most tests log on as the domain manager, open the window without its modal
// loop and start from the NORDA domain folder. Selection goes through the tree's SelectItem, so a
// refused node returns false and leaves the selection as it was. Created rows are checked in the
// caches and, in places, in the table files.
constexpr int kMainLibrary = 11;

// Every node of the tree, depth first.
QList<QTreeWidgetItem*> AllNodes(const QTreeWidget& tree)
{
    // Nodes are collected parent first and then their children in order; the recursive lambda goes
    // through std::function so that it can call itself.
    QList<QTreeWidgetItem*> nodes;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        nodes << node;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i));
    return nodes;
}

QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    // A null node gives an empty list, which allows comparing with a node that was not found.
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

TEST_F(TemplatesTest, TheMainWindowsTemplatesCommandOpensTheWindow)
{
    // Only the Templates opener is set, so clicking the button records the window among
    // ModalWindows.
    WindowFactories factories;
    factories.Templates = TemplatesWindowOpener();
    Window->SetWindowFactories(std::move(factories));
    EXPECT_FALSE(Enabled("btnTemplates")) << "not while disconnected";
    LogOnManager();
    ASSERT_TRUE(Enabled("btnTemplates"));
    // Earlier entries are dropped so that only the window opened by the click is compared.
    ModalWindows.clear();
    Click("btnTemplates");
    EXPECT_EQ(ModalWindows, QStringList{"TfrmTemlateSys"});
}

TEST_F(TemplatesTest, ADomainManagerKeepsOnlyTheTemplatesOfHisDomain)
{
    LogOnManager();
    OpenTemplates();
    const int domain = DomainId();
    ASSERT_GE(domain, 100);
    EXPECT_EQ(ChildTexts(Tree().topLevelItem(0)), QStringList{"Main library"})
        << "no system folder";
    // The manager sees the library's own templates in the tree but may not select them.
    EXPECT_EQ(ChildTexts(Node(kArchiveFolderNode, kMainLibrary)),
              (QStringList{"NORDA", "Project", "Letter"}));

    const TFOLDER* project = TemplateByCode(QStringLiteral("Project"));
    ASSERT_NE(project, nullptr);
    EXPECT_FALSE(SelectFolder(kMainLibrary)) << "the library is not his";
    EXPECT_FALSE(SelectTemplate(project->FOLDID)) << "nor what the library holds";
    EXPECT_FALSE(SelectFolder(1));
    EXPECT_EQ(Tree().currentItem(), nullptr);
    EXPECT_EQ(Templates->SelectionLevel, 0);

    ASSERT_TRUE(SelectFolder(domain));
    EXPECT_EQ(Templates->SelectionLevel, 1);
    EXPECT_EQ(Templates->pnlMand->text(), "Domain NORDA");
    // A refused selection made in code leaves the selection as it was.
    EXPECT_FALSE(SelectTemplate(project->FOLDID));
    EXPECT_EQ(Tree().currentItem(), Node(kArchiveFolderNode, domain));
    EXPECT_EQ(Templates->SelectionLevel, 1);
}

TEST_F(TemplatesTest, OtherUsersOnlyLookAtTheTree)
{
    LogOnAs("ANNA", "berg2");
    OpenTemplates();
    const QList<QTreeWidgetItem*> nodes = AllNodes(Tree());
    ASSERT_GT(nodes.size(), 2);
    // This user is refused every node, the root included, so New and Remove stay disabled.
    for (QTreeWidgetItem* node : nodes)
        EXPECT_FALSE(Tree().SelectItem(node)) << node->text(0).toStdString();
    EXPECT_EQ(Templates->SelectionLevel, 0);
    EXPECT_FALSE(Templates->btnNew->isEnabled());
    EXPECT_FALSE(Templates->btnRemove->isEnabled());
}

// What each New of the chooser creates and which level the new node ends at.
TEST_F(TemplatesTest, EachNewCreatesItsRowAndSelectsIt)
{
    LogOnManager();
    OpenTemplates();
    const int domain = DomainId();
    ASSERT_TRUE(SelectFolder(domain));

    // From the domain, action 0 makes a folder template (level 2), 1 a document template (4) and 2
    // an index (31); the domain is selected again before each one, since New selects the new node.
    const int folderTemplate = New(0);
    EXPECT_EQ(Templates->SelectionLevel, 2);
    ASSERT_TRUE(SelectFolder(domain));
    const int documentTemplate = New(1);
    EXPECT_EQ(Templates->SelectionLevel, 4);
    ASSERT_TRUE(SelectFolder(domain));
    const int index = New(2);
    EXPECT_EQ(Templates->SelectionLevel, 31) << "the reselected node's own level";
    EXPECT_FALSE(Templates->pgsAttrs->isHidden());

    // From a folder template, action 0 makes a sub-folder (3) and 2 then makes a document in it
    // (6); on the folder template itself, 2 makes a content document (5) and 3 a shortcut to a
    // document template (15).
    ASSERT_TRUE(SelectTemplate(folderTemplate));
    const int subFolder = New(0);
    EXPECT_EQ(Templates->SelectionLevel, 3);
    const int inSubFolder = New(2);
    EXPECT_EQ(Templates->SelectionLevel, 6);
    ASSERT_TRUE(SelectTemplate(folderTemplate));
    const int content = New(2);
    EXPECT_EQ(Templates->SelectionLevel, 5);
    ASSERT_TRUE(SelectTemplate(folderTemplate));
    const int documentShortcut = New(3, QStringLiteral("New Template Document"));
    EXPECT_EQ(Templates->SelectionLevel, 15);

    struct Row
    {
        int Id;
        int State;
        int Parent;
        const char* Code;
        // Successor holds a shortcut's target id, and -1 for the other rows.
        int Successor;
    };
    // Each new folder row starts with its code as its name, order 1, no index and an empty third
    // text.
    const Row folders[] = {
        {folderTemplate, 1511, domain, "New Template Folder", -1},
        {index, 1531, domain, "New Index", -1},
        {subFolder, 1513, folderTemplate, "New Template Sub-Folder", -1},
    };
    for (const Row& expected : folders) {
        const TFOLDER* row = TemplateRow(expected.Id);
        ASSERT_NE(row, nullptr) << expected.Code;
        EXPECT_EQ(row->FOLDLIFESTTUS, expected.State);
        EXPECT_EQ(row->FOLDMASTERID, expected.Parent);
        EXPECT_EQ(row->FOLDCODE, QString::fromLatin1(expected.Code));
        EXPECT_EQ(row->FOLDNAME, QString::fromLatin1(expected.Code));
        EXPECT_EQ(row->FOLDSUCSORID, expected.Successor);
        EXPECT_EQ(row->FOLDCATEGORY, -1);
        EXPECT_EQ(row->FOLDLOCORDER, 1);
        EXPECT_TRUE(row->FOLDPAR3.isEmpty());
    }
    // The shortcut's code is its target's code behind the D-> prefix.
    const Row documents[] = {
        {documentTemplate, 1512, domain, "New Template Document", -1},
        {inSubFolder, 1514, subFolder, "New Document", -1},
        {content, 1514, folderTemplate, "New Document", -1},
        {documentShortcut, 1524, folderTemplate, "D->New Template Document", documentTemplate},
    };
    for (const Row& expected : documents) {
        const TDOCUMENT* row = TemplateDocumentRow(expected.Id);
        ASSERT_NE(row, nullptr) << expected.Code;
        EXPECT_EQ(row->DOCLIFESTUS, expected.State);
        EXPECT_EQ(row->DOCFOLDID, expected.Parent);
        EXPECT_EQ(row->DOCCODELOCAL, QString::fromLatin1(expected.Code));
        EXPECT_EQ(row->DOCSUCSORID, expected.Successor);
        EXPECT_EQ(row->DOCKINDID, -1);
        EXPECT_EQ(row->DOCEXTNID, -1);
    }
    // The rows are in the table files, not only in the cache.
    EXPECT_TRUE(RowOnDisk(TdmFiles::TEMPLATES_FILE, "TEMPLID", subFolder));
    EXPECT_TRUE(RowOnDisk(TdmFiles::TEMPLDOCS_FILE, "TMDCID", documentShortcut));
}

TEST_F(TemplatesTest, NewWhileAnotherArchiveCallRunsSaysSoAndCreatesNothing)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const std::size_t rows = Cache->TemplateFolderCache.size();
    // Busy is set only around the click and cleared right after it, so the checks and the teardown
    // see an idle cache.
    Cache->Busy = true;
    ModalWindows.clear();
    Templates->btnNew->click();
    Cache->Busy = false;
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Not connected");
    EXPECT_TRUE(ModalWindows.isEmpty()) << "no chooser";
    EXPECT_EQ(Cache->TemplateFolderCache.size(), rows);
}

TEST_F(TemplatesTest, AFolderShortcutTakesItsTargetsCodeCutToThirtyCharacters)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int target = New(0);
    const QString longCode = QStringLiteral("Quarterly report for auditors"); // 29 characters
    Edit(0, longCode);
    ASSERT_EQ(TemplateRow(target)->FOLDCODE, longCode);
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int holder = New(0);

    // Action 1 from a folder template, with the 29-character code chosen, makes a folder shortcut
    // at level 13.
    const int shortcut = New(1, longCode);
    EXPECT_EQ(Templates->SelectionLevel, 13) << "the reselected node's own level";
    const TFOLDER* row = TemplateRow(shortcut);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FOLDLIFESTTUS, 1523);
    EXPECT_EQ(row->FOLDMASTERID, holder);
    EXPECT_EQ(row->FOLDSUCSORID, target);
    // Worked case: "F->" plus 29 characters is 32, so the code keeps only the first 27 of them and
    // drops "rs", while the name keeps all 32.
    EXPECT_EQ(row->FOLDCODE, QStringLiteral("F->Quarterly report for audito"));
    EXPECT_EQ(row->FOLDNAME, QStringLiteral("F->") + longCode);

    // The shortcut shows its target's texts, all read-only.
    ASSERT_TRUE(SelectTemplate(shortcut));
    EXPECT_EQ(Templates->SelectionLevel, 13);
    EXPECT_EQ(Templates->pnlMand->text(), "Shortcut to Folder template");
    ASSERT_EQ(Rows().RowCount(), 5);
    EXPECT_EQ(Rows().Value(0), longCode);
    for (int r = 0; r < 5; ++r)
        EXPECT_TRUE(Rows().IsRowReadOnly(r)) << r;
}

TEST_F(TemplatesTest, AShortcutThatLeadsBackToTheTemplateIsRefused)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int first = New(0);
    Edit(0, QStringLiteral("First"));
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int second = New(0);
    Edit(0, QStringLiteral("Second"));
    const int inSecond = New(0); // a sub-folder of Second
    ASSERT_TRUE(SelectTemplate(first));
    ASSERT_GT(New(1, QStringLiteral("Second")), 0) << "First may hold a shortcut to Second";
    const std::size_t rows = Cache->TemplateFolderCache.size();

    // Second (or its sub-folder) holding a shortcut to First would loop back to Second.
    ASSERT_TRUE(SelectTemplate(inSecond));
    Boxes.clear();
    // The refusal is reported in one message box, and no row is added.
    New(1, QStringLiteral("First"));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].Text.contains("subfolder of the source")) << Boxes[0].Text.toStdString();
    EXPECT_EQ(Cache->TemplateFolderCache.size(), rows);
    ASSERT_TRUE(SelectTemplate(second));
    // From Second itself the shortcut is refused as well; only the row count is checked here.
    New(1, QStringLiteral("First"));
    EXPECT_EQ(Cache->TemplateFolderCache.size(), rows);
}

TEST_F(TemplatesTest, ASubFolderStoresItsFourTextsButNeverItsIndex)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int index = New(2);
    Edit(0, QStringLiteral("Contracts index"));
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int folderTemplate = New(0);
    // The pick list of row 4 offers the indexes by code, here the one just made.
    EXPECT_EQ(Rows().ItemProps(4).PickList, QStringList{"Contracts index"});
    Edit(4, QStringLiteral("Contracts index"));
    EXPECT_EQ(TemplateRow(folderTemplate)->FOLDCATEGORY, index);
    EXPECT_EQ(Rows().Value(4), "Contracts index");

    const int subFolder = New(0);
    // Leading and trailing spaces are trimmed before the third text is stored.
    Edit(2, QStringLiteral("  third text "));
    EXPECT_EQ(TemplateRow(subFolder)->FOLDPAR3, QStringLiteral("third text"));
    // Row 4 of a sub-folder takes a value in the editor but is not stored, so the row's index
    // stays -1.
    Edit(4, QStringLiteral("Contracts index"));
    EXPECT_EQ(TemplateRow(subFolder)->FOLDCATEGORY, -1);
}

TEST_F(TemplatesTest, ChoosingAnIconStoresItForTheTemplateAndShowsItInTheTree)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int folderTemplate = New(0);
    // The chosen icon index is stored in FOLDSUCSORID, the field that holds a shortcut's target,
    // and becomes the node's picture in the tree.
    Templates->cbxIcons->setCurrentIndex(7);
    Templates->cbxIconsChange();
    EXPECT_EQ(TemplateRow(folderTemplate)->FOLDSUCSORID, 7);
    EXPECT_EQ(vardomel::TwoPictureTree::ImageIndex(Node(kTemplateNode, folderTemplate)), 7);
    EXPECT_EQ(Templates->cbxIcons->currentIndex(), 7);
}

} // namespace
