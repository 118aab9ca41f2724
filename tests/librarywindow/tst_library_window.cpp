// The libraries window on the demo archive: root attribute "Contract no." (50001), library 11
// "Main library" with attribute "Customer" (50101) and the domain NORDA's folder below it.

#include "tests/admin/adminfixture.h"

#include "admin/ufrmLibrAdm.h"
#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "data/uAttributeGroups.h"
#include "data/uDBpack.h"
#include "data/uSearchResultSet.h"
#include "platform/core/messageseam.h"
#include "platform/dataset/table.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gmock/gmock.h>

#include <map>

namespace Box = vardomel::MessageBoxSeam;
using testing::ElementsAre;
using testing::IsEmpty;
using vardomel::TwoPictureTree;
using vardomel::ValueListEditor;

namespace {

constexpr int kRoot = 1;
constexpr int kMainLibrary = 11;
// A removal question: Yes goes on, Abort (the default, which Return presses) keeps.
constexpr int kRemovalButtons = Box::Yes | Box::Abort | Box::DefaultButton(Box::Abort);
constexpr int kFolderKind = static_cast<int>(RecordKind::Folder);

// One ARCHPARAMETERS row as stored on disk.
struct StoredParameter
{
    int Group = 0;
    int Value = 0;
    QString Name;
    friend bool operator==(const StoredParameter&, const StoredParameter&) = default;
};

void PrintTo(const StoredParameter& p, std::ostream* out)
{
    *out << "{" << p.Group << ", " << p.Value << ", " << p.Name.toStdString() << "}";
}

class LibraryWindowTest : public AdminWindowTest
{
protected:
    void SetUp() override
    {
        AdminWindowTest::SetUp();
        LogOn("ADMIN", "admin");
        ASSERT_TRUE(Cache->Connected());
        Box::Install([this](const QString& text, int type, int buttons) {
            Boxes.push_back({text, type, buttons});
            return Answer;
        });
        const vardomel::ProgramObjects& program = vardomel::Program();
        Libraries = std::make_unique<vardomel::admin::TfrmLibrAdm>(
            *program.frmArchParameters, *program.frmPics, *program.LvwSubs);
        Libraries->Prepare();
        Libraries->show();
        Boxes.clear();
    }

    void TearDown() override
    {
        Libraries.reset();
        AdminWindowTest::TearDown();
    }

    ValueListEditor* Editor(const char* name) const
    {
        return Libraries->findChild<ValueListEditor*>(QLatin1String(name));
    }

    bool Select(int folderId)
    {
        auto* tree = Libraries->findChild<TwoPictureTree*>(QStringLiteral("tvwDEPART"));
        QTreeWidgetItem* node = tree->FindItem({kFolderKind, folderId});
        return node && tree->SelectItem(node) && tree->currentItem() == node;
    }

    void Type(const char* editorName, int row, int column, const QString& text)
    {
        ValueListEditor* editor = Editor(editorName);
        ASSERT_NE(editor, nullptr) << editorName;
        TypeIntoCell(*editor, row, column, text);
    }

