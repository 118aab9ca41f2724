#include "platform/ui/twopicturetree.h"

#include "platform/ui/vetoingselectionmodel.h"

#include "platform/core/parallelruns.h"
#include "platform/ui/imagelist.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace vardomel {

namespace {

constexpr int KindRole = Qt::UserRole + 1;
constexpr int IdRole = Qt::UserRole + 2;
constexpr int StateIndexRole = Qt::UserRole + 3;
constexpr int ImageIndexRole = Qt::UserRole + 4;
constexpr int SelectedIndexRole = Qt::UserRole + 5;
// An empty value in the last column of a picture item whose texts are its own: the item's
// values, which count its columns, then reach that far.
constexpr int ColumnsRole = Qt::UserRole + 6;

int IntOr(const QVariant& value, int fallback)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

// Shows the item's two pictures as its decoration, unchanged when selected.
class TwoPictureDelegate : public QStyledItemDelegate
{
public:
    TwoPictureDelegate(const TwoPictureTree& tree, QObject* parent)
        : QStyledItemDelegate(parent), tree_(tree)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        const int image = IntOr(index.data(selected ? SelectedIndexRole : ImageIndexRole), -1);
        const TwoPictureTree::DrawnPictures& pictures =
            tree_.Drawn(IntOr(index.data(StateIndexRole), -1), image);
        if (pictures.Pixmap.isNull())
            return;
        option->icon = pictures.Icon;
        option->decorationSize = pictures.Pixmap.size();
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

private:
    const TwoPictureTree& tree_;
};

} // namespace

namespace {

// A key or picture number of column 0; a picture item's is read and written without a
// QVariant, which in lists of thousands of rows counts.
int NumberOf(const QTreeWidgetItem& item, int role, int fallback)
{
    if (item.type() == TwoPictureItem::Type)
        return static_cast<const TwoPictureItem&>(item).OwnNumber(role, fallback);
    return IntOr(item.data(0, role), fallback);
}

void SetNumber(QTreeWidgetItem& item, int role, int value)
{
    if (item.type() == TwoPictureItem::Type)
        static_cast<TwoPictureItem&>(item).SetOwnNumber(role, value);
    else
        item.setData(0, role, value);
}

} // namespace

const std::optional<TwoPictureItem::OwnValue>* TwoPictureItem::OwnSlot(int column, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return column >= 0 && std::size_t(column) < alignments_.size()
                   ? &alignments_[std::size_t(column)]
                   : nullptr;
    if (column != 0 || role < KindRole || role >= KindRole + kOwnRoles)
        return nullptr;
    return &own_[std::size_t(role - KindRole)];
}

std::optional<TwoPictureItem::OwnValue>* TwoPictureItem::OwnSlot(int column, int role)
{
    if (role == Qt::TextAlignmentRole && column >= 0 && std::size_t(column) >= alignments_.size())
        alignments_.resize(std::size_t(column) + 1);
    return const_cast<std::optional<OwnValue>*>(std::as_const(*this).OwnSlot(column, role));
}

namespace {

bool IsTextRole(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole;
}

} // namespace

bool TwoPictureItem::HasOwnText(int column) const
{
    return column >= 0 && column < kOwnTextColumns && (ownTexts_ >> column & 1U) != 0;
}

const QString* TwoPictureItem::OwnText(int column) const
{
    if (!HasOwnText(column))
        return nullptr;
    return column == 0 ? &firstText_ : &laterTexts_[column - 1];
}

bool TwoPictureItem::StoreText(int column, const QString& text)
{
    if (const QString* own = OwnText(column); own && *own == text)
        return false;
    if (column == 0) {
        firstText_ = text;
    } else {
        if (column > laterTexts_.size())
            laterTexts_.resize(column);
        laterTexts_[column - 1] = text;
    }
    ownTexts_ |= quint64(1) << column;
    return true;
}

void TwoPictureItem::DropText(int column)
{
    ownTexts_ &= ~(quint64(1) << column);
    if (column == 0)
        firstText_ = QString();
    else
        laterTexts_[column - 1] = QString();
}

