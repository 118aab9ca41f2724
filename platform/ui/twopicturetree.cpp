#include "platform/ui/twopicturetree.h"

#include "platform/ui/vetoingselectionmodel.h"

#include "platform/ui/imagelist.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace vardomel {

namespace {

constexpr int KindRole = Qt::UserRole + 1;
constexpr int IdRole = Qt::UserRole + 2;
constexpr int StateIndexRole = Qt::UserRole + 3;
constexpr int ImageIndexRole = Qt::UserRole + 4;
constexpr int SelectedIndexRole = Qt::UserRole + 5;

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
        const QPixmap pictures = tree_.Pictures(IntOr(index.data(StateIndexRole), -1), image);
        if (pictures.isNull())
            return;
        QIcon icon;
        icon.addPixmap(pictures, QIcon::Normal);
        icon.addPixmap(pictures, QIcon::Selected);
        option->icon = icon;
        option->decorationSize = pictures.size();
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

private:
    const TwoPictureTree& tree_;
};

} // namespace

TwoPictureTree::TwoPictureTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TwoPictureDelegate(*this, this));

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
}

TwoPictureTree::~TwoPictureTree()
{
    // The selection model calls back into this object: stop it while the members exist.
    selectionModel()->disconnect(this);
    changingHandler_ = nullptr;
    filling_ = true;
}

void TwoPictureTree::SetImages(const ImageList* images)
{
    images_ = images;
    viewport()->update();
}

void TwoPictureTree::SetStateImages(const ImageList* stateImages)
{
    stateImages_ = stateImages;
    viewport()->update();
}

QTreeWidgetItem* TwoPictureTree::AddItem(QTreeWidgetItem* parent, const QString& text,
                                         TreeItemKey key, int stateIndex, int imageIndex)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    SetKey(item, key);
    SetStateIndex(item, stateIndex);
    SetImageIndex(item, imageIndex);
    SetSelectedIndex(item, imageIndex);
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
    return {IntOr(item->data(0, KindRole), 0), IntOr(item->data(0, IdRole), -1)};
}

void TwoPictureTree::SetKey(QTreeWidgetItem* item, TreeItemKey key)
{
    item->setData(0, KindRole, key.Kind);
    item->setData(0, IdRole, key.Id);
}

int TwoPictureTree::StateIndex(const QTreeWidgetItem* item)
{
    return item ? IntOr(item->data(0, StateIndexRole), -1) : -1;
}

void TwoPictureTree::SetStateIndex(QTreeWidgetItem* item, int index)
{
    item->setData(0, StateIndexRole, index);
}

int TwoPictureTree::ImageIndex(const QTreeWidgetItem* item)
{
    return item ? IntOr(item->data(0, ImageIndexRole), -1) : -1;
}

void TwoPictureTree::SetImageIndex(QTreeWidgetItem* item, int index)
{
    item->setData(0, ImageIndexRole, index);
}

int TwoPictureTree::SelectedIndex(const QTreeWidgetItem* item)
{
    return item ? IntOr(item->data(0, SelectedIndexRole), -1) : -1;
}

void TwoPictureTree::SetSelectedIndex(QTreeWidgetItem* item, int index)
{
    item->setData(0, SelectedIndexRole, index);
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

bool TwoPictureTree::IsNumberText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d[\\d\\s.,]*$"));
    return number.match(text.trimmed()).hasMatch();
}

void TwoPictureTree::FitColumnsToContents()
{
    const int columns = columnCount();
    for (int column = 0; column < columns; ++column) {
        bool numbers = false;
        bool allNumbers = true;
        for (QTreeWidgetItemIterator it(this); *it && allNumbers; ++it) {
            const QString text = (*it)->text(column);
            if (text.trimmed().isEmpty())
                continue;
            numbers = true;
            allNumbers = IsNumberText(text);
        }
        const Qt::Alignment alignment =
            (numbers && allNumbers ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        for (QTreeWidgetItemIterator it(this); *it; ++it)
            (*it)->setTextAlignment(column, alignment);
        if (QTreeWidgetItem* header = headerItem())
            header->setTextAlignment(column, alignment);
        if (column < columns - 1)
            resizeColumnToContents(column);
    }
    header()->setStretchLastSection(true);
}

QModelIndex TwoPictureTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTreeWidget::moveCursor(action, modifiers);
    const bool downwards =
        action == MoveDown || action == MoveNext || action == MovePageDown || action == MoveHome;
    const bool upwards =
        action == MoveUp || action == MovePrevious || action == MovePageUp || action == MoveEnd;
    while (next.isValid() && next != currentIndex() && !AllowsCurrent(next)) {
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