    void Click(const char* button)
    {
        auto* target = Libraries->findChild<QAbstractButton*>(QLatin1String(button));
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // The attribute rows as "name=type".
    QStringList AttributeRows() const
    {
        QStringList rows;
        const ValueListEditor* index = Editor("ledIndex");
        for (int row = 0; row < index->RowCount(); ++row)
            rows << index->Key(row) + "=" + index->Value(row);
        return rows;
    }

    void LoadDiskTable(const char* name, vardomel::Table& table) const
    {
        QString error;
        EXPECT_TRUE(
            table.LoadFromFile(Dir.filePath(QStringLiteral("DBfiles/%1.xml").arg(name)), &error))
            << error.toStdString();
    }

    // Every ARCHPARAMETERS row on disk, by id.
    std::map<int, StoredParameter> DiskParameters() const
    {
        vardomel::Table table;
        LoadDiskTable("ARCHPARAMETERS", table);
        const int id = table.RequireField(u"PARAID");
        const int group = table.RequireField(u"PARAGROUP");
        const int value = table.RequireField(u"PARAVALUE");
        const int name = table.RequireField(u"PARANAME");
        std::map<int, StoredParameter> rows;
        for (int slot = 0; slot < table.SlotCount(); ++slot) {
            if (table.IsLive(slot))
                rows[table.AsInteger(slot, id)] = {table.AsInteger(slot, group),
                                                   table.AsInteger(slot, value),
                                                   table.AsText(slot, name)};
        }
        return rows;
    }

    // The parameter rows on disk that name the library by value, or lie in one of its groups.
    std::map<int, StoredParameter> DiskRowsOfLibrary(int libraryId) const
    {
        std::map<int, StoredParameter> rows;
        const std::map<int, StoredParameter> all = DiskParameters();
        for (const auto& [id, row] : all) {
            if (row.Value == libraryId || row.Group == 490 + libraryId)
                rows[id] = row;
        }
        return rows;
    }

    std::map<QString, QString> DiskFolder(int folderId) const
    {
        vardomel::Table table;
        LoadDiskTable("FOLDERS", table);
        std::map<QString, QString> row;
        const int slot = table.FindFirst(table.RequireField(u"FOLDID"), folderId);
        if (slot < 0)
            return row;
        for (int field = 0; field < table.Fields().size(); ++field)
            row[table.Fields()[field].name] = table.AsText(slot, field);
        return row;
    }

    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const ShownBox& box : Boxes)
            texts << box.Text;
        return texts;
    }

    int NewLibrary()
    {
        const std::size_t before = Boxes.size();
        Click("btnNew");
        for (std::size_t i = before; i < Boxes.size(); ++i)
            ADD_FAILURE() << Boxes[i].Text.toStdString();
        return Libraries->SelectedLibrary().FOLDID;
    }

    int Answer = 3; // Abort
    std::unique_ptr<vardomel::admin::TfrmLibrAdm> Libraries;
};

TEST_F(LibraryWindowTest, TreeShowsTheRootItsLibrariesAndTheirDomainFoldersOnly)
{
    auto* tree = Libraries->findChild<TwoPictureTree*>(QStringLiteral("tvwDEPART"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(TwoPictureTree::KeyOf(root).Id, kRoot);
    QStringList children;
    for (int i = 0; i < root->childCount(); ++i)
        children << root->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{"Main library", "Service plans"}));
    // Domain folders and the service plans' folder are shown but cannot be picked.
    EXPECT_FALSE(Libraries->tvwDEPARTChanging(root->child(1)));
    QTreeWidgetItem* library = root->child(0);
    ASSERT_GT(library->childCount(), 0);
    EXPECT_FALSE(Libraries->tvwDEPARTChanging(library->child(0)));
    EXPECT_TRUE(Libraries->tvwDEPARTChanging(library));
}

TEST_F(LibraryWindowTest, SelectingShowsTheNamesAndAttributesOfRootAndLibrary)
{
    ASSERT_TRUE(Select(kMainLibrary));
    ValueListEditor* names = Editor("ledLibident");
    ASSERT_EQ(names->RowCount(), 4);
    EXPECT_EQ(names->Key(0), "Name 1");
    EXPECT_EQ(names->Value(0), "Main library");
    EXPECT_EQ(Libraries->findChild<QLabel*>(QStringLiteral("lbLibrName"))->text(),
              "Library: Main library");
    EXPECT_EQ(AttributeRows(), QStringList{"Customer=Text"});
    EXPECT_TRUE(Editor("ledIndex")->ItemProps(0).PickList.contains("Date and time"));
    ASSERT_TRUE(Select(kRoot));
    EXPECT_EQ(AttributeRows(), QStringList{"Contract no.=Text"});
}

