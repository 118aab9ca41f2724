#include "fillersfixture.h"

#include "platform/ui/valuelisteditor.h"

namespace {

using vardomel::EncodeDate;
using vardomel::EncodeDateTime;

// ---- attribute values ----

TEST(AttributeValue, TextByKindModulo100)
{
    TATTRIBUTES attribute;
    attribute.ATRINTG = 42;
    attribute.ATRFLOAT = 12.5;
    attribute.ATRSTRING = "text";
    attribute.ATRDATE = EncodeDateTime(2024, 3, 5, 14, 30, 15);
    const QString date = DateText(attribute.ATRDATE);
    const QString time = TimeText(attribute.ATRDATE);
    ASSERT_FALSE(date.isEmpty());
    ASSERT_FALSE(time.isEmpty());

    struct Case
    {
        int kind;
        QString value;
    } cases[] = {{1, "     12.50"}, {101, "     12.50"}, {2, "42"},     {3, "12.5"},
                 {4, date},         {5, "text"},         {6, time},     {7, date + " " + time},
                 {0, "text"},       {8, "text"},         {199, "text"}, {-3, "text"}};
    for (const Case& c : cases) {
        attribute.ATRKIND = c.kind;
        EXPECT_EQ(AttributeValueText(attribute), c.value) << c.kind;
    }
}

TEST(AttributeValue, DatesOutsideTheCalendarGiveAnEmptyValue)
{
    TATTRIBUTES attribute;
    attribute.ATRKIND = 4;
    attribute.ATRDATE = 1e12;
    EXPECT_EQ(AttributeValueText(attribute), "");
    // A midnight date-and-time shows the date alone.
    attribute.ATRKIND = 7;
    attribute.ATRDATE = EncodeDate(2024, 3, 5);
    EXPECT_EQ(AttributeValueText(attribute), DateText(attribute.ATRDATE));
}

class AttributeTest : public CacheFixture
{
};

TEST_F(AttributeTest, ClipboardValueFollowsTheDataTypeOfTheAttributeType)
{
    TATTRIBUTES& attribute = AddAttribute(1, 31, 1, 2, 1, 910, "Amount");
    attribute.ATRINTG = 7;
    attribute.ATRFLOAT = 2.25;
    attribute.ATRSTRING = "abc";
    TARCHPARAMETERS& type = AddParameter(910, 9, 2, "Type");
    for (auto [dataType, value] :
         {std::pair{2, "7"}, {3, "2.25"}, {5, "abc"}, {1, "-"}, {7, "-"}}) {
        type.PARAVALUE = dataType;
        EXPECT_EQ(ClipboardAttributeValueText(attribute, parameters), value) << dataType;
    }
    attribute.ATRKIND = 911; // type not cached
    EXPECT_EQ(ClipboardAttributeValueText(attribute, parameters), "-");
    attribute.ATRSUFKS = "EUR";
    EXPECT_EQ(ClipboardAttributeRowLook(attribute, parameters), (RowLook{"Amount", {"-", "EUR"}}));
}

TEST_F(AttributeTest, EditorLinesOfOneOwnerAndPageInPageOrderWithButtonsOnDates)
{
    AddAttribute(1, 31, 1, 2, 3, 5, "Third").ATRSTRING = "c";
    AddAttribute(2, 31, 1, 2, 1, 104, "Signed on").ATRDATE = EncodeDate(2024, 1, 2);
    AddAttribute(3, 31, 1, 2, 2, 6, "At").ATRDATE = EncodeDateTime(2024, 1, 2, 9, 0, 0);
    AddAttribute(4, 31, 1, 2, 4, 7, "When").ATRDATE = EncodeDateTime(2024, 1, 2, 9, 0, 0);
    AddAttribute(5, 31, 2, 2, 1, 5, "Document's");   // other owner kind
    AddAttribute(6, 31, 1, 3, 1, 5, "Other page");   // other page
    AddAttribute(7, 32, 1, 2, 1, 5, "Other folder"); // other owner

    const auto lines = AttributeEditorLines(attributes, 31, 1, 2);

    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              (AttributeEditorLine{"Signed on", DateText(EncodeDate(2024, 1, 2)), 2, true}));
    EXPECT_EQ(lines[1].Key, "At");
    EXPECT_FALSE(lines[1].EditedByButton);
    EXPECT_EQ(lines[2], (AttributeEditorLine{"Third", "c", 1, false}));
    EXPECT_FALSE(lines[3].EditedByButton);
}

// ---- lists in views ----

class DetailListTest : public ViewFixture
{
protected:
    DetailListTest()
    {
        folder.FOLDID = 31;
        document.DOCID = 500;
    }

