/*
 * A two-column key and value grid editor: ValueListEditor owns a ValueListGrid (a QTableWidget)
 * and gives it a ValueListDelegate, and both call back into the editor. Each row keeps its row
 * data in item roles of the key cell and its editing properties (edit style, read-only, pick list)
 * in item roles of the value cell, and the delegate reads those roles to choose, fill and paint
 * each cell's editor. A vetoing selection model asks AllowsCell before any cell becomes current,
 * so fixed key cells and cells a handler refuses are skipped. User edits are queued by the
 * delegate when it writes them and are emitted as Validate only after the grid has closed the
 * editor; button presses are emitted as EditButtonClicked.
 */
#include "platform/ui/valuelisteditor.h"

#include "platform/ui/choicebox.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/vetoingselectionmodel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vardomel {

namespace {

// Item roles of the value cell that carry the row's editing properties.
constexpr int EditStyleRole = Qt::UserRole + 1;
constexpr int PickListRole = Qt::UserRole + 2;
constexpr int PickListOnlyRole = Qt::UserRole + 3;
constexpr int ReadOnlyRole = Qt::UserRole + 4;
// Item role of the key cell that carries the row's data.
constexpr int RowDataRole = Qt::UserRole + 5;

// Reads the style from the value cell of the index's row, whatever column the index is in; a cell
// without the role reads as 0 through toInt().
ValueEditStyle EditStyleOf(const QModelIndex& index)
{
    return static_cast<ValueEditStyle>(
        index.siblingAtColumn(ValueListEditor::ValueColumn).data(EditStyleRole).toInt());
}

// The keys that press the "..." button of the current cell: Ctrl+Return, and F4 and
// Alt+Down as they open any drop-down.
bool PressesEditButton(const QKeyEvent& key)
{
    // The keypad bit is masked off so that Ctrl+Enter on the numeric keypad counts like
    // Ctrl+Return.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return (enter && modifiers == Qt::ControlModifier) ||
           (key.key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

// Shared by the open editor's button tooltip and by the cell tooltip that CellHint supplies.
QString EditButtonHint()
{
    return TranslatedText(QStringLiteral("F4, Alt+Down or Ctrl+Enter presses the \"...\" button"));
}

// Presses the button of an open cell editor on the keys that press it in the grid.
class EditButtonKeys : public QObject
{
public:
    // Parented to the edit, so it is destroyed with the editor; the filter watches only that edit.
    EditButtonKeys(QLineEdit& edit, QAction& button) : QObject(&edit), button_(button)
    {
        edit.installEventFilter(this);
    }

protected:
    // Returning true swallows the key, so the line edit never acts on a key that has already
    // pressed the button.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            PressesEditButton(*static_cast<QKeyEvent*>(event))) {
            button_.trigger();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAction& button_;
};

// A square as tall as the cell at its right edge: a cell spanning x 0 to 99 with height 20 gives
// right() 99, so the square starts at 99 - 20 + 1 = 80 and covers 80 to 99.
QRect ButtonRectIn(const QRect& cell)
{
    const int side = cell.height();
    return QRect(cell.right() - side + 1, cell.top(), side, side);
}

} // namespace

// Draws the ellipsis buttons and the fixed key column, and makes the editor of each row:
// a line edit, a line edit with a button, or a drop-down list.
class ValueListDelegate : public QStyledItemDelegate
{
public:
    ValueListDelegate(ValueListEditor& owner, QObject* parent)
        : QStyledItemDelegate(parent), owner_(owner)
    {
    }

    // Key cells, Simple rows and any other style get a frameless line edit, so the editor sits
    // flush in the cell.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (index.column() == ValueListEditor::ValueColumn) {
            switch (EditStyleOf(index)) {
            case ValueEditStyle::PickList:
                return CreatePickList(parent, index);
            case ValueEditStyle::Ellipsis:
                return CreateEllipsisEdit(parent, index);
            case ValueEditStyle::Simple:
                break;
            }
        }
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }

    // findText gives -1 for a value that is not in the list, which leaves the combo with no
    // current entry; an editable combo then shows the text anyway.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int found = combo->findText(text);
            combo->setCurrentIndex(found);
            if (combo->isEditable())
                combo->setEditText(text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(text);
        }
    }

    // Unchanged text is not written, so no Validate is queued for it. With UniqueKeys, a key that
    // another row already holds (ignoring case) is dropped and the cell keeps its old key. Each
    // accepted write is queued for ReportUserEdits.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        const QString text = EditorText(editor);
        if (text == index.data(Qt::EditRole).toString())
            return;
        if (index.column() == ValueListEditor::KeyColumn && owner_.UniqueKeys() &&
            !owner_.IsKeyFree(text, index.row()))
            return;
        model->setData(index, text, Qt::EditRole);
        owner_.NoteUserEdit(index.row(), index.column());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (HasButton(index))
            PaintButton(painter, option);
    }

    // Only a release on the cell that is already current presses the painted button, so a first
    // click on another cell just makes that cell current; the mouse position and option.rect are
    // both in viewport coordinates.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && HasButton(index) &&
            IsCurrent(option, index)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (ButtonRectIn(option.rect).contains(mouse->position().toPoint())) {
                owner_.ReportEditButton(index.row());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

protected:
    // Key cells the user may not edit are filled with the palette's button brush, which sets the
    // fixed column apart.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == ValueListEditor::KeyColumn && !owner_.KeysEditable())
            option->backgroundBrush = option->palette.button();
    }

