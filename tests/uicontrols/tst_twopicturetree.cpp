/*
 * Tests for TwoPictureTree and TwoPictureItem: the state picture and image each row draws before
 * its text, and the selected image that replaces that image. They also check that items answer
 * data as a plain QTreeWidgetItem does, that a change reaches a view once and only when something
 * changed, and that a changing handler can refuse moves. Further checks cover lookup by kind and
 * id, how columns fit their texts and take a number or text alignment, and how many times the view
 * paints. The fixture builds a shown four-level tree, root > library > folder > document, over two
 * picture lists, and each TEST_F starts from a fresh copy of it.
 */
#include "platform/ui/imagelist.h"
#include "platform/ui/twopicturetree.h"

#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>
#include <vector>

using vardomel::ImageList;
using vardomel::TreeItemKey;
using vardomel::TwoPictureTree;

namespace {

// Kinds are the first field of a TreeItemKey and ids the second; folder and document below share
// id 101, so only the kind tells them apart.
constexpr int FolderKind = 1;
constexpr int DocumentKind = 2;

// A solid 16x16 fill, so sampling any one pixel of a drawn slot shows which list entry was painted
// there.
QPixmap Filled(const QColor& colour)
{
    QPixmap picture(16, 16);
    picture.fill(colour);
    return picture;
}

// State pictures: 0 red, 1 green. Images: 0 blue, 1 yellow, 2 magenta.
class TwoPictureTreeTest : public ::testing::Test
{
protected:
    // The picture lists must hold their entries before items are drawn; state 0 is red and 1
    // green, images 0 blue, 1 yellow and 2 magenta.
    void SetUp() override
    {
        states.Add(Filled(Qt::red));
        states.Add(Filled(Qt::green));
        images.Add(Filled(Qt::blue));
        images.Add(Filled(Qt::yellow));
        images.Add(Filled(Qt::magenta));
        tree.SetStateImages(&states);
        tree.SetImages(&images);
        // The size leaves room for all four rows once expanded, and showing the tree gives
        // visualItemRect and viewport grabs real geometry.
        tree.resize(300, 300);

        // AddItem takes parent, text, key, state index and image index, as the picture checks
        // show: the folder gets state 1 (green) and image 0 (blue); -1 leaves that picture out.
        root = tree.AddItem(nullptr, "DataBank", {FolderKind, 1}, 0, -1);
        library = tree.AddItem(root, "Library", {FolderKind, 11}, 1, 1);
        folder = tree.AddItem(library, "Folder", {FolderKind, 101}, 1, 0);
        document = tree.AddItem(folder, "Document", {DocumentKind, 101}, -1, 1);
        tree.expandAll();
        tree.show();
    }

    // Converts to a QImage to read one pixel; the solid fills let colours be compared exactly.
    static QColor At(const QPixmap& pixmap, int x, int y)
    {
        return pixmap.toImage().pixelColor(x, y);
    }