    TFOLDER folder;
    TDOCUMENT document;
};

TEST_F(DetailListTest, AttributeListPage2ShowsValueAndSuffixOfTheFolder)
{
    TATTRIBUTES& amount = AddAttribute(1, 31, 1, 2, 1, 2, "Amount");
    amount.ATRINTG = 15;
    amount.ATRSUFKS = "pcs";
    AddAttribute(2, 500, 2, 2, 1, 5, "Document's");

    lvwSubs.FillAttributeList(&tree, Sources(), folder, 2);

    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"Name     .", "Value    ."}));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Amount");
    EXPECT_EQ(tree.topLevelItem(0)->text(1), "15");
    EXPECT_EQ(RecordOf(tree.topLevelItem(0)), (RecordRef{RecordKind::Attribute, 1}));

    lvwSubs.FillAttributeList(&tree, Sources(), document, 2);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Document's");
}

TEST_F(DetailListTest, AttributeEditorRowsKeepTheirAttributeAndLockDates)
{
    vardomel::ValueListEditor editor;
    editor.AppendRow("stale", "row");
    AddAttribute(1, 500, 2, 2, 2, 5, "Name").ATRSTRING = "Offer";
    AddAttribute(2, 500, 2, 2, 1, 4, "Signed on").ATRDATE = EncodeDate(2024, 1, 2);
    AddAttribute(3, 500, 2, 2, 3, 7, "Sent").ATRDATE = EncodeDateTime(2024, 1, 2, 9, 5, 0);

    lvwSubs.FillAttributeEditor(editor, Sources(), document, 2);

    ASSERT_EQ(editor.RowCount(), 3);
    EXPECT_EQ(editor.Key(0), "Signed on");
    EXPECT_EQ(editor.Value(0), DateText(EncodeDate(2024, 1, 2)));
    EXPECT_EQ(editor.RowData(0).toInt(), 2);
    EXPECT_EQ(editor.ItemProps(0).EditStyle, vardomel::ValueEditStyle::Ellipsis);
    EXPECT_TRUE(editor.IsRowReadOnly(0));
    EXPECT_EQ(editor.Value(1), "Offer");
    for (int row : {1, 2}) {
        EXPECT_EQ(editor.ItemProps(row).EditStyle, vardomel::ValueEditStyle::Simple) << row;
        EXPECT_FALSE(editor.IsRowReadOnly(row)) << row;
    }

    lvwSubs.FillAttributeEditor(editor, Sources(), folder, 2);
    EXPECT_EQ(editor.RowCount(), 0);
}

TEST_F(DetailListTest, TemplateAttributePagesShowTheTypeNameThenTheValue)
{
    AddAttribute(1, 500, 4, 12, 1, 905, "Colour").ATRSTRING = "red";
    AddParameter(905, 9, 5, "Text field");

    lvwSubs.FillAttributeList(&tree, Sources(), document, 12);

    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"Name     .", "Type     .", "DefaltValue"}));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)), (QStringList{"Colour", "Text field", "red"}));
}

TEST_F(DetailListTest, NoOwnerShowsNoRows)
{
    AddAttribute(1, -1, 1, 2, 1, 5, "Orphan");
    AddStamp(1, -1, 1, 1, 800);
    folder.FOLDID = -1;
    lvwSubs.FillAttributeList(&tree, Sources(), folder, 2);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    lvwSubs.FillSignatureList(&tree, Sources(), folder, 3, 1);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST_F(DetailListTest, SignatureListShowsActionActorAndDates)
{
    AddParameter(800, 8, 0, "Approve");
    AddParameter(810, 8, 0, "Approved");
    TEMPLOYEE& actor = AddEmployee(9, "jdoe", "john", 1, 1302);
    actor.EMPNAME = "John Doe";
    TSTAMPATTRS& done = AddStamp(1, 500, 2, 2, 800);
    done.STACTORID = 9;
    done.STATRVALUEID = 810;
    done.STDUEDATE = EncodeDate(2024, 5, 1);
    done.STACTDATE = EncodeDate(2024, 5, 2);
    TSTAMPATTRS& open = AddStamp(2, 500, 2, 1, 800);
    open.STACTORID = 99;   // not cached
    open.STATRVALUEID = 0; // no outcome yet
    open.STDUEDATE = EncodeDate(2024, 6, 1);
    open.STACTDATE = EncodeDate(2024, 6, 2);

    lvwSubs.FillSignatureList(&tree, Sources(), document, 3, 1);

    EXPECT_EQ(HeaderCaptions(tree),
              (QStringList{"Action    .", "User      .", "Due Date  .", "Actual date."}));
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)),
              (QStringList{"Approve", " ", DateText(open.STDUEDATE), " "}));
    EXPECT_EQ(RowTexts(tree.topLevelItem(1)),
              (QStringList{"Approve", "jdoe John Doe (john)", DateText(done.STDUEDATE),
                           DateText(done.STACTDATE)}));

    // Templates show the action alone, from the template owner kinds.
    AddStamp(3, 500, 4, 1, 810);
    lvwSubs.FillSignatureList(&tree, Sources(), document, 13, 11);
    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"Action     ."}));
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)), (QStringList{"Approved"}));
}