namespace {

constexpr int kPrototypeColumns = 64;

// A plain item whose values reach that many columns (1 to kPrototypeColumns). All are made at
// once, the first time any is asked for: the rows of a long list are made on several threads.
const QTreeWidgetItem& ColumnsPrototype(int columns)
{
    using Prototypes = std::array<std::unique_ptr<QTreeWidgetItem>, kPrototypeColumns>;
    static const Prototypes prototypes = [] {
        Prototypes made;
        for (int count = 1; count <= kPrototypeColumns; ++count) {
            made[std::size_t(count - 1)] = std::make_unique<QTreeWidgetItem>(TwoPictureItem::Type);
            made[std::size_t(count - 1)]->setData(count - 1, ColumnsRole, QVariant());
        }
        return made;
    }();
    return *prototypes[std::size_t(columns - 1)];
}

} // namespace

void TwoPictureItem::GrowColumns(int columns)
{
    // The item's own values decide its column count; a value in the last column grows them
    // and tells a view whose model listens. A text would cost a list of texts besides.
    if (columnCount() >= columns)
        return;
    if (columns <= kPrototypeColumns && columnCount() == 0 && !treeWidget()) {
        // An item outside a view that holds no values yet shares a prototype's, as a copy
        // does, instead of allocating its own: a list of thousands of rows makes thousands
        // of these. The assignment also copies the flags and the child indicator policy,
        // which the item then takes back, and the item's list of texts (empty on both sides).
        const Qt::ItemFlags ownFlags = flags();
        const ChildIndicatorPolicy ownPolicy = childIndicatorPolicy();
        static_cast<QTreeWidgetItem&>(*this) = ColumnsPrototype(columns);
        setFlags(ownFlags);
        setChildIndicatorPolicy(ownPolicy);
        return;
    }
    QTreeWidgetItem::setData(columns - 1, ColumnsRole, QVariant());
}

void TwoPictureItem::SetTexts(QString first, QStringList later)
{
    QStringList beyond;
    if (later.size() >= kOwnTextColumns) {
        beyond = later.mid(kOwnTextColumns - 1);
        later.resize(kOwnTextColumns - 1);
    }
    const int count = int(later.size()) + 1;
    firstText_ = std::move(first);
    if (laterTexts_.size() > later.size())
        std::move(later.begin(), later.end(), laterTexts_.begin());
    else
        laterTexts_ = std::move(later);
    ownTexts_ |= count == kOwnTextColumns ? ~quint64(0) : (quint64(1) << count) - 1;
    if (columnCount() < count)
        GrowColumns(count);
    else
        TellView();
    for (int column = 0; column < beyond.size(); ++column)
        setText(kOwnTextColumns + column, beyond[column]);
}

QVariant TwoPictureItem::data(int column, int role) const
{
    if (IsTextRole(role)) {
        if (const QString* text = OwnText(column))
            return *text;
    }
    if (const std::optional<OwnValue>* slot = OwnSlot(column, role); slot && *slot) {
        if ((*slot)->Flags)
            return QVariant::fromValue(Qt::Alignment((*slot)->Value));
        return (*slot)->Value;
    }
    QVariant value = QTreeWidgetItem::data(column, role);
    if (role == Qt::TextAlignmentRole && !value.isValid()) {
        if (const QTreeWidgetItem* header = HeaderOfView(); header && header != this)
            return header->data(column, role);
    }
    return value;
}

const QTreeWidgetItem* TwoPictureItem::HeaderOfView() const
{
    const QTreeWidget* view = treeWidget();
    return view ? view->headerItem() : nullptr;
}

