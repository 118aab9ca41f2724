#pragma once

// The pieces of DataGrid that only the grid uses: the band header, the group panel and the
// row view with its group rows. Included by the grid's own sources alone.

#include "platform/ui/datagrid.h"
#include "platform/ui/formtranslation.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace vardomel {

// Draws a header section. The style restores the painter's clip region by value, which turns
// "no clipping" into "clip everything": the painter state is kept around the call.
inline void DrawHeaderBox(QPainter& painter, QWidget& widget, const QRect& rect,
                          const QString& text)
{
    QStyleOptionHeader option;
    option.initFrom(&widget);
    option.rect = rect;
    option.text = text;
    option.textAlignment = Qt::AlignCenter;
    painter.save();
    widget.style()->drawControl(QStyle::CE_Header, &option, &painter, &widget);
    painter.restore();
}

// Group rows show their text across the whole row; the cells of a group row stay empty.
class GroupRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (!IsGroup(index))
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    static bool IsGroup(const QModelIndex& index)
    {
        const auto* model = dynamic_cast<const DataGridModel*>(index.model());
        return model && model->IsGroupRow(index);
    }
};

// The grid's rows: group rows get their "Caption : value" text painted over the whole row
// (no spanned cells, which the view keeps one by one).
class GridTreeView : public QTreeView
{
public:
    explicit GridTreeView(QWidget* parent) : QTreeView(parent)
    {
        setItemDelegate(new GroupRowDelegate(this));
    }

protected:
    // Left and Right move the current cell to the next shown column; at the first or last
    // column they open and close groups as in any tree.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex current = currentIndex();
        if (current.isValid() && (action == MoveLeft || action == MoveRight)) {
            const bool forward = (action == MoveRight) == (layoutDirection() == Qt::LeftToRight);
            const int step = forward ? 1 : -1;
            for (int visual = header()->visualIndex(current.column()) + step;
                 visual >= 0 && visual < header()->count(); visual += step) {
                const int column = header()->logicalIndex(visual);
                if (!header()->isSectionHidden(column))
                    return current.siblingAtColumn(column);
            }
        }
        return QTreeView::moveCursor(action, modifiers);
    }

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override
    {
        QTreeView::drawRow(painter, option, index);
        const auto* model = dynamic_cast<const DataGridModel*>(index.model());
        if (!model || !model->IsGroupRow(index))
            return;
        int depth = 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            ++depth;
        const int left = header()->sectionViewportPosition(header()->logicalIndex(0));
        QRect text = option.rect;
        text.setLeft(left + indentation() * (depth + 1) + 4);
        painter->save();
        painter->setPen(option.palette.color(
            (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          model->data(index.siblingAtColumn(0)).toString());
        painter->restore();
    }
};

// ---- the band header: one section per band over the columns of that band ----

class GridBandHeader : public QWidget
{
public:
    explicit GridBandHeader(DataGrid& grid) : QWidget(&grid), grid_(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QHeaderView& header = grid_.Header();
        const int offset = header.offset();
        // Runs of adjacent visible columns of one band make one band section.
        int runBand = -1, runLeft = 0, runRight = 0, right = 0;
        std::vector<bool> painted(std::size_t(grid_.Bands().size()), false);
        const auto flush = [&] {
            if (runBand >= 0)
                PaintBand(painter, runBand,
                          QRect(runLeft - offset, 0, runRight - runLeft, height()));
            if (runBand >= 0 && runBand < int(painted.size()))
                painted[std::size_t(runBand)] = true;
        };
        for (int column : grid_.ColumnsInViewOrder()) {
            if (header.isSectionHidden(column))
                continue;
            const int left = header.sectionPosition(column);
            const int band = grid_.ColumnBand(column);
            if (band != runBand) {
                flush();
                runBand = band;
                runLeft = left;
            }
            runRight = left + header.sectionSize(column);
            right = std::max(right, runRight);
        }
        flush();
        // Bands without a shown column keep their own width after the others.
        int x = right - offset;
        for (int band = 0; band < int(painted.size()); ++band) {
            if (painted[std::size_t(band)])
                continue;
            PaintBand(painter, band, QRect(x, 0, grid_.BandWidth(band), height()));
            x += grid_.BandWidth(band);
        }
    }

private:
    void PaintBand(QPainter& painter, int band, const QRect& rect)
    {
        if (rect.isEmpty()) // a hidden band without a width of its own
            return;
        DrawHeaderBox(painter, *this, rect,
                      band < grid_.Bands().size() ? grid_.Bands()[band] : QString());
    }

    DataGrid& grid_;
};

// ---- the group panel: grouped columns as boxes; a header dropped here groups ----

class GridGroupPanel : public QWidget
{
public:
    explicit GridGroupPanel(DataGrid& grid) : QWidget(&grid), grid_(grid)
    {
        setObjectName(QStringLiteral("GroupPanel"));
        setAcceptDrops(true);
        setMinimumHeight(fontMetrics().height() * 2 + 8);
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, &GridGroupPanel::ShowMenu);
    }

    int ColumnAt(const QPoint& position) const
    {
        const std::vector<int>& columns = grid_.Model().GroupColumns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (BoxRect(int(i)).contains(position))
                return columns[i];
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (grid_.backgroundPainter_)
            grid_.backgroundPainter_(painter, rect());
        else
            painter.fillRect(rect(), palette().window());
        const std::vector<int>& columns = grid_.Model().GroupColumns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            DrawHeaderBox(painter, *this, BoxRect(int(i)), grid_.Model().Caption(columns[i]));
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasFormat(DataGrid::kColumnMimeType))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        bool ok = false;
        const int column = event->mimeData()->data(DataGrid::kColumnMimeType).toInt(&ok);
        if (!ok)
            return;
        grid_.Model().AddGroupColumn(column);
        event->acceptProposedAction();
    }

private:
    QRect BoxRect(int position) const
    {
        const int width = 120, height = fontMetrics().height() + 8;
        return QRect(8 + position * (width / 2 + 8), 4 + (position % 2) * 4, width, height);
    }
    void ShowMenu(const QPoint& position)
    {
        const int column = ColumnAt(position);
        if (column < 0)
            return;
        QMenu menu(this);
        QAction* ungroup = menu.addAction(TranslatedText(QStringLiteral("Ungroup")));
        if (menu.exec(mapToGlobal(position)) == ungroup)
            grid_.Model().RemoveGroupColumn(column);
    }

    DataGrid& grid_;
};

} // namespace vardomel