TEST_F(LibraryWindowTest, NewLibraryIsRegisteredSelectedAndRenamedByItsFirstName)
{
    const int library = NewLibrary();
    ASSERT_EQ(library, 12);
    EXPECT_EQ(Editor("ledLibident")->Value(0), "New library");
    const auto folder = DiskFolder(library);
    EXPECT_EQ(folder.at("FOLDMASTERID"), "1");
    EXPECT_EQ(folder.at("FOLDLIFESTTUS"), "1501");
    EXPECT_EQ(folder.at("FOLDCATEGORY"), "2");
    EXPECT_EQ(folder.at("FOLDCODE"), "New library");

    // Its group-5 row, its group-6 row and the four field names in the group-6 row's group.
    std::map<int, StoredParameter> rows = DiskRowsOfLibrary(library);
    int groupSix = 0;
    int groupFive = 0;
    for (const auto& [id, row] : rows) {
        if (row.Group == 5)
            groupFive = id;
        if (row.Group == 6)
            groupSix = id;
    }
    ASSERT_GT(groupFive, 0);
    ASSERT_GT(groupSix, 0);
    QStringList fieldNames;
    for (const auto& [id, row] : rows) {
        if (row.Group == groupSix)
            fieldNames << row.Name;
    }
    EXPECT_EQ(fieldNames, (QStringList{"Name 1", "Name 2", "Name 3", "Name 4"}));
    EXPECT_EQ(rows.size(), 6u);

    Type("ledLibident", 0, ValueListEditor::ValueColumn, "  Contracts 2027 ");
    EXPECT_EQ(DiskFolder(library).at("FOLDCODE"), "Contracts 2027");
    EXPECT_EQ(Libraries->SelectedLibrary().FOLDID, library);
    EXPECT_EQ(Editor("ledLibident")->Value(0), "Contracts 2027");
    Type("ledLibident", 3, ValueListEditor::ValueColumn, "Fourth name");
    EXPECT_EQ(DiskFolder(library).at("FOLDPAR4"), "Fourth name");
    EXPECT_EQ(DiskFolder(library).at("FOLDCODE"), "Contracts 2027");
}

// By keys: after New the name typed goes into the new library's first name, and the Return
// that ends it makes no second library.
TEST_F(LibraryWindowTest, AfterNewTheKeysNameTheNewLibrary)
{
    Libraries->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Libraries.get()));
    auto* newButton = Libraries->findChild<QAbstractButton*>(QStringLiteral("btnNew"));
    newButton->setFocus();
    QTest::keyClick(newButton, Qt::Key_Space);
    const int library = Libraries->SelectedLibrary().FOLDID;
    ASSERT_EQ(library, 12);
    QTableWidget* names = Editor("ledLibident")->Grid();
    EXPECT_EQ(QApplication::focusWidget(), names);
    EXPECT_EQ(names->currentRow(), 0);
    EXPECT_EQ(names->currentColumn(), ValueListEditor::ValueColumn);

    for (const QChar typed : QStringLiteral("Archive 2027"))
        QTest::keyClick(QApplication::focusWidget(), typed.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(DiskFolder(library).at("FOLDCODE"), "Archive 2027");
    EXPECT_TRUE(DiskFolder(13).empty()) << "a second library was made";
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(LibraryWindowTest, NewAttributesTakeDefaultNamesTextTypeAndTheFolderGroup)
{
    ASSERT_TRUE(Select(kRoot));
    Click("btnNewAttr");
    Click("btnNewAttr");
    auto rows = DiskParameters();
    EXPECT_EQ(rows[50002], (StoredParameter{500, 905, "New attribute1"}));
    EXPECT_EQ(rows[50003], (StoredParameter{500, 905, "New attribute2"}));
    EXPECT_EQ(AttributeRows(),
              (QStringList{"Contract no.=Text", "New attribute1=Text", "New attribute2=Text"}));
    EXPECT_EQ(Libraries->SelectedAttribute().PARAID, 50003);

    // A new library's attributes go to the group the list, the search and the templates
    // read, whatever id its registration row got.
    const int library = NewLibrary();
    Click("btnNewAttr");
    rows = DiskParameters();
    EXPECT_EQ(rows[(490 + library) * 100 + 1],
              (StoredParameter{490 + library, 905, "New attribute3"}));
    EXPECT_EQ(AttributeRows(), QStringList{"New attribute3=Text"});

    // The search of the library's folders offers it.
    const auto offered =
        SearchAttributeDefinitions(Cache->ParameterCache, AttributeGroupOf(library));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered.front().Name, "New attribute3");
}