void TwoPictureItem::setData(int column, int role, const QVariant& value)
{
    if (IsTextRole(role) && column >= 0 && column < kOwnTextColumns) {
        SetText(column, value);
        return;
    }
    std::optional<OwnValue>* slot = OwnSlot(column, role);
    // A key or picture arrives as a number, an alignment as a number or flags; anything else,
    // or a cleared value, is kept by the item itself.
    const bool flags =
        role == Qt::TextAlignmentRole && value.metaType() == QMetaType::fromType<Qt::Alignment>();
    if (!slot || !(flags || value.typeId() == QMetaType::Int)) {
        if (slot)
            slot->reset();
        keepsAlignments_ = keepsAlignments_ || role == Qt::TextAlignmentRole;
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    Store(*slot, {flags ? int(value.value<Qt::Alignment>()) : value.toInt(), flags});
}

void TwoPictureItem::SetText(int column, const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) {
        // Kept by the item as usual; what it kept before may equal the value, so the view
        // is told in any case.
        const bool hadOwn = HasOwnText(column);
        if (hadOwn)
            DropText(column);
        QTreeWidgetItem::setData(column, Qt::DisplayRole, value);
        if (hadOwn)
            TellView();
        return;
    }
    const bool grows = columnCount() <= column;
    if (!StoreText(column, value.toString()))
        return;
    if (grows)
        GrowColumns(column + 1);
    else
        TellView();
}

void TwoPictureItem::Store(std::optional<OwnValue>& slot, OwnValue value)
{
    if (slot == value)
        return;
    slot = value;
    TellView();
}

void TwoPictureItem::TellView()
{
    // As the item's own values do, a change reaches a view unless its model is silenced.
    if (const QTreeWidget* view = treeWidget(); view && !view->model()->signalsBlocked())
        emitDataChanged();
}

int TwoPictureItem::OwnNumber(int role, int fallback) const
{
    if (const std::optional<OwnValue>* slot = OwnSlot(0, role); slot && *slot)
        return (*slot)->Value;
    return IntOr(QTreeWidgetItem::data(0, role), fallback);
}

void TwoPictureItem::SetOwnNumber(int role, int value)
{
    if (std::optional<OwnValue>* slot = OwnSlot(0, role))
        Store(*slot, {value, false});
    else
        QTreeWidgetItem::setData(0, role, value);
}

void TwoPictureItem::SetKeyAndPictures(TreeItemKey key, int stateIndex, int imageIndex)
{
    // In the order of the roles, from KindRole on.
    const std::array<int, kOwnRoles> numbers{key.Kind, key.Id, stateIndex, imageIndex, imageIndex};
    bool changed = false;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const OwnValue value{numbers[i], false};
        if (own_[i] != value) {
            own_[i] = value;
            changed = true;
        }
    }
    if (changed)
        TellView();
}

bool TwoPictureItem::FollowHeaderAlignmentQuietly(int column)
{
    bool changed = false;
    if (column >= 0 && std::size_t(column) < alignments_.size() &&
        alignments_[std::size_t(column)]) {
        alignments_[std::size_t(column)].reset();
        changed = true;
    }
    if (keepsAlignments_ && QTreeWidgetItem::data(column, Qt::TextAlignmentRole).isValid()) {
        QTreeWidgetItem::setData(column, Qt::TextAlignmentRole, QVariant());
        changed = true;
    }
    return changed;
}

TwoPictureTree::TwoPictureTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TwoPictureDelegate(*this, this));
    // Every row is one line with pictures of one size: the view need not measure each row,
    // which keeps lists of thousands of rows quick to fill, scroll and select in.
    setUniformRowHeights(true);

    // The selection stays visible when the tree loses the focus.
    QPalette keepSelection = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        keepSelection.setColor(QPalette::Inactive, role,
                               keepSelection.color(QPalette::Active, role));
    setPalette(keepSelection);

    QItemSelectionModel* original = selectionModel();
    auto* vetoing = new VetoingSelectionModel(
        model(), this, [this](const QModelIndex& index) { return AllowsCurrent(index); });
    setSelectionModel(vetoing);
    delete original;
    ConnectItemSignals(*vetoing);
    connect(vetoing, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
        if (!filling_)
            Q_EMIT Changed(itemFromIndex(now));
    });

    // The tree view repaints resized columns on a timer, which runs after the rows were
    // painted with their new widths: every fit of the columns painted the rows twice. The
    // repaint is asked for before the rows are painted instead.
    disconnect(header(), SIGNAL(sectionResized(int, int, int)), this,
               SLOT(columnResized(int, int, int)));
    ownConnections_.push_back(connect(header(), &QHeaderView::sectionResized, this,
                                      [this](int column) { ColumnResized(column); }));

    // Rows that come or go are laid out on a timer, which runs after the paint: the paint
    // then lays the rows out itself and asks for a second paint of the whole view. They are
    // laid out before the paint instead.
    const auto layOut = [this] { LayOutRowsSoon(); };
    ownConnections_.push_back(connect(model(), &QAbstractItemModel::rowsInserted, this, layOut));
    ownConnections_.push_back(connect(model(), &QAbstractItemModel::rowsRemoved, this, layOut));
    ownConnections_.push_back(connect(model(), &QAbstractItemModel::rowsMoved, this, layOut));
    ownConnections_.push_back(connect(model(), &QAbstractItemModel::modelReset, this, layOut));
    ownConnections_.push_back(connect(model(), &QAbstractItemModel::layoutChanged, this, layOut));
}