    // Declared before the tree, so C++ destroys them after it: the tree keeps pointers to both
    // lists through SetStateImages and SetImages.
    ImageList states{"states", {16, 16}};
    ImageList images{"images", {16, 16}};
    TwoPictureTree tree;
    // Owned by the tree; some tests delete or clear items, which leaves these pointers dangling
    // for the rest of that test.
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* library = nullptr;
    QTreeWidgetItem* folder = nullptr;
    QTreeWidgetItem* document = nullptr;
};

// Two 16px slots side by side make 32x16: the state picture on the left, sampled at x 8, and the
// image on the right, sampled at x 24; the selected form puts index 2 (magenta) in the image slot.
TEST_F(TwoPictureTreeTest, ShowsStatePictureThenImageThenSelectedImage)
{
    TwoPictureTree::SetSelectedIndex(folder, 2);

    const QPixmap normal = tree.PicturesOf(folder, false);
    ASSERT_EQ(normal.size(), QSize(32, 16));
    EXPECT_EQ(At(normal, 8, 8), QColor(Qt::green));
    EXPECT_EQ(At(normal, 24, 8), QColor(Qt::blue));
    EXPECT_EQ(At(tree.PicturesOf(folder, true), 24, 8), QColor(Qt::magenta));
    // The library was never given a selected index, so it reports its image index 1.
    EXPECT_EQ(TwoPictureTree::SelectedIndex(library), 1); // starts as the image
}

// A picture item keeps some roles in members of its own; it must answer as a plain item does.
TEST(TwoPictureItems, AnswerAsAPlainItemDoes)
{
    struct Write
    {
        int Column;
        int Role;
        QVariant Value;
    };
    // Kind and image name two of the user roles written; the others are used by number only.
    const int kind = Qt::UserRole + 1;
    const int image = Qt::UserRole + 4;
    // The writes cover an overwrite, a clear with an invalid QVariant, a non-number text in a user
    // role, writes to columns other than 0, and alignments stored as Qt::Alignment or as int.
    const std::vector<Write> writes = {
        {0, kind, 2},
        {0, image, 5},
        {0, image, 7}, // overwritten
        {2, Qt::TextAlignmentRole, QVariant::fromValue(Qt::Alignment(Qt::AlignRight))},
        {1, Qt::TextAlignmentRole, int(Qt::AlignHCenter | Qt::AlignVCenter)},
        {0, Qt::UserRole + 3, QStringLiteral("not a number")},
        {1, kind, 9}, // another column: not a key
        {0, Qt::UserRole + 5, 3},
        {0, Qt::UserRole + 5, QVariant()}, // cleared
        {1, Qt::DisplayRole, QStringLiteral("Size")},
        {3, Qt::EditRole, QStringLiteral("Date")},
        {2, Qt::DisplayRole, 42}, // a number stays one
        {0, Qt::DisplayRole, QStringLiteral("Name")},
        {0, Qt::DisplayRole, 7},
        {0, Qt::EditRole, QString()}, // an empty text is still a text
        {1, Qt::DisplayRole, QVariant()},
    };
    vardomel::TwoPictureItem picture;
    QTreeWidgetItem plain;
    for (const Write& write : writes) {
        picture.setData(write.Column, write.Role, write.Value);
        plain.setData(write.Column, write.Role, write.Value);
    }
    // Every column 0..3 and every role is read back, including pairs never written, and compared
    // by validity, string and int form; the streamed column and role name any pair that differs.
    for (int column = 0; column < 4; ++column) {
        for (const int role : {kind, Qt::UserRole + 2, Qt::UserRole + 3, image, Qt::UserRole + 5,
                               int(Qt::TextAlignmentRole), int(Qt::DisplayRole)}) {
            const QVariant mine = picture.data(column, role);
            const QVariant theirs = plain.data(column, role);
            EXPECT_EQ(mine.isValid(), theirs.isValid()) << column << " " << role;
            EXPECT_EQ(mine.toString(), theirs.toString()) << column << " " << role;
            EXPECT_EQ(mine.toInt(), theirs.toInt()) << column << " " << role;
        }
    }
    EXPECT_EQ(picture.columnCount(), plain.columnCount());
    // The kind written to column 1 must not reach the key, just as with the plain item.
    EXPECT_EQ(TwoPictureTree::KeyOf(&picture), TwoPictureTree::KeyOf(&plain));
    // An alignment stored as a Qt::Alignment variant must still read back through textAlignment.
    EXPECT_EQ(picture.textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// A row's texts set at once read as texts set one by one, and reach a view as one change.
TEST_F(TwoPictureTreeTest, TextsSetAtOnceReadAsTextsSetOneByOne)
{
    // The texts include leading spaces, an empty and a null QString; both of the last two must
    // count as a set EditRole, as they do on the plain item.
    const QStringList texts{"  7", "Contract", "", QString()};
    vardomel::TwoPictureItem row;
    // Column 5 lies beyond the four new texts and must keep its text and the column count of 6,
    // while column 2 is overwritten by the empty text.
    row.setText(5, "beyond the new texts");
    row.setText(2, "replaced");
    // SetTexts puts its first argument in column 0 and the list in columns 1 onward, like the
    // setText loop below.
    row.SetTexts(texts.front(), texts.mid(1));
    QTreeWidgetItem plain;
    plain.setText(5, "beyond the new texts");
    plain.setText(2, "replaced");
    for (int column = 0; column < texts.size(); ++column)
        plain.setText(column, texts[column]);
    EXPECT_EQ(row.columnCount(), plain.columnCount());
    for (int column = 0; column < 7; ++column) {
        EXPECT_EQ(row.text(column), plain.text(column)) << column;
        EXPECT_EQ(row.data(column, Qt::EditRole).isValid(),
                  plain.data(column, Qt::EditRole).isValid())
            << column;
    }

    // Items made by AddItem are TwoPictureItems; the assertion guards the cast before its members
    // are used.
    auto* item = dynamic_cast<vardomel::TwoPictureItem*>(document);
    ASSERT_NE(item, nullptr);
    QSignalSpy changed(tree.model(), &QAbstractItemModel::dataChanged);
    // Two columns change here, yet the view hears one dataChanged for the row.
    item->SetTexts("Document", {"pdf"});
    EXPECT_EQ(changed.count(), 1);
    item->setText(1, "pdf");
    EXPECT_EQ(changed.count(), 1) << "an unchanged text tells no view";
    // Writing beyond the last column grows the row from 2 to 4 columns and sends one signal.
    item->setText(3, "grown");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(item->columnCount(), 4);
    // FindItem reaches the same item, so a grown row stays findable by its key.
    EXPECT_EQ(tree.FindItem({DocumentKind, 101})->text(3), "grown");
}

// New rows share the values that count their columns until one of them changes its own.
TEST(TwoPictureItems, RowsMadeAlikeStayApart)
{
    // The three rows are given the same texts; the third has different flags, so flags must not be
    // shared along with the column values.
    vardomel::TwoPictureItem first;
    vardomel::TwoPictureItem second;
    vardomel::TwoPictureItem unselectable;
    unselectable.setFlags(Qt::ItemIsEnabled);
    for (vardomel::TwoPictureItem* row : {&first, &second, &unselectable})
        row->SetTexts("row", {"a", "b"});
    // Both the tooltip and the growth to 5 columns must stay with the first row and leave the
    // second at 3 columns.
    first.setToolTip(2, "only the first");
    first.setText(4, "grown");

    EXPECT_EQ(first.toolTip(2), "only the first");
    EXPECT_TRUE(second.toolTip(2).isEmpty());
    EXPECT_EQ(first.columnCount(), 5);
    EXPECT_EQ(second.columnCount(), 3);
    EXPECT_EQ(second.text(2), "b");
    EXPECT_EQ(unselectable.flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(unselectable.columnCount(), 3);
}

// The rows of a long list are made on several threads at once; rows of column counts no row
// had before start together, so that they would make what they share at the same time.
TEST(TwoPictureItems, RowsMadeOnSeveralThreadsAtOnceCountTheirColumns)
{
    // Each thread writes only its own made[t] vector, so the vectors need no lock.
    constexpr int kThreads = 8;
    constexpr int kRowsEach = 64;
    std::vector<std::vector<std::unique_ptr<vardomel::TwoPictureItem>>> made(kThreads);
    // Every thread waits on the latch until all eight have arrived, so rows start together and
    // race to create any shared column data.
    std::latch start(kThreads);
    {
        // The jthreads join when this scope ends, so every row is made before the checks below
        // read them.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int row = 0; row < kRowsEach; ++row) {
                    auto item = std::make_unique<vardomel::TwoPictureItem>();
                    // The flag is set before SetTexts and checked afterwards, so setting texts
                    // must not reset it.
                    item->setFlags(item->flags() | Qt::ItemNeverHasChildren);
                    // Column counts run 40..47; for t 3 and row 6, (3 + 6) % 8 is 1, giving 41
                    // columns, filled by the first text and 40 "cell" texts.
                    const int columns = 40 + (t + row) % 8;
                    item->SetTexts(QString::number(row), QStringList(columns - 1, "cell"));
                    made[std::size_t(t)].push_back(std::move(item));
                }
            });
        }
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int row = 0; row < kRowsEach; ++row) {
            const vardomel::TwoPictureItem& item = *made[std::size_t(t)][std::size_t(row)];
            const int columns = 40 + (t + row) % 8;
            ASSERT_EQ(item.columnCount(), columns) << t << " " << row;
            ASSERT_EQ(item.text(columns - 1), "cell");
            ASSERT_TRUE(item.flags() & Qt::ItemNeverHasChildren);
        }
    }
}