TEST_F(LibraryWindowTest, RenamingAnAttributeKeepsNamesUniqueAgainstTheRoot)
{
    ASSERT_TRUE(Select(kMainLibrary));
    for (const char* taken : {"contract NO.", "CUSTOMER"}) {
        Boxes.clear();
        Type("ledIndex", 0, ValueListEditor::KeyColumn, taken);
        EXPECT_THAT(BoxTexts(),
                    ElementsAre(QStringLiteral("Attribute name \"%1\" is not unique.").arg(taken)));
        EXPECT_EQ(Editor("ledIndex")->Key(0), "Customer");
        EXPECT_EQ(DiskParameters()[50101].Name, "Customer");
    }

    // Another library's attribute name is allowed.
    const int library = NewLibrary();
    Click("btnNewAttr");
    Type("ledIndex", 0, ValueListEditor::KeyColumn, "Region");
    ASSERT_TRUE(Select(kMainLibrary));
    Boxes.clear();
    Type("ledIndex", 0, ValueListEditor::KeyColumn, " Region ");
    EXPECT_THAT(BoxTexts(), IsEmpty());
    const auto rows = DiskParameters();
    EXPECT_EQ(rows.at(50101), (StoredParameter{501, 905, "Region"}));
    EXPECT_EQ(rows.at((490 + library) * 100 + 1).Name, "Region");
}

TEST_F(LibraryWindowTest, ChangingTheDataTypeStoresTheChosenType)
{
    ASSERT_TRUE(Select(kMainLibrary));
    ASSERT_TRUE(Editor("ledIndex")->SetCurrentRow(0));
    Libraries->ledLibidentValidate(*Editor("ledIndex"), 0, ValueListEditor::ValueColumn, "Integer");
    EXPECT_EQ(DiskParameters()[50101], (StoredParameter{501, 902, "Customer"}));
    EXPECT_EQ(AttributeRows(), QStringList{"Customer=Integer"});
    // A text that is no data type changes nothing.
    Libraries->ledLibidentValidate(*Editor("ledIndex"), 0, ValueListEditor::ValueColumn, "Blob");
    EXPECT_EQ(DiskParameters()[50101].Value, 902);
}

TEST_F(LibraryWindowTest, NinetyNineAttributesFillAGroup)
{
    for (int k = 2; k <= 99; ++k)
        ASSERT_GT(Dbpack->AddParameter(500, 905, QStringLiteral("A%1").arg(k), {}, -1), 0);
    Cache->ReloadParameters();
    ASSERT_TRUE(Select(kRoot));
    Click("btnNewAttr");
    EXPECT_THAT(BoxTexts(), ElementsAre("Total qty of attribute may not exceed 99"));
    EXPECT_EQ(DiskParameters().size(), [&] {
        Cache->ReloadParameters();
        return Cache->ParameterCache.size();
    }());
    EXPECT_FALSE(DiskParameters().contains(50100));
}