void TwoPictureTree::LayOutRowsSoon()
{
    if (std::exchange(layoutPending_, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            layoutPending_ = false;
            executeDelayedItemsLayout();
            // A scroll bar the new rows make appear asks to be painted in a later pass of the
            // event loop, which would paint it a second time: it is painted with the rows.
            for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
                for (QWidget* shown : {static_cast<QWidget*>(bar), bar->parentWidget()})
                    QCoreApplication::sendPostedEvents(shown, QEvent::UpdateLater);
            }
        },
        Qt::QueuedConnection);
}

void TwoPictureTree::ColumnResized(int column)
{
    // As the tree view does, the rows are painted again from the left edge of the column on,
    // but in the paint to come: the scroll bars follow the widths later.
    const int x = columnViewportPosition(column);
    const int height = viewport()->height();
    viewport()->update(isRightToLeft() ? QRect(0, 0, x + columnWidth(column), height)
                                       : QRect(x, 0, viewport()->width() - x, height));
    if (std::exchange(geometriesPending_, true) || fittingColumns_)
        return; // one update of the geometries follows
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (std::exchange(geometriesPending_, false))
                updateGeometries();
        },
        Qt::QueuedConnection);
}

TwoPictureTree::~TwoPictureTree()
{
    // The selection model, the model and the header call back into this object (the model
    // while the tree view below clears it): stop them while the members exist.
    selectionModel()->disconnect(this);
    for (const QMetaObject::Connection& connection : ownConnections_)
        disconnect(connection);
    changingHandler_ = nullptr;
    filling_ = true;
}

void TwoPictureTree::SetImages(const ImageList* images)
{
    images_ = images;
    pictureCache_.clear();
    viewport()->update();
}

void TwoPictureTree::SetStateImages(const ImageList* stateImages)
{
    stateImages_ = stateImages;
    pictureCache_.clear();
    viewport()->update();
}

QTreeWidgetItem* TwoPictureTree::AddItem(QTreeWidgetItem* parent, const QString& text,
                                         TreeItemKey key, int stateIndex, int imageIndex)
{
    auto* item = new TwoPictureItem;
    item->setText(0, text);
    item->SetKeyAndPictures(key, stateIndex, imageIndex);
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

TreeItemKey TwoPictureTree::KeyOf(const QTreeWidgetItem* item)
{
    if (!item)
        return {};
    return {NumberOf(*item, KindRole, 0), NumberOf(*item, IdRole, -1)};
}

void TwoPictureTree::SetKey(QTreeWidgetItem* item, TreeItemKey key)
{
    SetNumber(*item, KindRole, key.Kind);
    SetNumber(*item, IdRole, key.Id);
}

int TwoPictureTree::StateIndex(const QTreeWidgetItem* item)
{
    return item ? NumberOf(*item, StateIndexRole, -1) : -1;
}

void TwoPictureTree::SetStateIndex(QTreeWidgetItem* item, int index)
{
    SetNumber(*item, StateIndexRole, index);
}

int TwoPictureTree::ImageIndex(const QTreeWidgetItem* item)
{
    return item ? NumberOf(*item, ImageIndexRole, -1) : -1;
}

void TwoPictureTree::SetImageIndex(QTreeWidgetItem* item, int index)
{
    SetNumber(*item, ImageIndexRole, index);
}

int TwoPictureTree::SelectedIndex(const QTreeWidgetItem* item)
{
    return item ? NumberOf(*item, SelectedIndexRole, -1) : -1;
}

void TwoPictureTree::SetSelectedIndex(QTreeWidgetItem* item, int index)
{
    SetNumber(*item, SelectedIndexRole, index);
}

QTreeWidgetItem* TwoPictureTree::FindItem(TreeItemKey key) const
{
    for (QTreeWidgetItemIterator it(const_cast<TwoPictureTree*>(this)); *it; ++it) {
        if (KeyOf(*it) == key)
            return *it;
    }
    return nullptr;
}

TreeItemKey TwoPictureTree::CurrentKey() const
{
    return KeyOf(currentItem());
}

bool TwoPictureTree::SelectItem(QTreeWidgetItem* item)
{
    if (!item) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return currentItem() == nullptr;
    }
    setCurrentItem(item);
    if (currentItem() != item)
        return false;
    scrollToItem(item);
    return true;
}

