#include "platform/ui/datagrid.h"

#include "platform/ini/inibatch.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace vardomel {

namespace {

constexpr int kFilterButtonWidth = 14;

// Draws a header section. The style restores the painter's clip region by value, which turns
// "no clipping" into "clip everything": the painter state is kept around the call.
void DrawHeaderBox(QPainter& painter, QWidget& widget, const QRect& rect, const QString& text)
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
constexpr int kMaxFilterEntries = 500;
constexpr int kMaxGroupsExpanded = 200;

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

QString FieldName(const DataGridModel& model, int column)
{
    return model.GetTable()->Fields()[column].name;
}

QString SortText(const std::vector<DataGridModel::SortColumn>& columns, const DataGridModel& model)
{
    QStringList parts;
    for (const auto& c : columns)
        parts << FieldName(model, c.column) +
                     (c.order == Qt::AscendingOrder ? QStringLiteral(":A") : QStringLiteral(":D"));
    return parts.join(QLatin1Char(','));
}

} // namespace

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
        QAction* ungroup = menu.addAction(tr("Ungroup"));
        if (menu.exec(mapToGlobal(position)) == ungroup)
            grid_.Model().RemoveGroupColumn(column);
    }

    DataGrid& grid_;
};

// ---- the header ----

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("GridHeader"));
    setSectionsMovable(true);
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QRect GridHeader::FilterButtonRect(const QRect& section)
{
    return QRect(section.right() - kFilterButtonWidth, section.top(), kFilterButtonWidth,
                 section.height());
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style's header drawing may leave the painter clipped to nothing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    // The filter drop-down: a small triangle at the right of the section.
    const QRect button = FilterButtonRect(rect);
    const QPointF centre = QRectF(button).center();
    const QPolygonF arrow{centre + QPointF(-3.5, -2), centre + QPointF(3.5, -2),
                          centre + QPointF(0, 2.5)};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const auto* model = dynamic_cast<const DataGridModel*>(this->model());
    const bool filtered = model && model->ColumnFilter(logicalIndex).has_value();
    painter->setBrush(filtered ? palette().highlight() : palette().mid());
    painter->drawPolygon(arrow);
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    pressedSection_ = -1;
    if (section >= 0 && event->button() == Qt::LeftButton) {
        const QRect rect(sectionViewportPosition(section), 0, sectionSize(section), height());
        if (FilterButtonRect(rect).contains(event->position().toPoint())) {
            Q_EMIT filterButtonClicked(section, event->globalPosition().toPoint());
            return;
        }
        pressedSection_ = section;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    // Leaving the header upwards takes the column to the group panel.
    if (pressedSection_ >= 0 && (event->buttons() & Qt::LeftButton) && event->position().y() < -4) {
        const int section = pressedSection_;
        pressedSection_ = -1;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), event->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        auto* mime = new QMimeData;
        mime->setData(DataGrid::kColumnMimeType, QByteArray::number(section));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    pressedSection_ = -1;
    QHeaderView::mouseReleaseEvent(event);
}

// ---- the grid ----

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    model_ = new DataGridModel(this);
    view_ = new GridTreeView(this);
    view_->setObjectName(QStringLiteral("GridView"));
    header_ = new GridHeader(view_);
    view_->setHeader(header_);
    view_->setModel(model_);
    view_->setUniformRowHeights(true);
    view_->setRootIsDecorated(true);
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAllColumnsShowFocus(true);
    groupPanel_ = new GridGroupPanel(*this);
    bandHeader_ = new GridBandHeader(*this);
    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("GridTotals"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(groupPanel_);
    layout->addWidget(bandHeader_);
    layout->addWidget(view_, 1);
    layout->addWidget(totals_);

    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::AfterModelReset);
    connect(header_, &QHeaderView::sectionClicked, this, &DataGrid::OnSectionClicked);
    connect(header_, &QWidget::customContextMenuRequested, this, &DataGrid::ShowHeaderMenu);
    connect(header_, &GridHeader::filterButtonClicked, this, &DataGrid::ShowFilterMenu);
    const auto repaintBands = [this] { bandHeader_->update(); };
    connect(header_, &QHeaderView::sectionResized, this, repaintBands);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintBands);
    connect(header_, &QHeaderView::sectionMoved, this, [this] {
        bandHeader_->update();
        Q_EMIT columnsChanged();
    });
    connect(view_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!model_->IsGroupRow(index))
            Q_EMIT rowActivated();
    });
}

DataGrid::~DataGrid() = default;

void DataGrid::SetTable(const Table* table)
{
    model_->SetTable(table);
    columnBands_.assign(std::size_t(model_->columnCount()), 0);
    keyColumn_ = -1;
    for (int column = 0; column < model_->columnCount(); ++column) {
        header_->setSectionHidden(column, false);
        header_->moveSection(header_->visualIndex(column), column);
    }
    SetAutoWidth(autoWidth_);
    Q_EMIT columnsChanged();
}

