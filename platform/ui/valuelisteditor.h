#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QTableWidget;

namespace vardomel {

// How the value cell of one row is edited.
enum class ValueEditStyle
{
    Simple,   // typed text
    Ellipsis, // typed text (unless read-only) and a button that raises EditButtonClicked
    PickList  // a drop-down list of values
};

// The editing properties of one row; they move with the row when rows are inserted or
// deleted above it.
struct ValueListItemProps
{
    ValueEditStyle EditStyle = ValueEditStyle::Simple;
    bool ReadOnly = false;     // the user cannot change the value (the button still works)
    QStringList PickList;      // values offered by a PickList row
    bool PickListOnly = false; // the user can only choose one of the PickList values

    friend bool operator==(const ValueListItemProps&, const ValueListItemProps&) = default;
};

// One row: key, value and what the row stands for (a record's kind and id, a number...).
struct ValueListLine
{
    QString Key;
    QString Value;
    QVariant Data;
};

// A two-column grid of key = value rows. Values set in code never raise Validate; a value
// the user typed or picked raises Validate when the editor is left. Rows are counted from
// 0 (a title row is not a row). Key lookups ignore case. Reading a row that does not
// exist gives an empty key, value and data. The key column grows to show every key whole (in
// any language); a window may set it wider. Tab and Shift+Tab visit the cells the user may
// make current and then leave the grid; Ctrl+Tab leaves it at once.
class ValueListEditor : public QWidget
{
    Q_OBJECT
public:
    static constexpr int KeyColumn = 0;
    static constexpr int ValueColumn = 1;

    // Asked before a cell becomes the current one, by the user or by code; false refuses.
    using SelectCellHandler = std::function<bool(int row, int column)>;

    explicit ValueListEditor(QWidget* parent = nullptr);
    ~ValueListEditor() override;

    // ---- look and options ----
    void SetKeyCaption(const QString& caption);
    QString KeyCaption() const;
    void SetValueCaption(const QString& caption);
    QString ValueCaption() const;
    void SetTitleRowVisible(bool visible);
    bool IsTitleRowVisible() const;
    // Keys are fixed (shown like a header, never current) unless made editable.
    void SetKeysEditable(bool editable);
    bool KeysEditable() const { return keysEditable_; }
    // With unique keys, a row whose non-empty key is already used (case ignored) is not
    // added, and a user's edit of a key into a used one is refused.
    void SetUniqueKeys(bool unique) { uniqueKeys_ = unique; }
    bool UniqueKeys() const { return uniqueKeys_; }
    // The value column keeps at least this width beside the key column, however wide the keys
    // make that: the editor asks its layout for the room (0, the default: no such claim).
    void SetMinimumValueWidth(int width);
    int MinimumValueWidth() const { return minimumValueWidth_; }
    QSize minimumSizeHint() const override;

    // ---- rows ----
    int RowCount() const;
    void Clear();
    // Replaces every row; each row starts with default item properties.
    void SetLines(const QList<ValueListLine>& lines);
    QList<ValueListLine> Lines() const;
    // Return the new row's index, or -1 when unique keys refuse the key.
    int AppendRow(const QString& key, const QString& value, const QVariant& data = {});
    int InsertRow(int row, const QString& key, const QString& value, const QVariant& data = {});
    bool DeleteRow(int row);

    QString Key(int row) const;
    bool SetKey(int row, const QString& key);
    QString Value(int row) const;
    void SetValue(int row, const QString& value);
    QVariant RowData(int row) const;
    void SetRowData(int row, const QVariant& data);

    // The first row with that key, -1 when none.
    int FindRow(const QString& key) const;
    QString ValueOf(const QString& key) const;
    bool SetValueOf(const QString& key, const QString& value);

    // ---- per-row editing ----
    ValueListItemProps ItemProps(int row) const;
    void SetItemProps(int row, const ValueListItemProps& props);
    void SetRowReadOnly(int row, bool readOnly);
    bool IsRowReadOnly(int row) const;
    void SetEditStyle(int row, ValueEditStyle style);
    void SetPickList(int row, const QStringList& values, bool onlyFromList = false);
    // Where the ellipsis button of the row is drawn, in the grid's viewport; empty when the
    // row has none.
    QRect EditButtonRect(int row) const;
    // The hint the row's value cell shows: for a "..." button, the keys that press it.
    QString CellHint(int row) const;

    // ---- current cell ----
    int CurrentRow() const;
    int CurrentColumn() const;
    // Make the row's value cell (or the given cell) current; false when the handler or the
    // fixed key column refuses it, or the cell does not exist.
    bool SetCurrentRow(int row);
    bool SetCurrentCell(int row, int column);
    void SetSelectCellHandler(SelectCellHandler handler)
    {
        selectCellHandler_ = std::move(handler);
    }

    // The grid inside (objectName "grid"), for layout, focus and tests.
    QTableWidget* Grid() const { return grid_; }

Q_SIGNALS:
    // The user changed the cell's text and left the editor.
    void Validate(int row, int column, const QString& text);
    // The ellipsis button of the row was pressed (or Ctrl+Enter, F4 or Alt+Down on its
    // current cell).
    void EditButtonClicked(int row);
    // The current cell moved to another row (-1: none).
    void CurrentRowChanged(int row);

private:
    friend class ValueListGrid;
    friend class ValueListDelegate;

    bool IsRow(int row) const { return row >= 0 && row < RowCount(); }
    bool AllowsCell(int row, int column) const;
    // Makes the next (or previous) cell that may be current the current one, in reading
    // order; false when there is none before the grid's end.
    bool MoveToNeighbourCell(bool next);
    bool IsKeyFree(const QString& key, int exceptRow) const;
    void ApplyKeyFlags(int row);
    void ApplyValueFlags(int row);
    void NoteUserEdit(int row, int column);
    void ReportUserEdits();
    void ReportEditButton(int row);
    // Widens the key column to show every key whole; it is never made narrower.
    void WidenKeyColumnToKeys();

    struct PendingEdit
    {
        int Row;
        int Column;
    };

    QTableWidget* grid_ = nullptr;
    bool keysEditable_ = false;
    bool uniqueKeys_ = false;
    SelectCellHandler selectCellHandler_;
    QList<PendingEdit> pendingEdits_;
    int lastCurrentRow_ = -1;
    int minimumValueWidth_ = 0;
};

} // namespace vardomel