TEST_F(TwoPictureTreeTest, AChangedPictureReachesTheViewOnce)
{
    // The checks count dataChanged after each write: a new value adds one, and a repeated value
    // adds none.
    ASSERT_NE(dynamic_cast<vardomel::TwoPictureItem*>(folder), nullptr);
    QSignalSpy changed(tree.model(), &QAbstractItemModel::dataChanged);
    // Setting image 2 on the folder changes it from 0, giving the first signal; the same index
    // again adds nothing.
    TwoPictureTree::SetImageIndex(folder, 2);
    EXPECT_EQ(changed.count(), 1);
    TwoPictureTree::SetImageIndex(folder, 2);
    // The first left alignment is new and brings the count to 2; the repeat adds nothing.
    folder->setTextAlignment(0, Qt::AlignLeft);
    folder->setTextAlignment(0, Qt::AlignLeft);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(TwoPictureTree::ImageIndex(folder), 2);

    auto* item = dynamic_cast<vardomel::TwoPictureItem*>(folder);
    // Key, state and image change in one call and give a single signal; the repeat gives none.
    item->SetKeyAndPictures({DocumentKind, 7}, 0, 1);
    item->SetKeyAndPictures({DocumentKind, 7}, 0, 1);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(TwoPictureTree::KeyOf(folder), (TreeItemKey{DocumentKind, 7}));
    EXPECT_EQ(TwoPictureTree::StateIndex(folder), 0);
    EXPECT_EQ(TwoPictureTree::ImageIndex(folder), 1);
    // The folder has no selected index of its own in this fresh fixture, so it follows the new
    // image 1.
    EXPECT_EQ(TwoPictureTree::SelectedIndex(folder), 1);
}