QPixmap TwoPictureTree::PicturesOf(const QTreeWidgetItem* item, bool selected) const
{
    if (!item)
        return {};
    return Pictures(StateIndex(item), selected ? SelectedIndex(item) : ImageIndex(item));
}

QPixmap TwoPictureTree::Pictures(int stateIndex, int imageIndex) const
{
    return Drawn(stateIndex, imageIndex).Pixmap;
}

const TwoPictureTree::DrawnPictures& TwoPictureTree::Drawn(int stateIndex, int imageIndex) const
{
    // Every cell's paint and size asks: each pair is drawn once.
    const PictureKey key{stateIndex, imageIndex, images_ ? images_->Count() : 0,
                         stateImages_ ? stateImages_->Count() : 0};
    if (const auto found = pictureCache_.find(key); found != pictureCache_.end())
        return found->second;
    DrawnPictures drawn{DrawPictures(stateIndex, imageIndex), {}};
    if (!drawn.Pixmap.isNull()) {
        // Unchanged when selected.
        drawn.Icon.addPixmap(drawn.Pixmap, QIcon::Normal);
        drawn.Icon.addPixmap(drawn.Pixmap, QIcon::Selected);
    }
    return pictureCache_[key] = std::move(drawn);
}

QPixmap TwoPictureTree::DrawPictures(int stateIndex, int imageIndex) const
{
    const QPixmap state = stateImages_ && stateImages_->HasPicture(stateIndex)
                              ? stateImages_->Picture(stateIndex)
                              : QPixmap();
    const QSize imageSize = images_ ? images_->PictureSize() : QSize();
    const QPixmap image = images_ ? images_->Picture(imageIndex) : QPixmap();
    const int width = state.width() + imageSize.width();
    const int height = std::max(state.height(), imageSize.height());
    if (width <= 0 || height <= 0)
        return {};

    QPixmap pictures(width, height);
    pictures.fill(Qt::transparent);
    QPainter painter(&pictures);
    if (!state.isNull())
        painter.drawPixmap(0, (height - state.height()) / 2, state);
    if (!image.isNull())
        painter.drawPixmap(state.width(), (height - image.height()) / 2, image);
    return pictures;
}

// QTreeWidget keeps its items' selection flags and raises currentItemChanged from the
// selection model it made itself; hand those duties over to the vetoing one.
void TwoPictureTree::ConnectItemSignals(const QItemSelectionModel& vetoing)
{
    const bool connected =
        connect(&vetoing, SIGNAL(currentChanged(QModelIndex, QModelIndex)), this,
                SLOT(_q_emitCurrentItemChanged(QModelIndex, QModelIndex))) &&
        connect(&vetoing, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
                SLOT(_q_selectionChanged(QItemSelection, QItemSelection)));
    Q_ASSERT_X(connected, "TwoPictureTree", "the item slots of QTreeWidget have moved");
    Q_UNUSED(connected);
}