// ---- bands ----

void DataGrid::SetBands(const QStringList& captions)
{
    bands_ = captions;
    bandWidths_.resize(std::size_t(bands_.size()), 0);
    bandHeader_->update();
}

void DataGrid::SetColumnBand(int column, int band)
{
    if (column >= 0 && column < int(columnBands_.size()))
        columnBands_[std::size_t(column)] = band;
    bandHeader_->update();
}

int DataGrid::ColumnBand(int column) const
{
    return column >= 0 && column < int(columnBands_.size()) ? columnBands_[std::size_t(column)] : 0;
}

void DataGrid::SetBandWidth(int band, int width)
{
    if (band >= 0 && band < int(bandWidths_.size()))
        bandWidths_[std::size_t(band)] = width;
    bandHeader_->update();
}

int DataGrid::BandWidth(int band) const
{
    return band >= 0 && band < int(bandWidths_.size()) ? bandWidths_[std::size_t(band)] : 0;
}

void DataGrid::SetBandsVisible(bool visible)
{
    bandHeader_->setVisible(visible);
}

// ---- columns ----

void DataGrid::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= model_->columnCount() || ColumnVisible(column) == visible)
        return;
    header_->setSectionHidden(column, !visible);
    bandHeader_->update();
    Q_EMIT columnsChanged();
}

bool DataGrid::ColumnVisible(int column) const
{
    return !header_->isSectionHidden(column);
}

std::vector<int> DataGrid::ColumnsInViewOrder() const
{
    std::vector<int> columns;
    for (int visual = 0; visual < header_->count(); ++visual)
        columns.push_back(header_->logicalIndex(visual));
    return columns;
}

void DataGrid::SetAutoWidth(bool on)
{
    autoWidth_ = on;
    header_->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    header_->setStretchLastSection(false);
    bandHeader_->update();
}

void DataGrid::BestFitColumns()
{
    for (int column = 0; column < model_->columnCount(); ++column) {
        view_->resizeColumnToContents(column);
        // Room for the filter arrow beside the caption.
        header_->resizeSection(column, header_->sectionSize(column) + kFilterButtonWidth);
    }
}

void DataGrid::SetGroupPanelVisible(bool visible)
{
    groupPanel_->setVisible(visible);
}

// ---- rows ----

int DataGrid::CurrentSlot() const
{
    return model_->SlotAt(view_->currentIndex());
}

bool DataGrid::LocateKey(int keyColumn, qint32 key)
{
    const QModelIndex index = model_->IndexOfKey(keyColumn, key);
    if (!index.isValid())
        return false;
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    return true;
}

void DataGrid::SetBackgroundPainter(BackgroundPainter painter)
{
    backgroundPainter_ = std::move(painter);
    groupPanel_->update();
}

// ---- reacting to the model and the user ----

void DataGrid::AfterModelReset()
{
    // Expanding many groups costs the view time in proportion to groups times rows: beyond
    // a few hundred groups they start closed, and the user opens the ones wanted.
    if (!model_->GroupColumns().empty() && model_->GroupRowCount() <= kMaxGroupsExpanded)
        view_->expandAll();
    ShowSortIndicator();
    UpdateTotals();
    groupPanel_->update();
}

void DataGrid::ShowSortIndicator()
{
    const auto& sort = model_->SortColumns();
    if (sort.empty())
        header_->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header_->setSortIndicator(sort.front().column, sort.front().order);
}

