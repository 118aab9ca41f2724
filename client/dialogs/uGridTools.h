#pragma once

#include "client/dialogs/uGridLayouts.h"

#include <QByteArray>
#include <QObject>
#include <QStyle>

class QAction;
class QComboBox;
class QFrame;
class QMenu;
class QMenuBar;
class QPainter;
class QRect;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TAboutBox;
class TLvwSubs;
class TfrmArchParameters;

namespace vardomel {
class DataGrid;
}

// The tools the grid windows (search and payments) share around their grid: the tool bar
// with the layout box, named layouts in the settings file, the column chooser, show and hide
// of the tool bar, automatic column width, reports and data saves through Tdlgsave, and the
// painted background with its grouping hint. Each window builds the menus and buttons it
// offers from the makers here; the commands behind them are the same in both windows.
class TGridTools : public QObject
{
    Q_OBJECT
public:
    // The chooser's column with the "Visible" check.
    static constexpr int kChooserVisibleColumn = 1;

    // Builds the tool bar (with the layout box selecting the remembered layout) and the
    // hidden chooser panel as children of the window, and paints the grid's background.
    TGridTools(QWidget& window, vardomel::DataGrid& grid, TfrmArchParameters& cache,
               const TAboutBox& about, const TLvwSubs& lvwSubs, GridWindowSettings settings);
    ~TGridTools() override;

    QToolBar* ToolBar() const { return barButtons; }
    QFrame* ChooserPanel() const { return pnlFields; }
    QAction* ChooserButton() const { return btnShowFields; }
    const GridWindowSettings& Settings() const { return layouts_.Settings(); }

    // ---- makers of the windows' commands ----
    QAction* MakeAction(const char* name, const char* caption);
    // A button's command with its hint and picture (the theme's, else the standard one).
    QAction* MakeButtonAction(const char* name, const char* hint, const char* themeIcon,
                              QStyle::StandardPixmap fallback);
    // The same added to the tool bar.
    QAction* AddToolButton(const char* name, const char* hint, const char* themeIcon,
                           QStyle::StandardPixmap fallback);
    // A command that flips automatic column width.
    QAction* MakeAutoWidthAction(const char* name);
    // Save, Delete and Refresh layout.
    void AddLayoutButtons();
    // The column chooser's button and automatic column width.
    void AddViewButtons();
    // The four reports and the data save.
    void AddReportButtons();
    // The "Settings" menu: Save, Delete and Refresh layout, the column chooser's and the tool
    // bar's items, and the grid's column commands (sort, group, filter) for the current
    // cell's column, where the keys reach them; the column chooser's item also goes into the
    // grid's header menu.
    QMenu* AddSettingsMenu(QMenuBar& bar);
    // The "Dataset" menu: its save item, and the load item returned for the window to bind.
    QAction* AddDatasetMenu(QMenuBar& bar, const char* loadItemName);
    void AddReportsMenu(QMenuBar& bar);
    // The action's trigger asks for the report or data save its name stands for.
    void BindReport(QAction* action);

    // ---- commands ----
    void btnSaveLAyasClick();
    void btnDelLayoutClick();
    void btnRefreshClick();
    // Loads the layout selected in the box into the grid once its columns are built.
    void ApplySelectedLayout();
    void btnShowFieldsClick();
    void mniShowToolbarClick();
    void btnAutosizeClick();
    // One chooser entry per grid column in column order; run after the columns change.
    void RefillColumnChooser();
    void TLCustomizeIsVisibleToggleClick(QTreeWidgetItem* item);
    void btnSaveasHTMClick(QObject* sender);
    void dxDBGrid1BackgroundDrawEvent(QPainter& painter, const QRect& rect);

private:
    void AddLayoutItems(QMenu& menu);
    void AddViewItems(QMenu& menu);
    void AddColumnItems(QMenu& menu);
    void BuildToolBar(QWidget& window);
    void BuildColumnChooser(QWidget& window);
    void FillLayoutBox(const QStringList& entries, int selected);
    // The bytes of the report or data set the extension names; false with *error when none.
    bool ReportContent(const QString& extension, const QString& title, QByteArray* content,
                       QString* error) const;
    bool WriteReport(const QString& target, bool proposed, const QByteArray& content,
                     QString* error) const;
    QString Tr(const char* text) const;

    QWidget& window_;
    vardomel::DataGrid& grid_;
    TfrmArchParameters& cache_;
    const TLvwSubs& lvwSubs_;
    QString workFolder_;
    TGridLayouts layouts_;
    bool fillingChooser_ = false;

    QToolBar* barButtons = nullptr;
    QComboBox* cbxLayouts = nullptr;
    QFrame* pnlFields = nullptr;
    QTreeWidget* TLCustomize = nullptr;
    QAction* btnShowFields = nullptr;
    QAction* mniShowFields = nullptr;
    QAction* mniShowToolbar = nullptr;
};
