#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vardomel {

class ImageList;

// What a tree item stands for: a record's kind and id. Items carry this, never a pointer,
// so that an item outliving a reload finds the new record or nothing.
struct TreeItemKey
{
    int Kind = 0;
    int Id = -1;
    friend bool operator==(const TreeItemKey&, const TreeItemKey&) = default;
};

// An item of a picture tree that keeps its texts, key, pictures and cells' alignments in
// plain members, not among the item's role values: lists of thousands of rows set and read
// these for every row, and the values would cost a search and a conversion each time. It
// reads and writes through data and setData like any item, except that a cell without a
// text alignment of its own shows its column's header's, so rows need none of their own.
class TwoPictureItem : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    TwoPictureItem() : QTreeWidgetItem(Type) {}
    explicit TwoPictureItem(QTreeWidgetItem* parent) : QTreeWidgetItem(parent, Type) {}
    explicit TwoPictureItem(QTreeWidget* view) : QTreeWidgetItem(view, Type) {}

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

    // A cell without a text alignment of its own takes its column's header's. This drops the
    // column's own alignment and tells no view while its model is silenced: for a
    // realignment of thousands of rows, which brings the view up to date once at the end.
    // False when the cell had no alignment of its own.
    bool FollowHeaderAlignmentQuietly(int column);
    // False for an item no alignment was ever written to: it follows its header already.
    bool MayHoldOwnAlignment() const { return keepsAlignments_ || !alignments_.empty(); }

    // Replaces the texts of the first columns, as setText would: column 0's by the first
    // text, the next columns' by the later ones.
    void SetTexts(QString first, QStringList later);
    // The column's text as the item keeps it; null when it keeps none of its own there.
    const QString* OwnText(int column) const;

    // Column 0's key and picture numbers (the tree's roles) without a QVariant; a number
    // written another way, or never, reads as data does, fallback when it is no number.
    int OwnNumber(int role, int fallback) const;
    void SetOwnNumber(int role, int value);
    // The key and pictures at once, as TwoPictureTree's setters write them one by one; the
    // selected image is the image.
    void SetKeyAndPictures(TreeItemKey key, int stateIndex, int imageIndex);

private:
    // A number, or alignment flags (as setTextAlignment writes them), read back as written.
    struct OwnValue
    {
        int Value = 0;
        bool Flags = false;
        friend bool operator==(const OwnValue&, const OwnValue&) = default;
    };
    // The key and picture roles of column 0; each unset until written.
    static constexpr int kOwnRoles = 5;
    std::array<std::optional<OwnValue>, kOwnRoles> own_;
    // Text alignments by column; unset ones are kept by the item as usual.
    std::vector<std::optional<OwnValue>> alignments_;
    // Whether the item's own values ever held an alignment.
    bool keepsAlignments_ = false;
    // Texts by column: column 0's, which a tree node often shows alone, and those of the
    // later columns from column 1 on. A column's bit in ownTexts_ says whether they hold its
    // text; a text that is no string, or one of a column beyond the bits, is kept by the
    // item as usual.
    static constexpr int kOwnTextColumns = 64;
    QString firstText_;
    QStringList laterTexts_;
    quint64 ownTexts_ = 0;

    bool HasOwnText(int column) const;
    void SetText(int column, const QVariant& value);
    // Tells a view of a change, as the item's own values do.
    void TellView();
    const QTreeWidgetItem* HeaderOfView() const;
    // Stores the text; true when it changed.
    bool StoreText(int column, const QString& text);
    void DropText(int column);
    // Makes the item count at least that many columns, as its own values would.
    void GrowColumns(int columns);

    std::optional<OwnValue>* OwnSlot(int column, int role);
    // Stores the value and, like the item's own values, tells a view whose model listens.
    void Store(std::optional<OwnValue>& slot, OwnValue value);
    const std::optional<OwnValue>* OwnSlot(int column, int role) const;
};

// Sets the captions (unless captions is null) and the alignments of the first columns of a
// tree's header. The header view hears of it once, and only of new captions, which may size
// its sections: each change it hears of has it measure itself again, while a new alignment
// only needs the header painted again. True when a caption or an alignment changed.
bool SetHeaderCells(QTreeWidget& view, const QStringList* captions,
                    const std::vector<Qt::Alignment>& alignments);

// A read-only tree whose items show up to two pictures before their text: a state picture
// and an image (the selected image while the item is selected). Pictures are indexes into
// image lists; -1 or any index outside the list shows no picture. Space for the image is
// kept whenever an image list is set, so texts line up.
//
// The owning window sets the filling flag while it fills the tree: Changed is not raised
// meanwhile. A changing handler may refuse a new current item, whether the user or the
// code asks for it.
class TwoPictureTree : public QTreeWidget
{
    Q_OBJECT
public:
    // Asked before an item (nullptr: none) becomes the current one; false refuses.
    using ChangingHandler = std::function<bool(QTreeWidgetItem* next)>;

    explicit TwoPictureTree(QWidget* parent = nullptr);
    ~TwoPictureTree() override;