private:
    static bool HasButton(const QModelIndex& index)
    {
        return index.column() == ValueListEditor::ValueColumn &&
               EditStyleOf(index) == ValueEditStyle::Ellipsis;
    }

    static bool IsCurrent(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        // option.widget is the view that draws the cell; without one, no cell counts as current.
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        return view && view->currentIndex() == index;
    }

    static QString EditorText(QWidget* editor)
    {
        // Any other kind of editor yields an empty string.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            return combo->currentText();
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            return edit->text();
        return {};
    }

    static void PaintButton(QPainter* painter, const QStyleOptionViewItem& option)
    {
        // The button is only drawn by the style, not created as a widget; editorEvent tests clicks
        // against the same rectangle.
        QStyleOptionButton button;
        button.rect = ButtonRectIn(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }

    // A cell with a "..." button tells which keys press it.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // CellHint is empty for rows without a button, and then the delegate's usual tooltip is
        // shown.
        const QString hint = index.column() == ValueListEditor::ValueColumn
                                 ? owner_.CellHint(index.row())
                                 : QString();
        if (event->type() == QEvent::ToolTip && !hint.isEmpty()) {
            QToolTip::showText(event->globalPos(), hint, view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    // Picking a value ends the edit at once, as a drop-down list of values does.
    QWidget* CreatePickList(QWidget* parent, const QModelIndex& index) const
    {
        // A list limited to its values is not editable, and NoInsert keeps typed text out of the
        // list. The const_cast is needed because createEditor is const while the signals that are
        // emitted are not.
        auto* combo = new QComboBox(parent);
        combo->setEditable(!index.data(PickListOnlyRole).toBool());
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(index.data(PickListRole).toStringList());
        ChooseInOpenListOnly(*combo);
        auto* self = const_cast<ValueListDelegate*>(this);
        QObject::connect(combo, &QComboBox::activated, combo, [self, combo] {
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
        return combo;
    }

    // The button first ends the edit (what was typed is validated) and then reports itself.
    QWidget* CreateEllipsisEdit(QWidget* parent, const QModelIndex& index) const
    {
        // Committing first queues the typed text; closing makes the grid's closeEditor run
        // ReportUserEdits, so Validate reaches handlers before EditButtonClicked. The persistent
        // index follows its row if a Validate handler inserts rows, and becomes invalid if the row
        // is removed, which cancels the report.
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        auto* button = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("ellipsis"));
        button->setText(QStringLiteral("..."));
        button->setToolTip(EditButtonHint());
        new EditButtonKeys(*edit, *button); // owned by the edit
        auto* self = const_cast<ValueListDelegate*>(this);
        const QPersistentModelIndex row(index);
        QObject::connect(button, &QAction::triggered, edit, [self, edit, row] {
            Q_EMIT self->commitData(edit);
            Q_EMIT self->closeEditor(edit);
            if (row.isValid())
                self->owner_.ReportEditButton(row.row());
        });
        return edit;
    }

    ValueListEditor& owner_;
};

// The grid reports finished user edits after the editor has closed, so that a handler
// may refill the grid, and keeps keyboard users out of the fixed key column.
class ValueListGrid : public QTableWidget
{
public:
    // Starts with no rows and two columns.
    ValueListGrid(ValueListEditor& owner, QWidget* parent)
        : QTableWidget(0, 2, parent), owner_(owner)
    {
    }

protected:
    // Tab in an open cell editor ends the edit and moves on as Tab on the cell does.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Tab hints are turned into NoHint so that the base class does not move on by itself.
        // Edits are reported once the editor is gone, so a handler may refill the grid, and the
        // move then follows the editor's own rules over the grid's rows as they stand afterwards.
        const bool tabbed = hint == QAbstractItemDelegate::EditNextItem ||
                            hint == QAbstractItemDelegate::EditPreviousItem;
        QTableWidget::closeEditor(editor, tabbed ? QAbstractItemDelegate::NoHint : hint);
        owner_.ReportUserEdits();
        if (tabbed)
            focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
    }

    // Tab and Shift+Tab visit the cells the user may make current, in reading order, and
    // leave the grid after the last and before the first of them.
    bool focusNextPrevChild(bool next) override
    {
        // When no allowed cell is left in that direction, the QWidget version moves focus out of
        // the grid instead of letting the table wrap around.
        if (owner_.MoveToNeighbourCell(next))
            return true;
        return QWidget::focusNextPrevChild(next);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QTableWidget::focusInEvent(event);
        // Entering with no current cell lands on the first allowed cell, or on the last one when
        // focus comes backwards by Shift+Tab.
        if (!currentIndex().isValid())
            owner_.MoveToNeighbourCell(event->reason() != Qt::BacktabFocusReason);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // The button keys on an ellipsis value cell report the button without opening an editor;
        // Ctrl+Tab and Ctrl+PageUp/PageDown are kept from the table's own navigation.
        const QModelIndex current = currentIndex();
        if (PressesEditButton(*event) && current.isValid() &&
            current.column() == ValueListEditor::ValueColumn &&
            EditStyleOf(current) == ValueEditStyle::Ellipsis) {
            owner_.ReportEditButton(current.row());
            return;
        }
        if (IsTabWithControl(*event)) {
            // Ctrl+Tab always leaves the grid (a tab widget around it switches its page).
            QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab &&
                                        !(event->modifiers() & Qt::ShiftModifier));
            return;
        }
        if (IsPageKeyWithControl(*event)) {
            event->ignore(); // for a tab widget around the grid
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

private:
    static bool IsTabWithControl(const QKeyEvent& event)
    {
        return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
               (event.modifiers() & Qt::ControlModifier);
    }

    static bool IsPageKeyWithControl(const QKeyEvent& event)
    {
        return (event.key() == Qt::Key_PageUp || event.key() == Qt::Key_PageDown) &&
               (event.modifiers() & Qt::ControlModifier);
    }

    ValueListEditor& owner_;
};

ValueListEditor::ValueListEditor(QWidget* parent) : QWidget(parent)
{
    grid_ = new ValueListGrid(*this, this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The delegate is parented to the grid, so deleting the grid deletes the delegate too.
    grid_->setItemDelegate(new ValueListDelegate(*this, grid_));

    // setSelectionModel does not delete the model it replaces, so the original is deleted here by
    // hand. An invalid index is always allowed, so that the current cell can still be cleared.
    QItemSelectionModel* original = grid_->selectionModel();
    auto* vetoing = new VetoingSelectionModel(grid_->model(), grid_, [this](const QModelIndex& i) {
        return !i.isValid() || AllowsCell(i.row(), i.column());
    });
    grid_->setSelectionModel(vetoing);
    delete original;
    // CurrentRowChanged fires only when the row changes; moving between the key and the value of
    // one row stays silent.
    connect(vetoing, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
        const int row = now.isValid() ? now.row() : -1;
        if (row != lastCurrentRow_) {
            lastCurrentRow_ = row;
            Q_EMIT CurrentRowChanged(row);
        }
    });

    // Only the top-left cell of a change is looked at; a change that starts in the key column
    // widens that column to fit the keys.
    connect(grid_->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft) {
                if (topLeft.column() == KeyColumn)
                    WidenKeyColumnToKeys();
            });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    // Focus given to the editor goes on to the grid.
    setFocusProxy(grid_);
}

ValueListEditor::~ValueListEditor()
{
    // The grid's delegate and selection model call back into this object: let them go
    // while its members still exist.
    delete grid_;
}

// ---- look and options ----

void ValueListEditor::SetMinimumValueWidth(int width)
{
    // updateGeometry makes layouts ask for minimumSizeHint again.
    minimumValueWidth_ = width;
    updateGeometry();
}

QSize ValueListEditor::minimumSizeHint() const
{
    QSize hint = QWidget::minimumSizeHint();
    // For example a key column of 80, a minimum value width of 120 and a frame width of 1 give a
    // minimum width of 202, unless the widget's own hint is wider.
    if (minimumValueWidth_ > 0)
        hint.setWidth(std::max(hint.width(), grid_->columnWidth(KeyColumn) + minimumValueWidth_ +
                                                 2 * grid_->frameWidth()));
    return hint;
}

void ValueListEditor::SetKeyCaption(const QString& caption)
{
    grid_->horizontalHeaderItem(KeyColumn)->setText(caption);
}

QString ValueListEditor::KeyCaption() const
{
    return grid_->horizontalHeaderItem(KeyColumn)->text();
}

void ValueListEditor::SetValueCaption(const QString& caption)
{
    grid_->horizontalHeaderItem(ValueColumn)->setText(caption);
}

QString ValueListEditor::ValueCaption() const
{
    return grid_->horizontalHeaderItem(ValueColumn)->text();
}

void ValueListEditor::SetTitleRowVisible(bool visible)
{
    grid_->horizontalHeader()->setVisible(visible);
}

bool ValueListEditor::IsTitleRowVisible() const
{
    // isHidden rather than isVisible, so the answer is right even while the editor itself is not
    // shown.
    return !grid_->horizontalHeader()->isHidden();
}

void ValueListEditor::SetKeysEditable(bool editable)
{
    // Every key cell's flags are applied again, and the viewport is repainted because the key
    // column's background depends on keysEditable_.
    keysEditable_ = editable;
    for (int row = 0; row < RowCount(); ++row)
        ApplyKeyFlags(row);
    grid_->viewport()->update();
}

// ---- rows ----

int ValueListEditor::RowCount() const
{
    return grid_->rowCount();
}

void ValueListEditor::Clear()
{
    // Queued edits are dropped because their row numbers would no longer match any row.
    pendingEdits_.clear();
    grid_->setRowCount(0);
}

void ValueListEditor::SetLines(const QList<ValueListLine>& lines)
{
    // With unique keys, a later line whose key repeats an earlier one (ignoring case) is left out,
    // because InsertRow refuses it.
    Clear();
    for (const ValueListLine& line : lines)
        AppendRow(line.Key, line.Value, line.Data);
}

QList<ValueListLine> ValueListEditor::Lines() const
{
    QList<ValueListLine> lines;
    for (int row = 0; row < RowCount(); ++row)
        lines.append({Key(row), Value(row), RowData(row)});
    return lines;
}

void ValueListEditor::WidenKeyColumnToKeys()
{
    // The text's margins in a cell, the grid line and a little air.
    constexpr int kCellPadding = 12;
    // The column only ever grows: a widest key of 68 wants 80, which widens a column of 70 to 80
    // but leaves a column of 100 as it is.
    int widest = 0;
    for (int row = 0; row < RowCount(); ++row)
        if (const QTableWidgetItem* key = grid_->item(row, KeyColumn))
            widest = std::max(widest, grid_->fontMetrics().horizontalAdvance(key->text()));
    const int wanted = widest + kCellPadding;
    if (wanted > grid_->columnWidth(KeyColumn)) {
        grid_->setColumnWidth(KeyColumn, wanted);
        updateGeometry(); // the minimum size follows the key column
    }
}

int ValueListEditor::AppendRow(const QString& key, const QString& value, const QVariant& data)
{
    return InsertRow(RowCount(), key, value, data);
}

int ValueListEditor::InsertRow(int row, const QString& key, const QString& value,
                               const QVariant& data)
{
    // Uniqueness is checked before anything is inserted; a refused row returns -1 and leaves the
    // grid unchanged.
    if (uniqueKeys_ && !IsKeyFree(key, -1))
        return -1;
    // An out-of-range row is clamped: 10 in a grid of 3 rows appends at 3, and -2 inserts at 0.
    row = std::clamp(row, 0, RowCount());
    grid_->insertRow(row);
    auto* keyItem = new QTableWidgetItem(key);
    keyItem->setData(RowDataRole, data);
    grid_->setItem(row, KeyColumn, keyItem);
    auto* valueItem = new QTableWidgetItem(value);
    // Only the style is stored, so a new row reads as not read-only with an empty pick list.
    valueItem->setData(EditStyleRole, static_cast<int>(ValueEditStyle::Simple));
    grid_->setItem(row, ValueColumn, valueItem);
    ApplyKeyFlags(row);
    ApplyValueFlags(row);
    return row;
}

bool ValueListEditor::DeleteRow(int row)
{
    // Rows out of range are refused without touching the grid.
    if (!IsRow(row))
        return false;
    grid_->removeRow(row);
    return true;
}

QString ValueListEditor::Key(int row) const
{
    // An out-of-range row reads as an empty key, as Value and RowData read as empty.
    return IsRow(row) ? grid_->item(row, KeyColumn)->text() : QString();
}

bool ValueListEditor::SetKey(int row, const QString& key)
{
    // The row itself is excluded from the uniqueness check, so a key may be set again with
    // different case.
    if (!IsRow(row) || (uniqueKeys_ && !IsKeyFree(key, row)))
        return false;
    grid_->item(row, KeyColumn)->setText(key);
    return true;
}

QString ValueListEditor::Value(int row) const
{
    return IsRow(row) ? grid_->item(row, ValueColumn)->text() : QString();
}

void ValueListEditor::SetValue(int row, const QString& value)
{
    if (IsRow(row))
        grid_->item(row, ValueColumn)->setText(value);
}

QVariant ValueListEditor::RowData(int row) const
{
    return IsRow(row) ? grid_->item(row, KeyColumn)->data(RowDataRole) : QVariant();
}

void ValueListEditor::SetRowData(int row, const QVariant& data)
{
    if (IsRow(row))
        grid_->item(row, KeyColumn)->setData(RowDataRole, data);
}

int ValueListEditor::FindRow(const QString& key) const
{
    for (int row = 0; row < RowCount(); ++row) {
        // Keys are matched ignoring case, and the first matching row wins.
        if (Key(row).compare(key, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QString ValueListEditor::ValueOf(const QString& key) const
{
    // A missing key gives row -1, which Value reads as an empty string, so a missing key and an
    // empty value read the same.
    return Value(FindRow(key));
}

bool ValueListEditor::SetValueOf(const QString& key, const QString& value)
{
    // SetValue ignores row -1, so only the result tells whether a row was found.
    const int row = FindRow(key);
    SetValue(row, value);
    return row >= 0;
}

// ---- per-row editing ----

ValueListItemProps ValueListEditor::ItemProps(int row) const
{
    // An out-of-range row gives the props' default values.
    if (!IsRow(row))
        return {};
    const QTableWidgetItem* item = grid_->item(row, ValueColumn);
    ValueListItemProps props;
    props.EditStyle = static_cast<ValueEditStyle>(item->data(EditStyleRole).toInt());
    props.ReadOnly = item->data(ReadOnlyRole).toBool();
    props.PickList = item->data(PickListRole).toStringList();
    props.PickListOnly = item->data(PickListOnlyRole).toBool();
    return props;
}

void ValueListEditor::SetItemProps(int row, const ValueListItemProps& props)
{
    if (!IsRow(row))
        return;
    QTableWidgetItem* item = grid_->item(row, ValueColumn);
    item->setData(EditStyleRole, static_cast<int>(props.EditStyle));
    item->setData(ReadOnlyRole, props.ReadOnly);
    item->setData(PickListRole, props.PickList);
    item->setData(PickListOnlyRole, props.PickListOnly);
    // Flags are applied after the roles are stored, so the cell's editable flag follows the new
    // ReadOnly value.
    ApplyValueFlags(row);
}

QString ValueListEditor::CellHint(int row) const
{
    return IsRow(row) && ItemProps(row).EditStyle == ValueEditStyle::Ellipsis ? EditButtonHint()
                                                                              : QString();
}

void ValueListEditor::SetRowReadOnly(int row, bool readOnly)
{
    // Read, change, write: the other properties are kept, and SetItemProps ignores a row that is
    // out of range.
    ValueListItemProps props = ItemProps(row);
    props.ReadOnly = readOnly;
    SetItemProps(row, props);
}

bool ValueListEditor::IsRowReadOnly(int row) const
{
    return ItemProps(row).ReadOnly;
}

void ValueListEditor::SetEditStyle(int row, ValueEditStyle style)
{
    ValueListItemProps props = ItemProps(row);
    props.EditStyle = style;
    SetItemProps(row, props);
}

void ValueListEditor::SetPickList(int row, const QStringList& values, bool onlyFromList)
{
    ValueListItemProps props = ItemProps(row);
    // Setting a pick list also switches the row to the PickList style.
    props.EditStyle = ValueEditStyle::PickList;
    props.PickList = values;
    props.PickListOnly = onlyFromList;
    SetItemProps(row, props);
}

QRect ValueListEditor::EditButtonRect(int row) const
{
    if (!IsRow(row) || ItemProps(row).EditStyle != ValueEditStyle::Ellipsis)
        return {};
    // The rectangle is in the viewport's coordinates, as visualItemRect gives it, and is empty for
    // rows without a button.
    return ButtonRectIn(grid_->visualItemRect(grid_->item(row, ValueColumn)));
}

// ---- current cell ----

int ValueListEditor::CurrentRow() const
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int ValueListEditor::CurrentColumn() const
{
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.column() : -1;
}

bool ValueListEditor::SetCurrentRow(int row)
{
    return SetCurrentCell(row, ValueColumn);
}

bool ValueListEditor::SetCurrentCell(int row, int column)
{
    if (!IsRow(row) || (column != KeyColumn && column != ValueColumn))
        return false;
    // The vetoing selection model may refuse the cell, so success is checked by reading the
    // current cell back.
    grid_->setCurrentCell(row, column);
    return CurrentRow() == row && CurrentColumn() == column;
}

// ---- internals ----

bool ValueListEditor::MoveToNeighbourCell(bool next)
{
    // Cells are numbered row * 2 + column in reading order. With 3 rows and the current cell at
    // row 1, column 1 (cell 3), next tries cell 4 (row 2, column 0) and then cell 5. With no
    // current cell, the search starts just outside the grid, at -1 or at the number of cells.
    const int cells = RowCount() * 2;
    const int step = next ? 1 : -1;
    int cell =
        grid_->currentIndex().isValid() ? CurrentRow() * 2 + CurrentColumn() : (next ? -1 : cells);
    for (cell += step; cell >= 0 && cell < cells; cell += step) {
        const int row = cell / 2;
        const int column = cell % 2;
        // The fixed key column is passed over without asking the window.
        if (column == KeyColumn && !keysEditable_)
            continue;
        if (SetCurrentCell(row, column))
            return true;
    }
    return false;
}

bool ValueListEditor::AllowsCell(int row, int column) const
{
    // Fixed key cells are refused before the handler is asked, so the handler never sees them.
    if (column == KeyColumn && !keysEditable_)
        return false;
    return !selectCellHandler_ || selectCellHandler_(row, column);
}

bool ValueListEditor::IsKeyFree(const QString& key, int exceptRow) const
{
    // An empty key never collides, so any number of rows may have empty keys; an exceptRow of -1
    // checks every row.
    if (key.isEmpty())
        return true;
    for (int row = 0; row < RowCount(); ++row) {
        if (row != exceptRow && Key(row).compare(key, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

void ValueListEditor::ApplyKeyFlags(int row)
{
    QTableWidgetItem* item = grid_->item(row, KeyColumn);
    // Fixed key cells stay enabled but are neither selectable nor editable.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (keysEditable_)
        flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
    item->setFlags(flags);
}

void ValueListEditor::ApplyValueFlags(int row)
{
    QTableWidgetItem* item = grid_->item(row, ValueColumn);
    // Value cells are always selectable; the ReadOnly role only takes away the editable flag.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!item->data(ReadOnlyRole).toBool())
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
}

void ValueListEditor::NoteUserEdit(int row, int column)
{
    // The same cell may be queued more than once, and each entry gives one Validate.
    pendingEdits_.append({row, column});
}

void ValueListEditor::ReportUserEdits()
{
    // The queue is emptied before anything is emitted, so a handler that edits or refills the grid
    // starts a fresh queue. The text is read at report time, and rows that no longer exist are
    // skipped.
    const QList<PendingEdit> edits = std::exchange(pendingEdits_, {});
    for (const PendingEdit& edit : edits) {
        if (!IsRow(edit.Row))
            continue;
        const QString text = grid_->item(edit.Row, edit.Column)->text();
        Q_EMIT Validate(edit.Row, edit.Column, text);
    }
}

void ValueListEditor::ReportEditButton(int row)
{
    // Rows out of range, for example one removed by a Validate handler, are not reported.
    if (IsRow(row))
        Q_EMIT EditButtonClicked(row);
}

} // namespace vardomel