namespace {

// IsNumberText for a text of ASCII characters only; none when it holds others, whose
// digits and blanks the regular expression knows.
std::optional<bool> IsAsciiNumberText(QStringView text)
{
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    bool number = at < text.size() && digit(text[at].unicode());
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c >= 0x80)
            return std::nullopt;
        number = number && (digit(c) || blank(c) || c == u'.' || c == u',');
    }
    return number;
}

} // namespace

bool TwoPictureTree::IsNumberText(const QString& text)
{
    // Lists ask this of every cell: the common ASCII text is read without the expression.
    const QStringView trimmed = QStringView(text).trimmed();
    if (const std::optional<bool> ascii = IsAsciiNumberText(trimmed))
        return *ascii;
    // One for each thread: long lists are scanned on several.
    thread_local const QRegularExpression number(QStringLiteral("^[+-]?\\d[\\d\\s.,]*$"));
    return number.match(trimmed.toString()).hasMatch();
}

namespace {

// Lists longer than this are fitted by the rows in view and the rows of the longest texts,
// not by measuring every row.
constexpr int kMeasureEveryRowUpTo = 200;
constexpr std::size_t kLongestTextsMeasured = 16;

bool IsBlank(const QString& text)
{
    // Most texts neither start nor end with a blank: they are read no further.
    return text.isEmpty() || ((text.front().isSpace() || text.back().isSpace()) &&
                              QStringView(text).trimmed().isEmpty());
}

// A cell's text as a picture item keeps it, read without a QVariant; null for other items.
const QString* OwnTextOf(const QTreeWidgetItem& item, int column)
{
    if (item.type() != TwoPictureItem::Type)
        return nullptr;
    return static_cast<const TwoPictureItem&>(item).OwnText(column);
}

} // namespace

namespace {

// What a run of items shows of one column, as ScanColumns gathers it: the rows of the longest
// texts are kept with their lengths and places, so that runs read apart merge as one.
struct ColumnTally
{
    struct Entry
    {
        qsizetype Length;
        std::uint64_t Place;
        QTreeWidgetItem* Item;
    };
    // Longer first; of equal lengths, the earlier row first.
    static bool Before(const Entry& a, const Entry& b)
    {
        return a.Length != b.Length ? a.Length > b.Length : a.Place < b.Place;
    }

    bool Numbers = false;
    bool AllNumbers = true;
    std::vector<Entry> Longest; // a heap whose front goes last: the first to give way

    void Add(const Entry& entry)
    {
        if (Longest.size() == kLongestTextsMeasured && !Before(entry, Longest.front()))
            return;
        Longest.push_back(entry);
        std::push_heap(Longest.begin(), Longest.end(), Before);
        if (Longest.size() > kLongestTextsMeasured) {
            std::pop_heap(Longest.begin(), Longest.end(), Before);
            Longest.pop_back();
        }
    }
    void Merge(const ColumnTally& other)
    {
        Numbers = Numbers || other.Numbers;
        AllNumbers = AllNumbers && other.AllNumbers;
        for (const Entry& entry : other.Longest)
            Add(entry);
    }
};

// What ScanColumns gathers from one run of items.
struct RunTally
{
    std::vector<ColumnTally> Columns;
    std::vector<QTreeWidgetItem*> OwnAligned;
};

bool MayHoldOwnAlignment(const QTreeWidgetItem& item)
{
    return item.type() != TwoPictureItem::Type ||
           static_cast<const TwoPictureItem&>(item).MayHoldOwnAlignment();
}

// Tallies the item and then the items below it, depth first. An item's place is its
// top-level row and its rank below that row, so that runs of top-level rows tallied apart
// merge as if tallied in one.
void TallyItem(QTreeWidgetItem* item, std::uint64_t topLevelRow, std::uint32_t& rank, RunTally& run)
{
    const std::uint64_t place = (topLevelRow << 32) | rank++;
    if (MayHoldOwnAlignment(*item))
        run.OwnAligned.push_back(item);
    std::vector<ColumnTally>& tallies = run.Columns;
    for (std::size_t column = 0; column < tallies.size(); ++column) {
        QString plain;
        const QString* own = OwnTextOf(*item, int(column));
        if (!own)
            plain = item->text(int(column));
        const QString& text = own ? *own : plain;
        if (IsBlank(text))
            continue;
        ColumnTally& tally = tallies[column];
        tally.Numbers = true;
        tally.AllNumbers = tally.AllNumbers && TwoPictureTree::IsNumberText(text);
        tally.Add({text.size(), place, item});
    }
    for (int i = 0; i < item->childCount(); ++i)
        TallyItem(item->child(i), topLevelRow, rank, run);
}

} // namespace

