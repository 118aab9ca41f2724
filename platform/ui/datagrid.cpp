/*
 * Combines a tree view over a DataGridModel with a custom column header, a band header, a group
 * panel and a totals label into one grid widget. Header clicks, menu commands and filter choices
 * change the model's sort keys, grouping or filters, and each such change resets the model. The
 * grid brackets every reset: RememberCurrentCell runs before it, and AfterModelReset after it
 * expands the groups, shows the sort indicator, refreshes the totals and puts the current cell
 * back. The four column commands are QActions shared by the header's menu and the window's menus;
 * they act on menuColumn_ while that menu is open and on the current cell's column otherwise.
 */
#include "platform/ui/datagrid.h"

#include "platform/ui/datagridparts.h"
#include "platform/ui/formtranslation.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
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

// Width of the strip at the right edge of each header section that holds the filter arrow;
// BestFitColumns also adds it to each fitted width.
constexpr int kFilterButtonWidth = 14;
// Only the first 500 distinct values, in the model's sorted order, become entries of a filter
// menu.
constexpr int kMaxFilterEntries = 500;
// Above this many group rows, AfterModelReset leaves the groups collapsed.
constexpr int kMaxGroupsExpanded = 200;

// Passes a Latin-1 source text through the translation before it is shown.
QString Text(const char* text)
{
    return TranslatedText(QString::fromLatin1(text));
}

// The keys that open a context menu from the keyboard.
bool OpensTheContextMenu(const QKeyEvent& key)
{
    // The keypad flag is dropped so that only Shift or no modifier decides, whatever the keypad
    // flag says.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

} // namespace

// ---- the header ----

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("GridHeader"));
    setSectionsMovable(true);
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    // With a custom policy the header emits customContextMenuRequested, which the grid connects to
    // its own header menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QRect GridHeader::FilterButtonRect(const QRect& section)
{
    // A strip anchored to the section's right edge, e.g. a section with left 100 and width 80 has
    // right() 179, so the strip covers x 165 to 178 at full height.
    return QRect(section.right() - kFilterButtonWidth, section.top(), kFilterButtonWidth,
                 section.height());
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style's header drawing may leave the painter clipped to nothing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // Restoring here undoes any clip the style left, before the arrow is drawn.
    painter->restore();
    // The filter drop-down: a small triangle at the right of the section.
    const QRect button = FilterButtonRect(rect);
    const QPointF centre = QRectF(button).center();
    // A downward triangle 7 px wide and 4.5 px high, centred in the filter strip.
    const QPolygonF arrow{centre + QPointF(-3.5, -2), centre + QPointF(3.5, -2),
                          centre + QPointF(0, 2.5)};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The header's model may be some other model; then no filter is known and the arrow takes the
    // plain colour.
    const auto* model = dynamic_cast<const DataGridModel*>(this->model());
    const bool filtered = model && model->ColumnFilter(logicalIndex).has_value();
    // The highlight colour marks a column whose filter is set.
    painter->setBrush(filtered ? palette().highlight() : palette().mid());
    painter->drawPolygon(arrow);
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    const int section = logicalIndexAt(event->position().toPoint());
    // Cleared on each press so that only a left press on a section body can start the drag to the
    // group panel.
    pressedSection_ = -1;
    if (section >= 0 && event->button() == Qt::LeftButton) {
        // The section's rectangle in viewport coordinates, so it follows horizontal scrolling, at
        // the header's full height.
        const QRect rect(sectionViewportPosition(section), 0, sectionSize(section), height());
        if (FilterButtonRect(rect).contains(event->position().toPoint())) {
            Q_EMIT filterButtonClicked(section, event->globalPosition().toPoint());
            // Returning before the base class means a click on the arrow neither sorts nor starts
            // a section move.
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
        // A synthetic release at a point outside every section ends the base class's own press and
        // move tracking, so the section is not also moved or clicked when the drag ends.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1, -1), event->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QHeaderView::mouseReleaseEvent(&release);
        auto* mime = new QMimeData;
        // The payload is the logical column as decimal text, e.g. column 3 gives "3".
        mime->setData(DataGrid::kColumnMimeType, QByteArray::number(section));
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // Blocks until the drop completes or is cancelled.
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends the chance of an upward drag.
    pressedSection_ = -1;
    QHeaderView::mouseReleaseEvent(event);
}

// ---- the grid ----

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    // The grid is the model's parent, so the model lives as long as the grid.
    model_ = new DataGridModel(this);
    view_ = new GridTreeView(this);
    view_->setObjectName(QStringLiteral("GridView"));
    // The header is a child of the view it is set on.
    header_ = new GridHeader(view_);
    view_->setHeader(header_);
    view_->setModel(model_);
    // Putting the header on the view gives it the view's sorting switch, which is off (the
    // grid sorts its own model): its sections are made clickable again afterwards.
    header_->setSectionsClickable(true);
    header_->setSortIndicatorShown(true);
    // Uniform heights let the view compute row positions without asking each row, which matters
    // with many rows.
    view_->setUniformRowHeights(true);
    view_->setRootIsDecorated(true);
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAllColumnsShowFocus(false); // the current cell shows which column the keys act on
    // The grid watches the view's key and context-menu events in eventFilter.
    view_->installEventFilter(this);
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

    // The pair of connections brackets every model reset: the cell is remembered before the rows
    // change and restored after.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::RememberCurrentCell);
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::AfterModelReset);
    connect(header_, &QHeaderView::sectionClicked, this, &DataGrid::OnSectionClicked);
    connect(header_, &QWidget::customContextMenuRequested, this, &DataGrid::ShowHeaderMenu);
    connect(header_, &GridHeader::filterButtonClicked, this, &DataGrid::ShowFilterMenu);
    // Band widths follow the sections' sizes and the horizontal scroll position, so the band
    // header is repainted on either change.
    const auto repaintBands = [this] { bandHeader_->update(); };
    connect(header_, &QHeaderView::sectionResized, this, repaintBands);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintBands);
    connect(header_, &QHeaderView::sectionMoved, this, [this] {
        bandHeader_->update();
        Q_EMIT columnsChanged();
    });
    // A double click on a group row does not emit rowActivated; only data rows do.
    connect(view_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!model_->IsGroupRow(index))
            Q_EMIT rowActivated();
    });
    // The actions must exist before UpdateColumnActions first runs, which the currentChanged
    // connection below can trigger.
    MakeColumnActions();
    // Keeps the Group or Ungroup text and the enabled state in step with the current cell's
    // column.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::UpdateColumnActions);
}

