#include "fillersfixture.h"

#include <QHeaderView>

namespace {

// Marks every text that went through the translation.
QString Marked(const QString& text)
{
    return QStringLiteral("T:") + text;
}

QStringList CaptionsOf(const ColumnSet& columns)
{
    QStringList captions;
    for (const ColumnSpec& column : columns)
        captions << column.Caption;
    return captions;
}

std::vector<int> WidthsOf(const ColumnSet& columns)
{
    std::vector<int> widths;
    for (const ColumnSpec& column : columns)
        widths.push_back(column.Width);
    return widths;
}

struct ColumnCase
{
    int kind;
    QStringList captions; // as shown, "T:" where translated
    std::vector<int> widths;
};

void PrintTo(const ColumnCase& c, std::ostream* out)
{
    *out << "kind " << c.kind;
}

class DocumentColumnTable : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(DocumentColumnTable, CaptionsAndWidths)
{
    const ColumnSet columns = DocumentColumns(GetParam().kind, Marked);
    EXPECT_EQ(CaptionsOf(columns), GetParam().captions);
    EXPECT_EQ(WidthsOf(columns), GetParam().widths);
}

INSTANTIATE_TEST_SUITE_P(
    DocumentKinds, DocumentColumnTable,
    ::testing::Values(
        ColumnCase{1, {"#", "T:Name", "T:Type    .", "T:Size", "T:Date"}, {60, -1, -1, -1, -1}},
        ColumnCase{51, {"T:Name", "T:Type    .", "T:Size", "T:Date"}, {-1, -1, -1, -1}},
        ColumnCase{2, {"T:Document", "T:File name"}, {-1, -1}},
        ColumnCase{41,
                   {"T:Plan Name", "T:Users    .", "T:Quota    .", "T:Monthly rate"},
                   {-2, -2, -2, -2}},
        ColumnCase{
            46, {"T:Vers.#", "T:Type    .", "T:Size", "T:User", "T:Date"}, {60, -1, -1, -1, -1}},
        ColumnCase{11, {}, {}}, ColumnCase{21, {}, {}}, ColumnCase{0, {}, {}}));

class ListColumnTable : public ::testing::TestWithParam<ColumnCase>
{
};

TEST_P(ListColumnTable, CaptionsAndWidths)
{
    const std::optional<ColumnSet> columns = ListColumns(GetParam().kind, Marked);
    ASSERT_TRUE(columns.has_value());
    EXPECT_EQ(CaptionsOf(*columns), GetParam().captions);
    EXPECT_EQ(WidthsOf(*columns), GetParam().widths);
}

INSTANTIATE_TEST_SUITE_P(
    ListKinds, ListColumnTable,
    ::testing::Values(
        ColumnCase{1, {"T:File Type", "T:Extention", "T:Viewer", "T:Editor"}, {-2, -2, -2, -2}},
        ColumnCase{2, {"T:Extention", "T:Type     ."}, {-2, -2}},
        ColumnCase{3, {"T:Extention", "T:Viewer .", "T:Path     ."}, {-2, -2, -2}},
        ColumnCase{4, {"T:Extention", "T:Editor .", "T:Path     ."}, {-2, -2, -2}},
        ColumnCase{11, {"T:Full Name  .", "T:Department .", "T:Position   ."}, {-2, -2, -2}},
        ColumnCase{12,
                   {"T:Full Name  .", "T:Folders    .", "T:Documents  .", "T:Department .",
                    "T:Position  ."},
                   {-2, -2, -2, -2, -2}},
        ColumnCase{14,
                   {"T:Full Name   .", "T:Log On      .", "T:Department  .", "T:Position    ."},
                   {-2, -2, -2, -2}},
        ColumnCase{15,
                   {"T:Full Name  .", "T:Documents  .", "T:Department .", "T:Position   ."},
                   {-2, -2, -2, -2}},
        ColumnCase{16,
                   {"T:Action    .", "T:User      .", "T:Due Date  .", "T:Actual date."},
                   {-2, -2, -2, -2}},
        ColumnCase{17, {"        .", "        ."}, {-2, -2}},
        ColumnCase{18, {"                 ."}, {-2}},
        ColumnCase{19,
                   {"T:Name    .", "T:Action  .", "T:Position    .", "T:Signature    .",
                    "T:Full Name    .", "T:Due Date     .", "T:Actual date  ."},
                   {-1, -1, -1, -1, -1, -1, -1}},
        ColumnCase{20, {"T:Name     .", "T:Type     .", "T:DefaltValue"}, {-2, -2, -2}},
        ColumnCase{22, {"T:Name     .", "T:Value    ."}, {-2, -2}},
        ColumnCase{26, {"T:Action     ."}, {-2}}));

TEST(ListColumns, KindsWithoutASetHaveNone)
{
    for (int kind : {0, 5, 13, 21, 23, 46})
        EXPECT_FALSE(ListColumns(kind, Marked).has_value()) << kind;
}

class ClipboardColumnTest : public CacheFixture
{
};

TEST_F(ClipboardColumnTest, FixedKinds)
{
    const FillSources sources = Sources();
    EXPECT_EQ(CaptionsOf(ClipboardColumns(2, sources, Marked)),
              (QStringList{"#", "T:Name", "T:Type", "T:Size", "T:Date"}));
    EXPECT_EQ(WidthsOf(ClipboardColumns(2, sources, Marked)),
              (std::vector<int>{60, -1, -1, -1, -1}));
    EXPECT_EQ(CaptionsOf(ClipboardColumns(3, sources, Marked)),
              (QStringList{"T:Name", "T:Value", "T:Comments"}));
    EXPECT_EQ(CaptionsOf(ClipboardColumns(4, sources, Marked)),
              (QStringList{"T:position", "T:Full name", "T:Signature", "T:Date"}));
    EXPECT_TRUE(ClipboardColumns(5, sources, Marked).empty());
}

TEST_F(ClipboardColumnTest, FolderCaptionsComeFromTheCurrentFoldersLibrary)
{
    AddFolder(12, 1, 1, "Library", 1500);
    AddFolder(150, 12, 1, "Sub");
    AddParameter(600, 6, 12, "Library 12 fields");
    AddParameter(611, 600, 0, "Title");
    AddParameter(605, 600, 0, "Code");
    AddParameter(700, 6, 11, "Library 11 fields");
    AddParameter(701, 700, 0, "Default field");

    currentFolder.FOLDID = 160; // below folder 150, which lies in library 12
    currentFolder.FOLDMASTERID = 150;
    EXPECT_EQ(CaptionsOf(ClipboardColumns(1, Sources(), Marked)),
              (QStringList{"#", "Code", "Title"}));

    currentFolder.FOLDID = -1; // none: the default library 11
    EXPECT_EQ(CaptionsOf(ClipboardColumns(1, Sources(), Marked)),
              (QStringList{"#", "Default field"}));
    EXPECT_EQ(WidthsOf(ClipboardColumns(1, Sources(), Marked)), (std::vector<int>{60, -1}));
}

// ---- applied to a view ----

class ColumnViewTest : public ViewFixture
{
};

TEST_F(ColumnViewTest, SetupReplacesTheColumnsAndKeepsThemForAnUnknownListKind)
{
    lvwSubs.SetupListColumns(tree, 12);
    EXPECT_EQ(tree.columnCount(), 5);

    lvwSubs.SetupListColumns(tree, 26);
    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"Action     ."}));

    lvwSubs.SetupListColumns(tree, 99);
    EXPECT_EQ(HeaderCaptions(tree), (QStringList{"Action     ."}));

    lvwSubs.SetupDocumentColumns(tree, 1);
    EXPECT_EQ(tree.columnWidth(0), 60);
    EXPECT_EQ(tree.header()->sectionResizeMode(1), QHeaderView::ResizeToContents);
    EXPECT_FALSE(tree.rootIsDecorated());

    lvwSubs.SetupDocumentColumns(tree, 13);
    EXPECT_EQ(tree.columnCount(), 0);
}

} // namespace