    // The lists must outlive the tree (the program's shared image lists do).
    void SetImages(const ImageList* images);
    const ImageList* Images() const { return images_; }
    void SetStateImages(const ImageList* stateImages);
    const ImageList* StateImages() const { return stateImages_; }

    // Appends an item below the parent (nullptr: at the top level). Its selected image
    // starts as its image.
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, TreeItemKey key,
                             int stateIndex = -1, int imageIndex = -1);

    // Per-item values; a null item reads as no key and -1.
    static TreeItemKey KeyOf(const QTreeWidgetItem* item);
    static void SetKey(QTreeWidgetItem* item, TreeItemKey key);
    static int StateIndex(const QTreeWidgetItem* item);
    static void SetStateIndex(QTreeWidgetItem* item, int index);
    static int ImageIndex(const QTreeWidgetItem* item);
    static void SetImageIndex(QTreeWidgetItem* item, int index);
    static int SelectedIndex(const QTreeWidgetItem* item);
    static void SetSelectedIndex(QTreeWidgetItem* item, int index);

    // The first item, depth first, with that key; nullptr when none.
    QTreeWidgetItem* FindItem(TreeItemKey key) const;
    // The current item's key; no key when there is no current item.
    TreeItemKey CurrentKey() const;
    // Makes the item current and selected (nullptr clears both); false when refused.
    bool SelectItem(QTreeWidgetItem* item);
    void SetChangingHandler(ChangingHandler handler) { changingHandler_ = std::move(handler); }

    void SetFilling(bool filling) { filling_ = filling; }
    bool IsFilling() const { return filling_; }

    // Sizes every column but the last to its contents and header (the last one takes the
    // rest), and right-aligns the columns whose filled cells all hold numbers. In a list of
    // more than a few hundred rows the contents are the rows in view and the rows of the
    // longest texts, and the columns stay sized until the user or the next fit resizes them.
    void FitColumnsToContents();
    // Whether text reads as a number ("12", "-3.5", "12 500,00"); blank text does not.
    static bool IsNumberText(const QString& text);

    // The two pictures side by side as the item shows them; null when it shows none.
    QPixmap PicturesOf(const QTreeWidgetItem* item, bool selected) const;
    QPixmap Pictures(int stateIndex, int imageIndex) const;

    // The two pictures drawn, and as the icon an item's cell shows.
    struct DrawnPictures
    {
        QPixmap Pixmap;
        QIcon Icon;
    };
    const DrawnPictures& Drawn(int stateIndex, int imageIndex) const;

protected:
    // Keys step over items the changing handler refuses, to the next allowed item in the
    // same direction; with none there, the current item stays. A closed item they would step
    // over is opened instead, and the current item stays.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

Q_SIGNALS:
    // The current item changed (nullptr: none), not while filling.
    void Changed(QTreeWidgetItem* current);

private:
    void ConnectItemSignals(const QItemSelectionModel& vetoing);
    void ColumnResized(int column);
    // Lays the rows out in the next pass of the event loop, before it paints them.
    void LayOutRowsSoon();
    bool AllowsCurrent(const QModelIndex& index) const;

    // One column's cells: whether the filled ones all hold numbers, and the rows of its
    // longest texts, longest first (of equal lengths, the earlier row first).
    struct ColumnScan
    {
        bool Numbers = false;
        bool AllNumbers = true;
        std::vector<QTreeWidgetItem*> LongestTexts;
    };
    // The scans of the first columns, and the items that may hold alignments of their own
    // (in their order): the only ones a new alignment of the columns must visit.
    struct ItemsScan
    {
        std::vector<ColumnScan> Columns;
        std::vector<QTreeWidgetItem*> OwnAligned;
    };
    // Every item below the root, each read once for all the columns; a long list's items are
    // read on every core.
    static ItemsScan ScanColumns(const QTreeWidgetItem& root, int columns);
    // Gives the header and these items' cells the columns' alignments, each item visited once.
    void AlignCells(const std::vector<QTreeWidgetItem*>& ownAligned,
                    const std::vector<Qt::Alignment>& alignments);
    // The widest of the items' cells in the column, as the view would draw them.
    int ContentsWidth(int column, const std::vector<QTreeWidgetItem*>& items) const;
    // Sizes the column to the widest of these rows, the rows in view and the header.
    void FitLongColumn(int column, std::vector<QTreeWidgetItem*> measured);
    QPixmap DrawPictures(int stateIndex, int imageIndex) const;

    const ImageList* images_ = nullptr;
    const ImageList* stateImages_ = nullptr;
    ChangingHandler changingHandler_;
    bool filling_ = false;
    // Whether the geometries are to follow resized columns, and whether a fit resizes them.
    bool geometriesPending_ = false;
    bool fittingColumns_ = false;
    bool layoutPending_ = false;
    // This tree's own connections to its model and header, cut when it goes.
    std::vector<QMetaObject::Connection> ownConnections_;
    // Drawn pictures by state index, image index and the two lists' sizes.
    using PictureKey = std::array<int, 4>;
    mutable std::map<PictureKey, DrawnPictures> pictureCache_;
};

} // namespace vardomel