DataGrid::~DataGrid() = default;

void DataGrid::SetTable(const Table* table)
{
    model_->SetTable(table);
    // Every column of the new table starts in band 0.
    columnBands_.assign(std::size_t(model_->columnCount()), 0);
    keyColumn_ = -1;
    // Unhides every section and puts the visual order back to the logical one; in ascending order,
    // after each step columns 0 to column sit at visual 0 to column, so later moves never disturb
    // them.
    for (int column = 0; column < model_->columnCount(); ++column) {
        header_->setSectionHidden(column, false);
        header_->moveSection(header_->visualIndex(column), column);
    }
    // Applies the width mode to the new table's sections as well.
    SetAutoWidth(autoWidth_);
    Q_EMIT columnsChanged();
}

// ---- bands ----

void DataGrid::SetBands(const QStringList& captions)
{
    bands_ = captions;
    // Bands kept from before keep their widths; new bands get 0.
    bandWidths_.resize(std::size_t(bands_.size()), 0);
    bandHeader_->update();
}

void DataGrid::SetColumnBand(int column, int band)
{
    // An out-of-range column is ignored, but the band header is still repainted.
    if (column >= 0 && column < int(columnBands_.size()))
        columnBands_[std::size_t(column)] = band;
    bandHeader_->update();
}

int DataGrid::ColumnBand(int column) const
{
    // Unknown columns report band 0.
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
    // Out-of-range columns and unchanged visibility do nothing and emit no columnsChanged.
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
    // Stretch shares the viewport's width among the sections and stops the user resizing them;
    // Interactive lets the user drag section edges.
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
    // SlotAt gives -1 for a group row or no current index.
    return model_->SlotAt(view_->currentIndex());
}

bool DataGrid::LocateKey(int keyColumn, qint32 key)
{
    // Only rows that pass the filters are searched, and the first match in display order wins.
    const QModelIndex index = model_->IndexOfKey(keyColumn, key);
    if (!index.isValid())
        return false;
    // The located row becomes current in column 0, the column IndexOfKey returns.
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    return true;
}

void DataGrid::SetBackgroundPainter(BackgroundPainter painter)
{
    backgroundPainter_ = std::move(painter);
    // Only the group panel paints with this painter, so only it is repainted.
    groupPanel_->update();
}

// ---- reacting to the model and the user ----

void DataGrid::AfterModelReset()
{
    // Expanding many groups costs the view time in proportion to groups times rows: beyond
    // a few hundred groups they start closed, and the user opens the ones wanted.
    if (!model_->GroupColumns().empty() && model_->GroupRowCount() <= kMaxGroupsExpanded)
        view_->expandAll();
    // Restoring the cell before UpdateColumnActions lets the Group or Ungroup text follow the
    // restored column.
    ShowSortIndicator();
    UpdateTotals();
    groupPanel_->update();
    RestoreCurrentCell();
    UpdateColumnActions();
}