// Rows need no alignments of their own: a cell without one shows its column header's, and a
// fit drops a cell's own alignment without telling the view cell by cell.
TEST_F(TwoPictureTreeTest, CellsTakeTheHeaderAlignmentUnlessTheyHaveTheirOwn)
{
    auto* item = dynamic_cast<vardomel::TwoPictureItem*>(folder);
    ASSERT_NE(item, nullptr);
    // Reads column 3 through textAlignment, which falls back to the header when the cell stores no
    // alignment.
    const auto alignment = [&] { return Qt::Alignment(item->textAlignment(3)); };
    tree.setColumnCount(4);
    // Before the header has one, the cell stores no alignment at all.
    EXPECT_FALSE(item->data(3, Qt::TextAlignmentRole).isValid());
    tree.headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // Setting the header's column 3 leaves its other columns without an alignment.
    EXPECT_FALSE(tree.headerItem()->data(2, Qt::TextAlignmentRole).isValid());

    item->setTextAlignment(3, Qt::AlignLeft);
    EXPECT_EQ(alignment(), Qt::AlignLeft);
    QSignalSpy changed(tree.model(), &QAbstractItemModel::dataChanged);
    {
        // The model's signals are blocked for this block; the count of 0 afterwards shows no
        // signal reached the spy.
        const QSignalBlocker quiet(tree.model());
        // Returns true when it drops an alignment the cell had, and false when there was none left
        // to drop.
        EXPECT_TRUE(item->FollowHeaderAlignmentQuietly(3));
        EXPECT_FALSE(item->FollowHeaderAlignmentQuietly(3));
        // An alignment of another type is kept among the item's values, and dropped too.
        item->setData(3, Qt::TextAlignmentRole, QVariant(qlonglong(Qt::AlignHCenter)));
        EXPECT_EQ(alignment(), Qt::AlignHCenter);
        EXPECT_TRUE(item->FollowHeaderAlignmentQuietly(3));
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // The library never had an alignment of its own, so it shows the header's too.
    EXPECT_EQ(Qt::Alignment(library->textAlignment(3)), Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(TwoPictureTreeTest, MissingPicturesShowNothingAndNeverCrash)
{
    // Each case names a state and image index, the expected pixmap width, and whether the green
    // state picture appears.
    struct Case
    {
        int State;
        int Image;
        int Width;
        bool StateShown;
    };
    // Indexes -1, -5 and ones past the list ends (states hold 2, images 3) count as missing; a
    // missing state drops its slot, giving 16px, while the image slot always stays.
    const Case cases[] = {
        {-1, -1, 16, false}, {99, 99, 16, false}, {2, 3, 16, false},
        {-5, 0, 16, false},  {1, -1, 32, true},   {1, 3, 32, true},
    };
    for (const Case& c : cases) {
        const QPixmap pictures = tree.Pictures(c.State, c.Image);
        ASSERT_EQ(pictures.width(), c.Width) << c.State << "," << c.Image;
        const bool stateShown = c.StateShown;
        EXPECT_EQ(At(pictures, 8, 8) == QColor(Qt::green), stateShown) << c.State;
        // With no valid image the image's place stays empty, keeping texts aligned.
        const int imageX = pictures.width() - 8;
        // Only a missing image is checked for transparency; with image 0 the slot is blue.
        if (!images.HasPicture(c.Image)) {
            EXPECT_EQ(At(pictures, imageX, 8).alpha(), 0) << c.State << "," << c.Image;
        }
    }

    // With both lists gone, PicturesOf gives a null pixmap, for a real item and for nullptr alike.
    tree.SetImages(nullptr);
    tree.SetStateImages(nullptr);
    EXPECT_TRUE(tree.PicturesOf(folder, false).isNull());
    EXPECT_TRUE(tree.PicturesOf(nullptr, false).isNull());
    // An index far past any list must still paint; the grab forces a paint of the whole tree.
    TwoPictureTree::SetImageIndex(folder, 1000);
    EXPECT_FALSE(tree.grab().isNull());
}

TEST_F(TwoPictureTreeTest, PaintsBothPicturesBeforeTheText)
{
    tree.SetSelectedIndex(folder, 2);
    const QRect row = tree.visualItemRect(folder);
    // Scans the first 80 pixels of the folder's row along its vertical centre and returns the
    // first x showing the colour, or -1.
    auto colourIn = [&](const QImage& image, const QColor& colour) {
        for (int x = row.left(); x < row.left() + 80; ++x) {
            if (image.pixelColor(x, row.center().y()) == colour)
                return x;
        }
        return -1;
    };

    QImage shown = tree.viewport()->grab().toImage();
    const int state = colourIn(shown, Qt::green);
    const int image = colourIn(shown, Qt::blue);
    ASSERT_GE(state, 0);
    // The state picture must come first, left of the image.
    ASSERT_GT(image, state);

    // Once the folder is selected, its selected image (magenta) is painted in place of its image
    // (blue).
    ASSERT_TRUE(tree.SelectItem(folder));
    shown = tree.viewport()->grab().toImage();
    EXPECT_GE(colourIn(shown, Qt::magenta), 0);
    EXPECT_EQ(colourIn(shown, Qt::blue), -1);
}

TEST_F(TwoPictureTreeTest, FindsItemsByKindAndId)
{
    EXPECT_EQ(tree.FindItem({FolderKind, 101}), folder);
    EXPECT_EQ(tree.FindItem({DocumentKind, 101}), document);
    EXPECT_EQ(tree.FindItem({FolderKind, 1}), root);
    EXPECT_EQ(tree.FindItem({DocumentKind, 1}), nullptr);
    EXPECT_EQ(TwoPictureTree::KeyOf(document), (TreeItemKey{DocumentKind, 101}));
    EXPECT_EQ(TwoPictureTree::KeyOf(nullptr), TreeItemKey{});

    // Deleting a QTreeWidgetItem deletes its children, so the document pointer also dangles from
    // here on.
    delete folder; // takes the document with it
    // FindItem must not return the deleted document.
    EXPECT_EQ(tree.FindItem({DocumentKind, 101}), nullptr);
    EXPECT_EQ(tree.FindItem({FolderKind, 11}), library);
}

TEST_F(TwoPictureTreeTest, ChangeIsSilentWhileFilling)
{
    QSignalSpy changes(&tree, &TwoPictureTree::Changed);

    // clear also removes the fixture's items; while filling, selection changes raise no Changed.
    tree.SetFilling(true);
    tree.clear();
    QTreeWidgetItem* top = tree.AddItem(nullptr, "Top", {FolderKind, 1}, 0, -1);
    QTreeWidgetItem* child = tree.AddItem(top, "Child", {FolderKind, 200}, 1, 0);
    ASSERT_TRUE(tree.SelectItem(top));
    // Ending the fill raises no Changed for the selection made during it, yet CurrentKey reports
    // that selection.
    tree.SetFilling(false);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(tree.CurrentKey(), (TreeItemKey{FolderKind, 1}));

    ASSERT_TRUE(tree.SelectItem(child));
    ASSERT_EQ(changes.size(), 1);
    // Changed carries the new current item as its first argument, and nullptr when the selection
    // is cleared.
    EXPECT_EQ(changes.at(0).at(0).value<QTreeWidgetItem*>(), child);

    ASSERT_TRUE(tree.SelectItem(nullptr));
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).value<QTreeWidgetItem*>(), nullptr);
    EXPECT_EQ(tree.CurrentKey(), TreeItemKey{});
}

TEST_F(TwoPictureTreeTest, ChangingHandlerRefusesClicksKeysAndCode)
{
    ASSERT_TRUE(tree.SelectItem(library));
    // Folders below 100 cannot be selected: only the folder and the document can.
    tree.SetChangingHandler(
        [](QTreeWidgetItem* next) { return next && TwoPictureTree::KeyOf(next).Id >= 100; });
    QSignalSpy changes(&tree, &TwoPictureTree::Changed);
    QSignalSpy itemChanges(&tree, &QTreeWidget::currentItemChanged);
    QSignalSpy selectionChanges(&tree, &QTreeWidget::itemSelectionChanged);

    // A click on the root is refused, so current and selection stay with the library.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(root).center());
    EXPECT_EQ(tree.currentItem(), library);
    EXPECT_FALSE(root->isSelected());

    // The root is the row above the library, so moving up is refused as well.
    QTest::keyClick(&tree, Qt::Key_Up);
    EXPECT_EQ(tree.currentItem(), library);

    EXPECT_FALSE(tree.SelectItem(root));
    EXPECT_FALSE(tree.SelectItem(nullptr));
    EXPECT_EQ(tree.currentItem(), library);
    EXPECT_TRUE(changes.isEmpty());

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(folder).center());
    EXPECT_EQ(tree.currentItem(), folder);
    EXPECT_TRUE(folder->isSelected());
    EXPECT_EQ(changes.size(), 1);
    // The tree's own item signals follow the allowed moves only.
    EXPECT_EQ(itemChanges.size(), 1);
    EXPECT_EQ(selectionChanges.size(), 1);
    EXPECT_EQ(tree.selectedItems(), QList<QTreeWidgetItem*>{folder});
}