TEST_F(LibraryWindowTest, DeletingAnAttributeAsksFirst)
{
    ASSERT_TRUE(Select(kMainLibrary));
    ASSERT_TRUE(Editor("ledIndex")->SetCurrentRow(0));
    Click("btnDeletAttr");
    EXPECT_THAT(BoxTexts(), ElementsAre("You are about to delete attribute \"Customer\""));
    EXPECT_EQ(Boxes[0].Type, Box::Warning);
    EXPECT_EQ(Boxes[0].Buttons, kRemovalButtons);
    EXPECT_TRUE(DiskParameters().contains(50101));

    Answer = 6;
    Click("btnDeletAttr");
    EXPECT_FALSE(DiskParameters().contains(50101));
    EXPECT_THAT(AttributeRows(), IsEmpty());
    EXPECT_EQ(Libraries->SelectedAttribute().PARAID, -1);
}

TEST_F(LibraryWindowTest, ALibraryInUseOrTheMainOneIsNotRemoved)
{
    ASSERT_TRUE(Select(kMainLibrary));
    Answer = 6;
    Click("btnRemove");
    EXPECT_THAT(BoxTexts(), IsEmpty());
    EXPECT_FALSE(DiskFolder(kMainLibrary).empty());

    const int library = NewLibrary();
    const int child = Dbpack->NewFolder(Cache->CurrentEmployee.EMPID, library, 101, 1502, "NORDA",
                                        "NORDA", {}, {}, 1, 0);
    ASSERT_GT(child, 0);
    Cache->LoadSubtree(library);
    Click("btnRemove");
    EXPECT_THAT(BoxTexts(), ElementsAre("Library \"New library\" is still used by domains."));
    EXPECT_FALSE(DiskFolder(library).empty());
    EXPECT_FALSE(DiskFolder(child).empty());
}

TEST_F(LibraryWindowTest, ARemovedLibraryTakesItsRowsAndItsIdStartsClean)
{
    const int library = NewLibrary();
    Type("ledLibident", 0, ValueListEditor::ValueColumn, "Old archive");
    Click("btnNewAttr");
    Type("ledIndex", 0, ValueListEditor::KeyColumn, "Shelf");

    Click("btnRemove"); // answered Abort
    EXPECT_THAT(BoxTexts(), ElementsAre("You are about to delete library \"Old archive\""));
    EXPECT_EQ(Boxes[0].Buttons, kRemovalButtons);
    EXPECT_FALSE(DiskFolder(library).empty());

    Answer = 6;
    Click("btnRemove");
    EXPECT_TRUE(DiskFolder(library).empty());
    EXPECT_THAT(DiskRowsOfLibrary(library), IsEmpty());
    EXPECT_EQ(Libraries->SelectedLibrary().FOLDID, kRoot);

    EXPECT_EQ(NewLibrary(), library);
    EXPECT_THAT(AttributeRows(), IsEmpty());
    EXPECT_EQ(DiskRowsOfLibrary(library).size(), 6u);
    Click("btnNewAttr");
    EXPECT_EQ(AttributeRows(), QStringList{"New attribute1=Text"});
}

TEST_F(LibraryWindowTest, StorageIsReportedForTheSelectedLibrary)
{
    ASSERT_TRUE(Select(kMainLibrary));
    Click("btnUsage");
    // The sizes are read off the window's thread; until they come back, commands are refused.
    EXPECT_TRUE(Cache->Busy);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Boxes.empty(); }));
    EXPECT_FALSE(Cache->Busy);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].Text.startsWith("Library \"Main library\" consumes "));
    EXPECT_TRUE(Boxes[0].Text.endsWith("\r\n bytes in Database"));
    const qint64 size = Boxes[0].Text.section(' ', 4, 4).trimmed().toLongLong();
    EXPECT_GT(size, 0); // the demo domain's documents have bodies
}

TEST_F(LibraryWindowTest, AWindowClosedWhileItsStorageIsMeasuredLeavesTheSessionFree)
{
    ASSERT_TRUE(Select(kMainLibrary));
    Click("btnUsage");
    EXPECT_TRUE(Cache->Busy);

    Libraries.reset();
    QCoreApplication::processEvents(); // a measurement's result, if it were still delivered

    EXPECT_FALSE(Cache->Busy);
    EXPECT_TRUE(Boxes.empty());
}

} // namespace