// A sort, a grouping or a filter keeps the current cell where its row is still shown, so
// that the keys go on from where they were.
void DataGrid::RememberCurrentCell()
{
    const QModelIndex current = view_->currentIndex();
    // On a group row SlotAt yields -1, which IndexOfSlot never finds, so restoring falls back to
    // the first row.
    currentSlotBeforeReset_ = current.isValid() ? model_->SlotAt(current) : -1;
    currentColumnBeforeReset_ = current.isValid() ? current.column() : -1;
}

void DataGrid::RestoreCurrentCell()
{
    // With no remembered column (nothing was current) the view keeps whatever the reset left.
    if (currentColumnBeforeReset_ < 0 || currentColumnBeforeReset_ >= model_->columnCount())
        return;
    QModelIndex row = model_->IndexOfSlot(currentSlotBeforeReset_);
    if (!row.isValid())
        row = model_->index(0, 0);
    if (row.isValid())
        view_->setCurrentIndex(row.siblingAtColumn(currentColumnBeforeReset_));
    // Cleared so a later reset without a remembered cell does not restore a stale one.
    currentSlotBeforeReset_ = currentColumnBeforeReset_ = -1;
}

void DataGrid::ShowSortIndicator()
{
    const auto& sort = model_->SortColumns();
    // Only the first sort key is shown; -1 clears the indicator.
    if (sort.empty())
        header_->setSortIndicator(-1, Qt::AscendingOrder);
    else
        header_->setSortIndicator(sort.front().column, sort.front().order);
}

void DataGrid::OnSectionClicked(int logicalIndex)
{
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        // Shift+click appends the column as an ascending key, or flips its order when it is
        // already a key, leaving the other keys in place.
        model_->AddOrFlipSortColumn(logicalIndex);
        return;
    }
    const auto& sort = model_->SortColumns();
    // A plain click makes the column the only key, ascending unless it already was the only key
    // and ascending: clicking A gives A ascending, again A descending, a third time A ascending;
    // with keys A and B, clicking A gives A ascending alone.
    const bool ascendingNow = sort.size() == 1 && sort.front().column == logicalIndex &&
                              sort.front().order == Qt::AscendingOrder;
    model_->sort(logicalIndex, ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::ShowHeaderMenu(const QPoint& position)
{
    // The position is in header coordinates; a point past the last section gives -1 and no menu.
    const int column = header_->logicalIndexAt(position);
    if (column >= 0)
        RunHeaderMenu(column, header_->mapToGlobal(position));
}

void DataGrid::ShowHeaderMenuOfCurrentColumn()
{
    const int column = CurrentColumn();
    if (column < 0)
        return;
    // Scrolling first brings the column into view, so BelowSection finds its section on screen.
    view_->scrollTo(view_->currentIndex());
    RunHeaderMenu(column, BelowSection(column));
}

void DataGrid::RunHeaderMenu(int column, const QPoint& globalPosition)
{
    // While set, the column actions act on this column and their texts describe it.
    menuColumn_ = column;
    UpdateColumnActions();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GridHeaderMenu"));
    menu.addActions(
        {ColumnAction(ColumnCommand::SortAscending), ColumnAction(ColumnCommand::SortDescending)});
    menu.addSeparator();
    menu.addActions({ColumnAction(ColumnCommand::Group), ColumnAction(ColumnCommand::Filter)});
    QAction* hide = menu.addAction(Text("Hide column"));
    QAction* fit = menu.addAction(Text("Best fit"));
    if (!headerMenuActions_.isEmpty()) {
        menu.addSeparator();
        menu.addActions(headerMenuActions_);
    }
    // The column actions run from their triggered signal before exec returns, while menuColumn_
    // still names this column; Hide and Best fit are handled below by comparing the chosen action.
    QAction* chosen = menu.exec(globalPosition);
    // After the menu closes the actions go back to acting on the current cell's column.
    menuColumn_ = -1;
    UpdateColumnActions();
    if (chosen == hide)
        SetColumnVisible(column, false);
    else if (chosen == fit)
        view_->resizeColumnToContents(column);
}

// ---- the column commands ----

void DataGrid::MakeColumnActions()
{
    // ColumnAction indexes columnActions_ by the enum's value, so these entries must stay in
    // ColumnCommand order.
    const std::pair<ColumnCommand, const char*> commands[] = {
        {ColumnCommand::SortAscending, "GridSortAscending"},
        {ColumnCommand::SortDescending, "GridSortDescending"},
        {ColumnCommand::Group, "GridGroup"},
        {ColumnCommand::Filter, "GridFilter"},
    };
    for (const auto& [command, name] : commands) {
        // Not a child of the grid: the window's translation leaves it alone, it translates
        // its own texts.
        auto action = std::make_unique<QAction>();
        action->setObjectName(QLatin1String(name));
        connect(action.get(), &QAction::triggered, this,
                [this, chosen = command] { RunColumnCommand(chosen); });
        columnActions_.push_back(std::move(action));
    }
    UpdateColumnActions();
}

QAction* DataGrid::ColumnAction(ColumnCommand command) const
{
    return columnActions_[std::size_t(command)].get();
}

void DataGrid::AddHeaderMenuActions(const QList<QAction*>& actions)
{
    headerMenuActions_ += actions;
}

int DataGrid::CurrentColumn() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.column() : -1;
}