void DataGrid::OnSectionClicked(int logicalIndex)
{
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        model_->AddOrFlipSortColumn(logicalIndex);
        return;
    }
    const auto& sort = model_->SortColumns();
    const bool ascendingNow = sort.size() == 1 && sort.front().column == logicalIndex &&
                              sort.front().order == Qt::AscendingOrder;
    model_->sort(logicalIndex, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::ShowHeaderMenu(const QPoint& position)
{
    const int column = header_->logicalIndexAt(position);
    if (column < 0)
        return;
    const std::vector<int>& groups = model_->GroupColumns();
    const bool grouped = std::find(groups.begin(), groups.end(), column) != groups.end();
    QMenu menu(this);
    QAction* ascending = menu.addAction(tr("Sort ascending"));
    QAction* descending = menu.addAction(tr("Sort descending"));
    menu.addSeparator();
    QAction* group = menu.addAction(grouped ? tr("Ungroup") : tr("Group by this column"));
    QAction* hide = menu.addAction(tr("Hide column"));
    QAction* fit = menu.addAction(tr("Best fit"));
    QAction* chosen = menu.exec(header_->mapToGlobal(position));
    if (chosen == ascending)
        model_->sort(column, Qt::AscendingOrder);
    else if (chosen == descending)
        model_->sort(column, Qt::DescendingOrder);
    else if (chosen == group)
        grouped ? model_->RemoveGroupColumn(column) : model_->AddGroupColumn(column);
    else if (chosen == hide)
        SetColumnVisible(column, false);
    else if (chosen == fit)
        view_->resizeColumnToContents(column);
}

void DataGrid::ShowFilterMenu(int column, const QPoint& globalPosition)
{
    QMenu menu(this);
    QAction* all = menu.addAction(tr("(All)"));
    const QStringList values = model_->DistinctValues(column);
    const std::optional<QString> current = model_->ColumnFilter(column);
    for (int i = 0; i < values.size() && i < kMaxFilterEntries; ++i) {
        QAction* action = menu.addAction(values[i].isEmpty() ? tr("(Blanks)") : values[i]);
        action->setData(values[i]);
        action->setCheckable(true);
        action->setChecked(current && *current == values[i]);
    }
    QAction* chosen = menu.exec(globalPosition);
    if (!chosen)
        return;
    if (chosen == all)
        model_->ClearColumnFilter(column);
    else
        model_->SetColumnFilter(column, chosen->data().toString());
}

void DataGrid::UpdateTotals()
{
    QStringList parts{tr("Rows: %1").arg(model_->ShownRowCount())};
    for (int column : model_->SummedColumns())
        parts << QStringLiteral("%1 = %2").arg(model_->Caption(column),
                                               QString::number(model_->TotalSum(column), 'g', 15));
    totals_->setText(parts.join(QStringLiteral("    ")));
}

// ---- layouts ----

bool DataGrid::SaveLayout(IniFile& file, const QString& section) const
{
    if (!model_->GetTable())
        return false;
    IniBatch batch(file);
    file.EraseSection(section);
    file.WriteBool(section, QStringLiteral("AutoWidth"), autoWidth_);
    QStringList grouping;
    for (int column : model_->GroupColumns())
        grouping << FieldName(*model_, column);
    file.WriteString(section, QStringLiteral("Grouping"), grouping.join(QLatin1Char(',')));
    file.WriteString(section, QStringLiteral("Sorting"), SortText(model_->SortColumns(), *model_));
    const Table* table = model_->GetTable();
    for (int column = 0; table && column < model_->columnCount(); ++column) {
        const QString columnSection = section + QLatin1Char('\\') + table->Fields()[column].name;
        file.EraseSection(columnSection);
        file.WriteInteger(columnSection, QStringLiteral("Index"), header_->visualIndex(column));
        file.WriteInteger(columnSection, QStringLiteral("Width"), header_->sectionSize(column));
        file.WriteBool(columnSection, QStringLiteral("Visible"), ColumnVisible(column));
    }
    return bool(batch.Commit());
}

void DataGrid::LoadLayout(const IniFile& file, const QString& section)
{
    const Table* table = model_->GetTable();
    if (!table || !file.SectionExists(section))
        return;
    std::vector<std::pair<int, int>> visualOrder; // (visual index, column)
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QString columnSection = section + QLatin1Char('\\') + table->Fields()[column].name;
        if (!file.SectionExists(columnSection))
            continue;
        visualOrder.emplace_back(file.ReadInteger(columnSection, QStringLiteral("Index"), column),
                                 column);
        const int width = file.ReadInteger(columnSection, QStringLiteral("Width"), -1);
        if (width > 0)
            header_->resizeSection(column, width);
        header_->setSectionHidden(column,
                                  !file.ReadBool(columnSection, QStringLiteral("Visible"), true));
    }
    std::sort(visualOrder.begin(), visualOrder.end());
    for (const auto& [visual, column] : visualOrder)
        if (visual >= 0 && visual < header_->count())
            header_->moveSection(header_->visualIndex(column), visual);

    std::vector<int> grouping;
    for (const QString& name : file.ReadString(section, QStringLiteral("Grouping"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts))
        grouping.push_back(model_->FieldColumn(name.trimmed()));
    std::vector<DataGridModel::SortColumn> sorting;
    for (const QString& part : file.ReadString(section, QStringLiteral("Sorting"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char(':'), 0, 0).trimmed();
        const bool descending = part.section(QLatin1Char(':'), 1).trimmed() == QLatin1String("D");
        sorting.push_back(
            {model_->FieldColumn(name), descending ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    model_->SetSortColumns(std::move(sorting));
    model_->SetGroupColumns(std::move(grouping));
    SetAutoWidth(file.ReadBool(section, QStringLiteral("AutoWidth"), false));
    Q_EMIT columnsChanged();
}

// ---- background ----

void TileGraphic(QPainter& painter, const QRect& rect, const QPixmap& picture)
{
    if (picture.isNull() || rect.isEmpty())
        return;
    painter.drawTiledPixmap(rect, picture, QPoint(0, 0));
}

} // namespace vardomel