TwoPictureTree::ItemsScan TwoPictureTree::ScanColumns(const QTreeWidgetItem& root, int columns)
{
    constexpr std::size_t kRowsPerRun = 2048;
    const auto topLevelRows = std::size_t(root.childCount());
    const std::size_t runCount = (topLevelRows + kRowsPerRun - 1) / kRowsPerRun;
    std::vector<RunTally> runs(std::max<std::size_t>(runCount, 1));
    // The runs' room for their longest texts is made on this thread, which frees it: blocks
    // that the reading threads allocated would cost this thread up to milliseconds to free.
    for (RunTally& run : runs) {
        run.Columns.resize(std::size_t(std::max(columns, 0)));
        for (ColumnTally& tally : run.Columns)
            tally.Longest.reserve(kLongestTextsMeasured + 1);
    }
    // Reading a row's texts changes nothing: the runs of top-level rows, and the rows below
    // them, are read side by side.
    ParallelRuns(topLevelRows, kRowsPerRun, [&](std::size_t begin, std::size_t end) {
        for (std::size_t row = begin; row < end; ++row) {
            std::uint32_t rank = 0;
            TallyItem(root.child(int(row)), row, rank, runs[begin / kRowsPerRun]);
        }
    });
    ItemsScan scan;
    scan.Columns.resize(runs.front().Columns.size());
    for (std::size_t column = 0; column < scan.Columns.size(); ++column) {
        ColumnTally& tally = runs.front().Columns[column];
        for (std::size_t run = 1; run < runs.size(); ++run)
            tally.Merge(runs[run].Columns[column]);
        std::sort(tally.Longest.begin(), tally.Longest.end(), ColumnTally::Before);
        ColumnScan& columnScan = scan.Columns[column];
        columnScan.Numbers = tally.Numbers;
        columnScan.AllNumbers = tally.AllNumbers;
        for (const ColumnTally::Entry& entry : tally.Longest)
            columnScan.LongestTexts.push_back(entry.Item);
    }
    for (const RunTally& run : runs)
        scan.OwnAligned.insert(scan.OwnAligned.end(), run.OwnAligned.begin(), run.OwnAligned.end());
    return scan;
}

int TwoPictureTree::ContentsWidth(int column, const std::vector<QTreeWidgetItem*>& items) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    for (QTreeWidgetItem* item : items) {
        const QModelIndex index = indexFromItem(item, column);
        int width = itemDelegateForIndex(index)->sizeHint(option, index).width();
        if (column == 0) {
            int depth = rootIsDecorated() ? 1 : 0;
            for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
                ++depth;
            width += depth * indentation();
        }
        widest = std::max(widest, width);
    }
    return widest;
}

void TwoPictureTree::FitLongColumn(int column, std::vector<QTreeWidgetItem*> measured)
{
    for (QTreeWidgetItem* item = itemAt(0, 0);
         item && visualItemRect(item).top() < viewport()->height(); item = itemBelow(item))
        measured.push_back(item);
    const int headerWidth = header()->isHidden() ? 0 : header()->sectionSizeHint(column);
    header()->resizeSection(column, std::max(ContentsWidth(column, measured), headerWidth));
}

namespace {

// A cell's alignment as textAlignment reads it, without the type system's conversion of
// flags to a number, which for every cell of a long list would take long.
Qt::Alignment CellAlignment(const QTreeWidgetItem& item, int column)
{
    const QVariant value = item.data(column, Qt::TextAlignmentRole);
    if (value.metaType() == QMetaType::fromType<Qt::Alignment>())
        return value.value<Qt::Alignment>();
    return Qt::Alignment(value.toInt());
}

} // namespace