bool DataGrid::IsGrouped(int column) const
{
    const std::vector<int>& groups = model_->GroupColumns();
    return std::find(groups.begin(), groups.end(), column) != groups.end();
}

int DataGrid::CommandColumn() const
{
    return menuColumn_ >= 0 ? menuColumn_ : CurrentColumn();
}

void DataGrid::UpdateColumnActions()
{
    const int column = CommandColumn();
    ColumnAction(ColumnCommand::SortAscending)->setText(Text("Sort ascending"));
    ColumnAction(ColumnCommand::SortDescending)->setText(Text("Sort descending"));
    // The Group action reads Ungroup when its column is already grouped.
    ColumnAction(ColumnCommand::Group)
        ->setText(IsGrouped(column) ? Text("Ungroup") : Text("Group by this column"));
    ColumnAction(ColumnCommand::Filter)->setText(Text("Filter..."));
    // Without a target column every column command is disabled.
    for (const auto& action : columnActions_)
        action->setEnabled(column >= 0);
}

void DataGrid::RunColumnCommand(ColumnCommand command)
{
    const int column = CommandColumn();
    // Guards against a column that is gone after the table changed.
    if (column < 0 || column >= model_->columnCount())
        return;
    switch (command) {
    case ColumnCommand::SortAscending:
        model_->sort(column, Qt::AscendingOrder);
        break;
    case ColumnCommand::SortDescending:
        model_->sort(column, Qt::DescendingOrder);
        break;
    case ColumnCommand::Group:
        if (IsGrouped(column))
            model_->RemoveGroupColumn(column);
        else
            model_->AddGroupColumn(column);
        break;
    case ColumnCommand::Filter:
        ShowFilterMenu(column, BelowSection(column));
        break;
    }
}

// Where a menu for the column opens: under its header section, inside the grid.
QPoint DataGrid::BelowSection(int column) const
{
    // A section scrolled partly off the left edge has a negative position; the menu then opens at
    // the header's left edge.
    const int left = std::max(0, header_->sectionViewportPosition(column));
    return header_->mapToGlobal(QPoint(left, header_->height()));
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress &&
        OpensTheContextMenu(*static_cast<QKeyEvent*>(event))) {
        ShowHeaderMenuOfCurrentColumn();
        return true;
    }
    // The desktop also sends the Menu key as a context menu request: the key opens it.
    if (watched == view_ && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
        return true;
    return QWidget::eventFilter(watched, event);
}

void DataGrid::ShowFilterMenu(int column, const QPoint& globalPosition)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GridFilterMenu"));
    QAction* all = menu.addAction(Text("(All)"));
    // Distinct values come sorted case-insensitively from all live rows, not only the rows the
    // other filters leave.
    const QStringList values = model_->DistinctValues(column);
    const std::optional<QString> current = model_->ColumnFilter(column);
    for (int i = 0; i < values.size() && i < kMaxFilterEntries; ++i) {
        // An empty value is listed as (Blanks) but carries the empty text as its data, so choosing
        // it filters to cells whose text is empty, null cells included.
        QAction* action = menu.addAction(values[i].isEmpty() ? Text("(Blanks)") : values[i]);
        action->setData(values[i]);
        action->setCheckable(true);
        // The entry equal to the column's current filter is checked.
        action->setChecked(current && *current == values[i]);
    }
    QAction* chosen = menu.exec(globalPosition);
    // Closing the menu without a choice leaves the filter as it was.
    if (!chosen)
        return;
    if (chosen == all)
        model_->ClearColumnFilter(column);
    else
        model_->SetColumnFilter(column, chosen->data().toString());
}

void DataGrid::UpdateTotals()
{
    // The row count is of data rows shown after filtering; each summed column adds a part, e.g.
    // "Rows: 12    Amount = 1530.5".
    QStringList parts{Text("Rows: %1").arg(model_->ShownRowCount())};
    for (int column : model_->SummedColumns())
        parts << QStringLiteral("%1 = %2").arg(model_->Caption(column),
                                               QString::number(model_->TotalSum(column), 'g', 15));
    totals_->setText(parts.join(QStringLiteral("    ")));
}

} // namespace vardomel