TEST_F(TwoPictureTreeTest, ReadOnlyAndSelectionVisibleWithoutFocus)
{
    const QPalette palette = tree.palette();
    // Inactive and active highlights match, so a selected row looks the same without focus.
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight),
              palette.color(QPalette::Active, QPalette::Highlight));

    ASSERT_TRUE(tree.SelectItem(folder));
    // Both F2 and a double click try to start an editor; an editor would open as a direct child of
    // the viewport.
    QTest::keyClick(&tree, Qt::Key_F2);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(folder).center());
    const QList<QWidget*> editors =
        tree.viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_TRUE(std::none_of(editors.begin(), editors.end(),
                             [](const QWidget* editor) { return editor->isVisible(); }));
    EXPECT_EQ(folder->text(0), "Folder");
}

TEST(TwoPictureTreeColumns, NumbersAlignRightAndColumnsFitTheirTexts)
{
    // A plain QTreeWidgetItem list with no pictures: the fit works on any rows in the tree.
    TwoPictureTree list;
    list.setHeaderLabels({"#", "Name", "Size", "Value", "Date"});
    const QString longName = "Contract with a name longer than one hundred pixels";
    // Columns 0 and 2 hold numbers (with space groups) and blanks, and must align right; column 1
    // holds names, and column 3 mixes a code with a number, so it stays left.
    const QStringList rows[] = {
        {"1", longName, "12 500", "C-2024-017", "20 Feb 2024"},
        {"12", "Offer", "370", "12500.00", ""},
        {"", "Blank number", "", "", ""},
    };
    for (const QStringList& row : rows)
        list.addTopLevelItem(new QTreeWidgetItem(row));
    // Each column starts at 40px, so the fit has to widen the long name's column.
    for (int column = 0; column < 5; ++column)
        list.setColumnWidth(column, 40);

    list.FitColumnsToContents();

    const auto aligned = [&](int column) {
        return list.topLevelItem(0)->textAlignment(column) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(aligned(0), Qt::AlignRight);
    EXPECT_EQ(aligned(2), Qt::AlignRight);
    EXPECT_EQ(aligned(1), Qt::AlignLeft);
    EXPECT_EQ(aligned(3), Qt::AlignLeft) << "a column mixing numbers and codes";
    // The header of a number column aligns right as well.
    EXPECT_EQ(list.headerItem()->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_GT(list.columnWidth(1), list.fontMetrics().horizontalAdvance(longName));
    EXPECT_TRUE(list.header()->stretchLastSection());

    // Numbers may carry surrounding spaces, a minus, a point or comma, and space groups; empty
    // text, spaces alone, codes, dates, units and a lone minus are not numbers.
    for (const char* number : {"12", "-3.5", "12 500,00", " 7 "})
        EXPECT_TRUE(TwoPictureTree::IsNumberText(number)) << number;
    for (const char* text : {"", " ", "C-2024", "20 Feb 2024", "1.5 MB", "-"})
        EXPECT_FALSE(TwoPictureTree::IsNumberText(text)) << text;
}

// The header view measures itself on each change it hears of: it hears of new captions once,
// which size its sections, and of a new alignment not at all, which only repaints it.
// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Installs itself as an event filter on the widget; Qt removes the filter when this object is
    // destroyed.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    // Counts paint events only, and returns false so the widget still gets every event it filters.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
    int Paints = 0;
};

// Resized columns have their rows painted once, not once with the new widths and again when
// the view hears of the resize later.
TEST(TwoPictureTreeColumns, ResizedColumnsArePaintedOnceInTheSamePass)
{
    TwoPictureTree list;
    list.resize(900, 200); // no scroll bar comes or goes
    list.setHeaderLabels({"Name", "Size", "Date"});
    for (int row = 0; row < 40; ++row)
        list.addTopLevelItem(new QTreeWidgetItem({QString("Row %1").arg(row), "12", "today"}));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Pending passes are drained before counting starts, so only paints caused below are counted.
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    // The counter watches the viewport, where the rows are painted.
    PaintCounter rows(*list.viewport());

    // A row comes in (the rows are to be painted again) and the columns are fitted to it.
    list.addTopLevelItem(
        new QTreeWidgetItem({"A row whose name is far wider than the others", "12 500", "today"}));
    const int nameWidth = list.columnWidth(0);
    // Adding the row and fitting the columns must together cost the viewport a single paint.
    list.FitColumnsToContents();
    ASSERT_GT(list.columnWidth(0), nameWidth);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(rows.Paints, 1) << "the rows were painted again in a later pass";

    // A column the user widens alone has its rows painted again too.
    list.header()->resizeSection(1, list.columnWidth(1) + 30);
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(rows.Paints, 2);
}

// Rows that come or go are laid out before the view paints them, so that the paint does not
// lay them out itself and ask for a second paint of the whole view.
TEST(TwoPictureTreeRows, RowsThatComeOrGoArePaintedOnce)
{
    TwoPictureTree list;
    list.resize(400, 200);
    list.setHeaderLabels({"Name", "Size"});
    for (int row = 0; row < 300; ++row)
        list.addTopLevelItem(new QTreeWidgetItem({QString("Row %1").arg(row), "12"}));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Five passes of the event loop let queued layouts and paints run before a count is read.
    const auto settle = [] {
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
    };
    settle();
    PaintCounter rows(*list.viewport());

    // A row goes while another waits to be painted again (as a row whose selection changed).
    delete list.topLevelItem(2);
    list.viewport()->update(QRect(0, 60, 100, 16)); // asks nothing of the rows
    settle();
    EXPECT_EQ(rows.Paints, 1) << "a row deleted";
    // The row after the deleted one moves up into its place.
    EXPECT_EQ(list.topLevelItem(2)->text(0), "Row 3");

    list.insertTopLevelItem(0, new QTreeWidgetItem({"New row", "1"}));
    list.viewport()->update(QRect(0, 60, 100, 16)); // asks nothing of the rows
    settle();
    EXPECT_EQ(rows.Paints, 2) << "a row inserted";
    // The row inserted at 0 is already laid out at the top of the view.
    EXPECT_EQ(list.itemAt(QPoint(1, 1)), list.topLevelItem(0));
}

TEST(TwoPictureTreeColumns, TheHeaderHearsOfNewCaptionsOnceAndOfAlignmentsNever)
{
    TwoPictureTree list;
    list.setColumnCount(3);
    // With column 0 sized to contents, a wider caption must widen the section.
    list.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list.show();
    QSignalSpy heard(list.model(), &QAbstractItemModel::headerDataChanged);
    const std::vector<Qt::Alignment> left(3, Qt::AlignLeft | Qt::AlignVCenter);
    const QStringList captions{"A caption far wider than the column was", "Size", "Date"};

    // SetHeaderCells returns true when a caption or alignment changed, and gives one
    // headerDataChanged for the new captions.
    EXPECT_TRUE(vardomel::SetHeaderCells(list, &captions, left));
    EXPECT_EQ(heard.count(), 1);
    EXPECT_EQ(list.headerItem()->text(0), captions[0]);
    QCoreApplication::processEvents(); // the header sizes its sections on a timer
    EXPECT_GT(list.header()->sectionSize(0), list.fontMetrics().horizontalAdvance(captions[0]));

    std::vector<Qt::Alignment> right = left;
    right[1] = Qt::AlignRight | Qt::AlignVCenter;
    // A change of alignment only is applied and returns true, but the header hears nothing: the
    // count stays 1.
    EXPECT_TRUE(vardomel::SetHeaderCells(list, &captions, right));
    EXPECT_EQ(list.headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(vardomel::SetHeaderCells(list, &captions, right)); // nothing new
    EXPECT_EQ(heard.count(), 1);
}

// In a long tree the rows below other rows count as the top-level ones do: the widest text
// of a row two levels down sizes its column, and a text there that is no number keeps its
// column left-aligned.
TEST(TwoPictureTreeColumns, ALongTreeFitsTheRowsBelowItsTopLevelRowsToo)
{
    TwoPictureTree tree;
    tree.resize(300, 200);
    tree.setHeaderLabels({"Name", "Count", "Date"});
    const QString longName = "A folder two levels down whose name is longer than any other";
    QList<QTreeWidgetItem*> rows;
    // 3000 top-level rows, all with a number in Count; only row 2900 has a child and a grandchild,
    // whose "n/a" and long name must drive the fit.
    for (int row = 0; row < 3000; ++row) {
        auto* item = new vardomel::TwoPictureItem;
        item->SetTexts(QString("Folder %1").arg(row), {QString::number(row), "today"});
        if (row == 2900) {
            auto* child = new vardomel::TwoPictureItem(item);
            child->SetTexts("Child", {"7", "today"});
            auto* grandChild = new vardomel::TwoPictureItem(child);
            grandChild->SetTexts(longName, {"n/a", "today"});
        }
        rows << item;
    }
    tree.addTopLevelItems(rows);
    tree.show();

    tree.FitColumnsToContents();

    EXPECT_GT(tree.columnWidth(0), tree.fontMetrics().horizontalAdvance(longName));
    // The grandchild's "n/a" keeps the Count column left-aligned, even though every top-level row
    // holds a number there.
    EXPECT_EQ(rows[0]->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(TwoPictureTreeColumns, ALongListFitsItsWidestTextFarBelowTheRowsInView)
{
    TwoPictureTree list;
    list.resize(300, 200);
    list.setHeaderLabels({"Name", "Size", "Count", "Date"});
    // ResizeToContents is set on column 0 to check that the fit leaves the column Interactive.
    list.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    const QString longName = "A document whose name is longer than every other name in the list";
    QList<QTreeWidgetItem*> rows;
    // 5000 rows: the long name at row 4321 and the "n/a" at row 4500 lie far below the rows in
    // view.
    for (int row = 0; row < 5000; ++row) {
        auto* item = new vardomel::TwoPictureItem;
        // One text far down the "Count" column is no number.
        item->SetTexts(
            row == 4321 ? longName : QString("Offer %1").arg(row),
            {QString::number(row * 7), row == 4500 ? "n/a" : QString::number(row), "20 Feb 2024"});
        rows << item;
    }
    // The last row's own left alignment on Size must give way to the column's right alignment.
    rows[4999]->setTextAlignment(1, Qt::AlignLeft); // a fit overrides a row's own alignment
    list.addTopLevelItems(rows);
    list.show();

    list.FitColumnsToContents();

    EXPECT_GT(list.columnWidth(0), list.fontMetrics().horizontalAdvance(longName));
    // Size holds only numbers up to 34993, so its width stays well below half the long name's.
    EXPECT_LT(list.columnWidth(1), list.fontMetrics().horizontalAdvance(longName) / 2);
    EXPECT_EQ(rows[4999]->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(rows[0]->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(rows[0]->textAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // The "n/a" in Count makes that whole column left-aligned, row 0 included.
    EXPECT_EQ(rows[0]->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // The user may still widen a column of a long list.
    EXPECT_EQ(list.header()->sectionResizeMode(0), QHeaderView::Interactive);
}

} // namespace