bool SetHeaderCells(QTreeWidget& view, const QStringList* captions,
                    const std::vector<Qt::Alignment>& alignments)
{
    QTreeWidgetItem* header = view.headerItem();
    bool captionChanged = false;
    bool alignmentChanged = false;
    {
        const QSignalBlocker quiet(view.model());
        for (int column = 0; column < int(alignments.size()); ++column) {
            if (captions && header->text(column) != captions->value(column)) {
                header->setText(column, captions->value(column));
                captionChanged = true;
            }
            if (CellAlignment(*header, column) != alignments[std::size_t(column)]) {
                header->setTextAlignment(column, alignments[std::size_t(column)]);
                alignmentChanged = true;
            }
        }
    }
    if (captionChanged)
        Q_EMIT view.model()->headerDataChanged(Qt::Horizontal, 0, int(alignments.size()) - 1);
    else if (alignmentChanged)
        view.header()->viewport()->update();
    return captionChanged || alignmentChanged;
}

void TwoPictureTree::AlignCells(const std::vector<QTreeWidgetItem*>& ownAligned,
                                const std::vector<Qt::Alignment>& alignments)
{
    // The header's alignment is the one picture items take.
    bool changed = SetHeaderCells(*this, nullptr, alignments);
    // A change of alignment moves no row and sizes no column: the view hears of the cells
    // at once, not cell by cell, which in a list of thousands of rows would take long.
    {
        const QSignalBlocker quiet(model());
        for (QTreeWidgetItem* item : ownAligned) {
            for (std::size_t column = 0; column < alignments.size(); ++column) {
                if (item->type() == TwoPictureItem::Type) {
                    changed = static_cast<TwoPictureItem*>(item)->FollowHeaderAlignmentQuietly(
                                  int(column)) ||
                              changed;
                } else if (CellAlignment(*item, int(column)) != alignments[column]) {
                    item->setTextAlignment(int(column), alignments[column]);
                    changed = true;
                }
            }
        }
    }
    if (changed)
        viewport()->update();
}

void TwoPictureTree::FitColumnsToContents()
{
    const int columns = columnCount();
    const bool longList = topLevelItemCount() > kMeasureEveryRowUpTo;
    if (longList) {
        // A column sized to its contents by the header measures rows on every layout.
        for (int column = 0; column < columns - 1; ++column)
            header()->setSectionResizeMode(column, QHeaderView::Interactive);
    }
    const ItemsScan scan = ScanColumns(*invisibleRootItem(), columns);
    std::vector<Qt::Alignment> alignments;
    for (const ColumnScan& column : scan.Columns)
        alignments.push_back(
            (column.Numbers && column.AllNumbers ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter);
    AlignCells(scan.OwnAligned, alignments);
    {
        const QScopedValueRollback fitting(fittingColumns_, true);
        for (int column = 0; column < columns - 1; ++column) {
            if (!longList)
                resizeColumnToContents(column);
            else
                FitLongColumn(column, scan.Columns[std::size_t(column)].LongestTexts);
        }
        header()->setStretchLastSection(true);
    }
    // The scroll bars follow the new widths once, before the rows are painted.
    if (std::exchange(geometriesPending_, false))
        updateGeometries();
}

QModelIndex TwoPictureTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTreeWidget::moveCursor(action, modifiers);
    const bool downwards =
        action == MoveDown || action == MoveNext || action == MovePageDown || action == MoveHome;
    const bool upwards =
        action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveEnd;
    while (next.isValid() && next != currentIndex() && !AllowsCurrent(next)) {
        // A closed node that may not be current is opened as the keys pass it, or what lies
        // below it could be reached by the mouse alone; the next key walks into it.
        if ((downwards || upwards) && !isExpanded(next) && model()->hasChildren(next)) {
            expand(next);
            return currentIndex();
        }
        if (downwards)
            next = indexBelow(next);
        else if (upwards)
            next = indexAbove(next);
        else
            next = QModelIndex();
    }
    return next.isValid() ? next : currentIndex();
}

bool TwoPictureTree::AllowsCurrent(const QModelIndex& index) const
{
    return !changingHandler_ || changingHandler_(itemFromIndex(index));
}

} // namespace vardomel