TEST_F(DetailListTest, OwnerListsShowEmployeeCellsAndSelectByRowId)
{
    AddDepartment(20, 1, "Sales");
    AddParameter(1302, 13, 0, "Employee", 4);
    AddParameter(210, 2, 0, "Read");
    AddParameter(220, 2, 0, "Write");
    AddEmployee(9, "jdoe", "john", 20, 1302).EMPOSITION = "Clerk";
    auto member = std::make_unique<TOWNERSHIPS>();
    member->WSMASTERID = 70;
    member->WSMASTESSNS = 9;
    ownerships.push_back(std::move(member));
    auto stranger = std::make_unique<TOWNERSHIPS>();
    stranger->WSMASTERID = 71;
    stranger->WSMASTESSNS = 99; // not cached
    ownerships.push_back(std::move(stranger));
    auto team = std::make_unique<TTEAMS>();
    team->TMID = 80;
    team->TMEMPID = 9;
    team->TMPFA = 210;
    team->TMPDA = 220;
    teams.push_back(std::move(team));

    const TDisplayStrings members{{"jdoe", {RecordKind::Ownership, 70}},
                                  {"n/a", {RecordKind::Ownership, 71}},
                                  {"wrong kind", {RecordKind::Team, 80}},
                                  {"not cached", {RecordKind::Ownership, 72}}};
    QTreeWidgetItem* selected = lvwSubs.FillOwnerList(&tree, Sources(), members, 11, 71);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)), (QStringList{"jdoe", "Sales", "Clerk"}));
    EXPECT_EQ(vardomel::TwoPictureTree::ImageIndex(tree.topLevelItem(0)), 4);
    EXPECT_EQ(RowTexts(tree.topLevelItem(1)), (QStringList{"n/a", "", ""}));
    EXPECT_EQ(vardomel::TwoPictureTree::ImageIndex(tree.topLevelItem(1)), -1);
    EXPECT_EQ(selected, tree.topLevelItem(1));

    const TDisplayStrings team12{{"jdoe", {RecordKind::Team, 80}}};
    selected = lvwSubs.FillOwnerList(&tree, Sources(), team12, 12, 80);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)),
              (QStringList{"jdoe", "Read", "Write", "Sales", "Clerk"}));
    EXPECT_EQ(selected, tree.topLevelItem(0));
    lvwSubs.FillOwnerList(&tree, Sources(), team12, 15, 80);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)), (QStringList{"jdoe", "Read", "Sales", "Clerk"}));

    const TDisplayStrings people{{"jdoe", {RecordKind::Employee, 9}}};
    EXPECT_EQ(lvwSubs.FillOwnerList(&tree, Sources(), people, 14, 1), nullptr);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)), (QStringList{"jdoe", "john", "Sales", "Clerk"}));
    EXPECT_EQ(HeaderCaptions(tree).size(), 4);
}

