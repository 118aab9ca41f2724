#pragma once

#include "platform/ui/datagridmodel.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;

namespace vardomel {

class IniFile;
class GridBandHeader;
class GridGroupPanel;

// The column header of the grid: a click sorts (Shift+click adds a sort key), the arrow at
// the right of a section opens the column's filter list, and a section dragged up into the
// group panel groups by its column.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);
    // The arrow's area inside a section rectangle.
    static QRect FilterButtonRect(const QRect& section);

Q_SIGNALS:
    void filterButtonClicked(int logicalIndex, const QPoint& globalPosition);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int pressedSection_ = -1;
};

// The banded grid of the search and payments windows over a Table: bands above the column
// headers, a group panel, multi-column sorting, grouping with group rows and sums, a
// filter drop-down per column, a total line, automatic column width, locate by key, and
// layouts kept in INI sections.
//
// By keys: Left and Right move the current cell across the columns, and the Menu key or
// Shift+F10 opens the header's menu on the current cell's column. The column commands of
// that menu are also offered to the window's own menus.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* kColumnMimeType = "application/x-vardomel-grid-column";

    // What the header's menu does to a column.
    enum class ColumnCommand
    {
        SortAscending,
        SortDescending,
        Group, // groups by the column, or ungroups it when it is grouped
        Filter // opens the column's filter list
    };

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    DataGridModel& Model() { return *model_; }
    const DataGridModel& Model() const { return *model_; }
    QTreeView& View() { return *view_; }
    GridHeader& Header() { return *header_; }

    // Drops every column and shows the table's fields as columns, all in band 0.
    void SetTable(const Table* table);

    // ---- bands ----
    void SetBands(const QStringList& captions);
    const QStringList& Bands() const { return bands_; }
    void SetColumnBand(int column, int band);
    int ColumnBand(int column) const;
    // The width a band is painted with while none of its columns is shown.
    void SetBandWidth(int band, int width);
    int BandWidth(int band) const;
    void SetBandsVisible(bool visible);

    // ---- columns ----
    void SetColumnVisible(int column, bool visible);
    bool ColumnVisible(int column) const;
    // Logical columns in their visual order.
    std::vector<int> ColumnsInViewOrder() const;
    void SetAutoWidth(bool on);
    bool AutoWidth() const { return autoWidth_; }
    // Sizes each column to its caption and the rows on screen.
    void BestFitColumns();
    void SetGroupPanelVisible(bool visible);

    // ---- the column commands ----
    // The command as an action of the grid: it acts on the column the header's menu was
    // opened on while that menu is open, and on the current cell's column otherwise
    // (disabled without one).
    QAction* ColumnAction(ColumnCommand command) const;
    // Actions of the window shown at the end of the header's menu (the column set).
    void AddHeaderMenuActions(const QList<QAction*>& actions);
    // The logical column of the current cell; -1 when there is none.
    int CurrentColumn() const;
    // Opens the header's menu on the current cell's column, under its header section.
    void ShowHeaderMenuOfCurrentColumn();
    // The captions of the column commands in the language shown and for the column they act
    // on (Group or Ungroup), and their state (disabled without a column); run before a menu
    // that holds them opens.
    void UpdateColumnActions();

    // ---- rows ----
    // The table slot of the current row; -1 on a group row or none.
    int CurrentSlot() const;
    // Makes the row with this key current; false when it is not shown.
    bool LocateKey(int keyColumn, qint32 key);
    void SetKeyColumn(int column) { keyColumn_ = column; }
    int KeyColumn() const { return keyColumn_; }

    // ---- layouts ----
    // The grid's own values in section, and one section per column named
    // section + "\" + field name. Columns are matched by field name when loading; values
    // for fields that do not exist are ignored. False when the file could not be written.
    bool SaveLayout(IniFile& file, const QString& section) const;
    void LoadLayout(const IniFile& file, const QString& section);

    // Paints the background of the group panel (the grid's background-draw event).
    using BackgroundPainter = std::function<void(QPainter& painter, const QRect& rect)>;
    void SetBackgroundPainter(BackgroundPainter painter);

Q_SIGNALS:
    // A column was moved, hidden or shown.
    void columnsChanged();
    void rowActivated();

private:
    friend class GridGroupPanel;
    void AfterModelReset();
    void ShowSortIndicator();
    void OnSectionClicked(int logicalIndex);
    void ShowHeaderMenu(const QPoint& position);
    void RunHeaderMenu(int column, const QPoint& globalPosition);
    void MakeColumnActions();
    void RunColumnCommand(ColumnCommand command);
    bool IsGrouped(int column) const;
    // The column a column command acts on.
    int CommandColumn() const;
    QPoint BelowSection(int column) const;
    void RememberCurrentCell();
    void RestoreCurrentCell();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ShowFilterMenu(int column, const QPoint& globalPosition);
    void UpdateTotals();

    DataGridModel* model_ = nullptr;
    QTreeView* view_ = nullptr;
    GridHeader* header_ = nullptr;
    GridBandHeader* bandHeader_ = nullptr;
    GridGroupPanel* groupPanel_ = nullptr;
    QLabel* totals_ = nullptr;
    QStringList bands_;
    std::vector<int> columnBands_;
    std::vector<int> bandWidths_;
    BackgroundPainter backgroundPainter_;
    bool autoWidth_ = false;
    int keyColumn_ = -1;
    std::vector<std::unique_ptr<QAction>> columnActions_; // by ColumnCommand
    QList<QAction*> headerMenuActions_;
    int menuColumn_ = -1; // the column of the open header menu
    int currentSlotBeforeReset_ = -1;
    int currentColumnBeforeReset_ = -1;
};

// Tiles the picture over the rectangle, starting at its top left corner.
void TileGraphic(QPainter& painter, const QRect& rect, const QPixmap& picture);

} // namespace vardomel