TEST_F(DetailListTest, ShowTypeListsByMode)
{
    auto addShowType = [&](int id, const char* machine, const char* extension, int client, int kind,
                           const char* command, const char* editor) {
        auto row = std::make_unique<TSHOWTYPE>();
        row->SHID = id;
        row->SHMACHINE = machine;
        row->SHEXTENT = extension;
        row->SHCLIENTID = client;
        row->SHKIND = kind;
        row->SHCOMMAND = command;
        row->SHEDEDITOR = editor;
        showTypes.push_back(std::move(row));
    };
    addShowType(1, "", ".PDF", -1, 701, "", "Built-in");
    addShowType(2, "", ".TXT", -1, 703, "gedit", "Gedit");
    addShowType(3, "HOST", ".TXT", -1, 704, "kate", "Kate");
    addShowType(4, "HOST", ".TXT", 1, 0, "/usr/bin/less", "Less");
    addShowType(5, "HOST", ".TXT", 1, 0, "/usr/bin/cat", "Cat");
    addShowType(6, "HOST", ".TXT", 2, 0, "/usr/bin/vi", "Vi");
    AddParameter(701, 7, 0, "Internal viewer");
    const auto describe = [](const QString& extension) {
        return extension == ".TXT" ? QStringLiteral("Plain text") : QString();
    };

    QTreeWidgetItem* selected =
        lvwSubs.FillShowTypeList(&tree, Sources(), "", "host", 1, 3, describe);
    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"File Type", "Extention", "Viewer", "Editor"}));
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)),
              (QStringList{"", ".PDF", "Internal viewer", "Built-in"}));
    EXPECT_EQ(RowTexts(tree.topLevelItem(1)),
              (QStringList{"Plain text", ".TXT", "(Non exclusive: )kate", "Kate"}));
    EXPECT_EQ(selected, tree.topLevelItem(1));

    lvwSubs.FillShowTypeList(&tree, Sources(), "", "", 2, -1, describe);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(tree.topLevelItem(1)), (QStringList{".TXT", "Plain text"}));

    lvwSubs.FillShowTypeList(&tree, Sources(), "txt", "host", 3, -1, describe);
    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"Extention", "Viewer .", "Path     ."}));
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(RowTexts(tree.topLevelItem(0)), (QStringList{".TXT", "Cat", "/usr/bin/cat"}));
    EXPECT_EQ(RowTexts(tree.topLevelItem(1)), (QStringList{".TXT", "Less", "/usr/bin/less"}));

    lvwSubs.FillShowTypeList(&tree, Sources(), "txt", "host", 4, -1, describe);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(1), "Vi");
}

// ---- clipboard rows ----

TEST_F(DetailListTest, ClipboardRowsShowTheirRecordsAndSelectByTheirId)
{
    AddParameter(401, 4, 0, "Letter", 21);
    AddParameter(1010, 10, 0, "Category", 5);
    TFOLDER library;
    library.FOLDID = 12;
    library.FOLDLOCORDER = 3;
    library.FOLDCODE = "LIB";
    library.FOLDNAME = "Library";
    library.FOLDPAR3 = "p3";
    library.FOLDPAR4 = "p4";
    library.FOLDCATEGORY = 1010;
    TFOLDER plain;
    plain.FOLDID = 20;
    plain.FOLDCATEGORY = 9999;
    TDOCUMENT letter;
    letter.DOCID = 500;
    letter.DOCKINDID = 401;
    letter.DOCLOCORDER = 12;
    letter.ThumbExtension = ".jpg";
    letter.ThumbSize = 100;

    EXPECT_EQ(ClipboardFolderRowLook(library, parameters),
              (RowLook{"  3", {"LIB", "Library", "p3", "p4"}, 1, 5}));
    EXPECT_EQ(ClipboardFolderRowLook(plain, parameters).StateIndex, -1);
    EXPECT_EQ(ClipboardFolderRowLook(plain, parameters).ImageIndex, -1);
    EXPECT_EQ(ClipboardDocumentRowLook(letter, parameters).StateIndex, 7);
    EXPECT_EQ(ClipboardDocumentRowLook(letter, parameters).ImageIndex, 21);
    letter.ThumbSize = 0;
    EXPECT_EQ(ClipboardDocumentRowLook(letter, parameters).StateIndex, -1);

    QTreeWidgetItem* selected = nullptr;
    lvwSubs.AddClipboardFolderItem(tree, Sources(), library, selected, 20);
    lvwSubs.AddClipboardFolderItem(tree, Sources(), plain, selected, 20);
    lvwSubs.AddClipboardDocumentItem(tree, Sources(), letter, selected, 20);
    EXPECT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(RecordOf(selected), (RecordRef{RecordKind::Folder, 20}));
    EXPECT_EQ(RecordOf(tree.topLevelItem(2)), (RecordRef{RecordKind::Document, 500}));
}

TEST_F(DetailListTest, ClipboardStampRowNamesPositionOutcomeAndActor)
{
    AddParameter(800, 8, 0, "Approve");
    AddParameter(820, 8, 0, "Head of sales");
    AddEmployee(9, "jdoe", "john", 1, 1302);
    TSTAMPATTRS& stamp = AddStamp(1, 500, 2, 1, 800);
    stamp.STPOSITIONID = 820;
    stamp.STATRVALUEID = 777; // not cached
    stamp.STACTORID = 9;
    stamp.STDUEDATE = EncodeDate(2024, 5, 1);

    EXPECT_EQ(ClipboardStampRowLook(stamp, Sources()),
              (RowLook{"Approve", {"Head of sales", "", "jdoe", DateText(stamp.STDUEDATE), " "}}));
    stamp.STACTORID = 10;
    EXPECT_EQ(ClipboardStampRowLook(stamp, Sources()).Cells.at(2), " ");
}

} // namespace
