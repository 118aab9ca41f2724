/*
 * Adds layout, view and report tools to a grid window: a toolbar with an editable layout box, a
 * hidden column chooser panel, and actions for the toolbar and menus, all wired to handlers of
 * this object. The constructor builds the toolbar and chooser, hooks the grid's background
 * painting and column changes, and fills the layout box from TGridLayouts; the Add... methods
 * place buttons and menus when asked. Layout commands go through TGridLayouts. Every report button
 * and menu item passes through BindReport to one handler, which picks the format from the sender's
 * object name, asks for the target file in a dialog and writes it. Failures are shown through the
 * cache's message calls.
 */
#include "client/dialogs/uGridTools.h"

#include "client/common/uListViews.h"
#include "client/dialogs/uDlgsave.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "platform/core/ownfolders.h"
#include "platform/dataset/tablecopy.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/modalseam.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Box kinds and button sets passed straight through to the cache's message and confirmation calls.
constexpr int kErrorBox = 1;
constexpr int kWarningBox = 0;
constexpr int kButtonOk = 4;
constexpr int kButtonAbort = 16;

// The report and data targets by the name of the button or menu item that asks for them.
QString ExtensionOfSender(const QString& name)
{
    // The object name, not the caption, selects the format: "btnSaveXls" and "mniSaveXls" both
    // give ".xlsx". Any other name gives an empty string, which the save handler treats as nothing
    // to do, so renamed actions must keep these suffixes.
    static const std::pair<const char*, const char*> kTargets[] = {
        {"SaveasHTM", ".htm"}, {"SaveXls", ".xlsx"}, {"SaveTxt", ".txt"},
        {"SaveXml", ".xml"},   {"SaveData", ".dxm"},
    };
    for (const auto& [suffix, extension] : kTargets)
        if (name == QStringLiteral("btn") + QLatin1String(suffix) ||
            name == QStringLiteral("mni") + QLatin1String(suffix))
            return QLatin1String(extension);
    return {};
}

// The grey background picture tiled behind the group panel.
QPixmap BackgroundPicture()
{
    // A 16 by 16 tile with one diagonal line; tiled, it forms a repeating diagonal pattern.
    QPixmap picture(16, 16);
    picture.fill(QColor(0xd8, 0xdc, 0xe0));
    QPainter painter(&picture);
    painter.setPen(QColor(0xcc, 0xd0, 0xd5));
    painter.drawLine(0, 15, 15, 0);
    return picture;
}

} // namespace

TGridTools::TGridTools(QWidget& window, vardomel::DataGrid& grid, TfrmArchParameters& cache,
                       const TAboutBox& about, const TLvwSubs& lvwSubs, GridWindowSettings settings)
    : window_(window), grid_(grid), cache_(cache), lvwSubs_(lvwSubs), workFolder_(about.WorkFolder),
      layouts_(about, std::move(settings))
{
    // Both builders must run first, since setTabOrder and FillLayoutBox use cbxLayouts and
    // RefillColumnChooser uses TLCustomize.
    BuildToolBar(window);
    BuildColumnChooser(window);
    // Tab goes down the window: the layout box of the tool bar above the grid made before it.
    QWidget::setTabOrder(cbxLayouts, &grid_.View());
    // The lambda captures this; the destructor clears it, so later paints of the grid no longer
    // reach this object.
    grid_.SetBackgroundPainter([this](QPainter& painter, const QRect& rect) {
        dxDBGrid1BackgroundDrawEvent(painter, rect);
    });
    // The chooser is rebuilt whenever the grid's columns change, keeping its rows in the grid's
    // view order.
    connect(&grid_, &vardomel::DataGrid::columnsChanged, this, &TGridTools::RefillColumnChooser);
    // Filling the box loads nothing; the grid receives a layout only through ApplySelectedLayout
    // or the layout commands.
    FillLayoutBox(layouts_.Entries(), layouts_.InitialEntry());
}

TGridTools::~TGridTools()
{
    grid_.SetBackgroundPainter({});
}

QString TGridTools::Tr(const char* text) const
{
    // Captions are Latin-1 text passed through the list view's translation.
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

// ---- makers ----

void TGridTools::BuildToolBar(QWidget& window)
{
    barButtons = new QToolBar(&window);
    barButtons->setObjectName(QStringLiteral("barButtons"));
    barButtons->setToolButtonStyle(Qt::ToolButtonIconOnly);
    cbxLayouts = new QComboBox(barButtons);
    cbxLayouts->setObjectName(QStringLiteral("cbxLayouts"));
    // Editable so a new layout name can be typed; NoInsert keeps typed text out of the list until
    // Save writes it and the box is refilled from the file.
    cbxLayouts->setEditable(true);
    cbxLayouts->setInsertPolicy(QComboBox::NoInsert);
    cbxLayouts->setMinimumWidth(140);
    barButtons->addWidget(cbxLayouts);
}

void TGridTools::BuildColumnChooser(QWidget& window)
{
    pnlFields = new QFrame(&window);
    pnlFields->setObjectName(QStringLiteral("pnlFields"));
    TLCustomize = new QTreeWidget(pnlFields);
    TLCustomize->setObjectName(QStringLiteral("TLCustomize"));
    TLCustomize->setHeaderLabels({QStringLiteral("Column"), QStringLiteral("Visible")});
    TLCustomize->setRootIsDecorated(false);
    auto* fieldsLayout = new QVBoxLayout(pnlFields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addWidget(TLCustomize);
    // Stays hidden until btnShowFieldsClick shows it.
    pnlFields->hide();
    // Only the visible column acts. The checks set by RefillColumnChooser and the text set by the
    // toggle also raise itemChanged, and fillingChooser_ drops those.
    connect(TLCustomize, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) {
                if (column == kChooserVisibleColumn)
                    TLCustomizeIsVisibleToggleClick(item);
            });
}

QAction* TGridTools::MakeAction(const char* name, const char* caption)
{
    // The window is the parent, so it owns the actions and deletes them with itself.
    auto* action = new QAction(QString::fromLatin1(caption), &window_);
    action->setObjectName(QLatin1String(name));
    return action;
}

QAction* TGridTools::MakeButtonAction(const char* name, const char* hint, const char* themeIcon,
                                      QStyle::StandardPixmap fallback)
{
    QAction* action = MakeAction(name, hint);
    action->setToolTip(QString::fromLatin1(hint));
    // Uses the desktop theme's icon when there is one, else the style's standard pixmap.
    action->setIcon(
        QIcon::fromTheme(QLatin1String(themeIcon), window_.style()->standardIcon(fallback)));
    return action;
}

QAction* TGridTools::AddToolButton(const char* name, const char* hint, const char* themeIcon,
                                   QStyle::StandardPixmap fallback)
{
    QAction* action = MakeButtonAction(name, hint, themeIcon, fallback);
    barButtons->addAction(action);
    return action;
}

QAction* TGridTools::MakeAutoWidthAction(const char* name)
{
    QAction* action = MakeButtonAction(name, "Column autosize: On/Off", "zoom-fit-best",
                                       QStyle::SP_TitleBarMaxButton);
    connect(action, &QAction::triggered, this, &TGridTools::btnAutosizeClick);
    return action;
}

void TGridTools::AddLayoutButtons()
{
    connect(
        AddToolButton("btnSaveLAyas", "Save layout", "document-save", QStyle::SP_DialogSaveButton),
        &QAction::triggered, this, &TGridTools::btnSaveLAyasClick);
    connect(AddToolButton("btnDelLayout", "Delete layout", "edit-delete", QStyle::SP_TrashIcon),
            &QAction::triggered, this, &TGridTools::btnDelLayoutClick);
    connect(AddToolButton("btnRefresh", "Refresh layout", "view-refresh", QStyle::SP_BrowserReload),
            &QAction::triggered, this, &TGridTools::btnRefreshClick);
}

void TGridTools::AddViewButtons()
{
    btnShowFields = AddToolButton("btnShowFields", "Show column set", "view-list-details",
                                  QStyle::SP_FileDialogDetailedView);
    connect(btnShowFields, &QAction::triggered, this, &TGridTools::btnShowFieldsClick);
    barButtons->addAction(MakeAutoWidthAction("btnAutosize"));
}

void TGridTools::AddReportButtons()
{
    // Each report button goes through BindReport, so its "btn..." object name picks its format.
    for (const auto& [name, hint, iconName, fallback] :
         {std::tuple{"btnSaveasHTM", "HTML report", "text-html", QStyle::SP_FileIcon},
          std::tuple{"btnSaveXls", "Excel report", "x-office-spreadsheet", QStyle::SP_FileIcon},
          std::tuple{"btnSaveTxt", "Text report", "text-x-generic", QStyle::SP_FileIcon},
          std::tuple{"btnSaveXml", "XML report", "text-xml", QStyle::SP_FileIcon},
          std::tuple{"btnSaveData", "Save dataset", "document-save-as", QStyle::SP_DriveHDIcon}})
        BindReport(AddToolButton(name, hint, iconName, fallback));
}

QMenu* TGridTools::AddSettingsMenu(QMenuBar& bar)
{
    QMenu* settings = bar.addMenu(QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("mniSettings"));
    AddLayoutItems(*settings);
    settings->addSeparator();
    AddViewItems(*settings);
    settings->addSeparator();
    AddColumnItems(*settings);
    return settings;
}

void TGridTools::AddLayoutItems(QMenu& menu)
{
    QAction* save = MakeAction("mniSavalayas", "Save layout");
    QAction* remove = MakeAction("mniDelLayout", "Delete layout");
    QAction* refresh = MakeAction("mniRefresh", "Refresh layout");
    // The menu items share the handlers of the toolbar's layout buttons.
    menu.addActions({save, remove, refresh});
    connect(save, &QAction::triggered, this, &TGridTools::btnSaveLAyasClick);
    connect(remove, &QAction::triggered, this, &TGridTools::btnDelLayoutClick);
    connect(refresh, &QAction::triggered, this, &TGridTools::btnRefreshClick);
}

void TGridTools::AddViewItems(QMenu& menu)
{
    mniShowFields = MakeAction("mniShowFields", "Show column set");
    // The tool bar's command also in the menu, where the keys reach it.
    QAction* autoWidth = MakeAction("mniAutosize", "Column autosize: On/Off");
    // The caption names what the next click does; mniShowToolbarClick rewrites it after each
    // toggle.
    mniShowToolbar = MakeAction("mniShowToolbar", "Hide toolbar");
    menu.addActions({mniShowFields, autoWidth, mniShowToolbar});
    connect(mniShowFields, &QAction::triggered, this, &TGridTools::btnShowFieldsClick);
    connect(autoWidth, &QAction::triggered, this, &TGridTools::btnAutosizeClick);
    connect(mniShowToolbar, &QAction::triggered, this, &TGridTools::mniShowToolbarClick);
}

void TGridTools::AddColumnItems(QMenu& menu)
{
    using Command = vardomel::DataGrid::ColumnCommand;
    for (Command command :
         {Command::SortAscending, Command::SortDescending, Command::Group, Command::Filter})
        menu.addAction(grid_.ColumnAction(command));
    // The grid refreshes the state of its column actions each time the menu is about to open.
    connect(&menu, &QMenu::aboutToShow, &grid_, &vardomel::DataGrid::UpdateColumnActions);
    // Show column set goes into the grid's header menu only when AddViewItems has made it first;
    // AddSettingsMenu calls AddViewItems before this.
    if (mniShowFields)
        grid_.AddHeaderMenuActions({mniShowFields});
}

QAction* TGridTools::AddDatasetMenu(QMenuBar& bar, const char* loadItemName)
{
    QMenu* dataset = bar.addMenu(QStringLiteral("Dataset"));
    dataset->setObjectName(QStringLiteral("mniDataset"));
    QAction* saveData = MakeAction("mniSaveData", "Save dataset");
    // The load item is returned unconnected under the caller's name, so the window binds its own
    // loading; only saving is bound here.
    QAction* loadData = MakeAction(loadItemName, "Load dataset");
    dataset->addActions({saveData, loadData});
    BindReport(saveData);
    return loadData;
}

void TGridTools::AddReportsMenu(QMenuBar& bar)
{
    QMenu* reports = bar.addMenu(QStringLiteral("Reports"));
    reports->setObjectName(QStringLiteral("mniReports"));
    for (const auto& [name, caption] :
         {std::pair{"mniSaveasHTM", "Save as HTML"}, std::pair{"mniSaveXls", "Save as Excel"},
          std::pair{"mniSaveTxt", "Save as text"}, std::pair{"mniSaveXml", "Save as XML"}}) {
        QAction* report = MakeAction(name, caption);
        reports->addAction(report);
        BindReport(report);
    }
}

void TGridTools::BindReport(QAction* action)
{
    // The action is captured so the handler knows which item fired; its object name picks the
    // format.
    connect(action, &QAction::triggered, this, [this, action] { btnSaveasHTMClick(action); });
}

// ---- layouts ----

void TGridTools::FillLayoutBox(const QStringList& entries, int selected)
{
    cbxLayouts->clear();
    cbxLayouts->addItems(entries);
    cbxLayouts->setCurrentIndex(selected);
}

void TGridTools::ApplySelectedLayout()
{
    // Index 0, the default entry, is not loaded here, unlike btnRefreshClick, which loads whatever
    // is selected.
    if (cbxLayouts->currentIndex() > 0)
        layouts_.Load(cbxLayouts->currentText(), grid_);
}

void TGridTools::btnRefreshClick()
{
    // Falls back to the default entry when nothing is selected.
    if (cbxLayouts->currentIndex() < 0)
        cbxLayouts->setCurrentIndex(0);
    // Throws away typed text, so the shown name and the loaded layout match.
    cbxLayouts->setEditText(cbxLayouts->currentText());
    layouts_.Load(cbxLayouts->currentText(), grid_);
}

void TGridTools::btnSaveLAyasClick()
{
    if (cbxLayouts->currentIndex() < 0)
        return;
    // Saving uses the typed text, not the selected item, so typing a new name over an entry saves
    // a new layout.
    const QString name = cbxLayouts->currentText().trimmed();
    switch (layouts_.Save(name, grid_)) {
    case TGridLayouts::SaveOutcome::Ignored:
        return;
    case TGridLayouts::SaveOutcome::RefusedName:
        cache_.msgWarning(Tr("The layout name \"") + name + Tr("\" cannot be used."), kWarningBox,
                          kButtonOk);
        return;
    case TGridLayouts::SaveOutcome::Failed:
        cache_.msgWarning(Tr("The layout could not be saved."), kErrorBox, kButtonOk);
        // Failed still refills the box from the file, like Saved; Ignored and RefusedName leave
        // the box as it is.
        break;
    case TGridLayouts::SaveOutcome::Saved:
        break;
    }
    const QStringList entries = layouts_.Entries();
    // indexOf is case-sensitive: saving "wide" over a listed "Wide" rewrites "Wide", finds no
    // "wide" (-1), and the clamp selects the default entry.
    FillLayoutBox(entries, std::max(0, int(entries.indexOf(name))));
}

void TGridTools::btnDelLayoutClick()
{
    const int index = cbxLayouts->currentIndex();
    // The default entry (0) cannot be deleted, and nothing happens with no selection; the item's
    // text is used, not typed text.
    if (index <= 0)
        return;
    const QString name = cbxLayouts->itemText(index);
    if (!cache_.ConfirmRemoval(Tr("You are about to delete layout \"") + name + QLatin1Char('"'),
                               kButtonAbort))
        return;
    if (!layouts_.Delete(name))
        cache_.msgWarning(Tr("The layout could not be deleted."), kErrorBox, kButtonOk);
    // The box returns to the default entry and loads it, even when the deletion failed.
    FillLayoutBox(layouts_.Entries(), 0);
    layouts_.Load(cbxLayouts->currentText(), grid_);
}

// ---- view ----

void TGridTools::btnShowFieldsClick()
{
    // isVisibleTo reports the panel's own shown state even while the window is hidden, which
    // isVisible would not.
    pnlFields->setVisible(!pnlFields->isVisibleTo(&window_));
    const QString text =
        pnlFields->isVisibleTo(&window_) ? Tr("Hide column set") : Tr("Show column set");
    if (btnShowFields)
        btnShowFields->setToolTip(text);
    if (mniShowFields)
        mniShowFields->setText(text);
}

void TGridTools::mniShowToolbarClick()
{
    barButtons->setVisible(!barButtons->isVisibleTo(&window_));
    if (mniShowToolbar)
        mniShowToolbar->setText(barButtons->isVisibleTo(&window_) ? Tr("Hide toolbar")
                                                                  : Tr("Show toolbar"));
}

void TGridTools::btnAutosizeClick()
{
    grid_.SetAutoWidth(!grid_.AutoWidth());
}

void TGridTools::RefillColumnChooser()
{
    // Set so the itemChanged signals raised by setCheckState below are ignored and never write
    // visibility back to the grid.
    fillingChooser_ = true;
    // The row of the same column stays current, so that keys go on where they were.
    const QTreeWidgetItem* wasCurrent = TLCustomize->currentItem();
    // Rows are matched by the column number stored in UserRole, not by position, because the view
    // order may have changed.
    const QVariant currentColumn = wasCurrent ? wasCurrent->data(0, Qt::UserRole) : QVariant();
    TLCustomize->clear();
    const vardomel::DataGridModel& model = grid_.Model();
    for (int column : grid_.ColumnsInViewOrder()) {
        auto* item = new QTreeWidgetItem(TLCustomize);
        item->setText(0, model.Caption(column));
        const bool visible = grid_.ColumnVisible(column);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(kChooserVisibleColumn, visible ? Qt::Checked : Qt::Unchecked);
        item->setText(kChooserVisibleColumn,
                      visible ? QStringLiteral("True") : QStringLiteral("False"));
        item->setData(0, Qt::UserRole, column);
        if (currentColumn == column)
            TLCustomize->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    }
    fillingChooser_ = false;
}

void TGridTools::TLCustomizeIsVisibleToggleClick(QTreeWidgetItem* item)
{
    if (fillingChooser_ || !item)
        return;
    // Setting the text raises itemChanged again; the flag drops that nested call before the grid
    // is told.
    const bool visible = item->checkState(kChooserVisibleColumn) == Qt::Checked;
    fillingChooser_ = true;
    item->setText(kChooserVisibleColumn,
                  visible ? QStringLiteral("True") : QStringLiteral("False"));
    fillingChooser_ = false;
    grid_.SetColumnVisible(item->data(0, Qt::UserRole).toInt(), visible);
}

void TGridTools::dxDBGrid1BackgroundDrawEvent(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    // Built on the first paint and shared by every TGridTools object.
    static const QPixmap picture = BackgroundPicture();
    vardomel::TileGraphic(painter, rect, picture);
    // The hint is drawn only while no column is grouped.
    if (grid_.Model().GroupColumns().empty()) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // Baseline near the middle: font height 16 and area height 40 give y = 28.
        const int y = (painter.fontMetrics().height() + rect.height()) / 2;
        painter.drawText(10, y, Tr("Drag a column header here to group that column"));
    }
    painter.restore();
}

// ---- reports ----

void TGridTools::btnSaveasHTMClick(QObject* sender)
{
    // A null sender or one whose name is not in the table ends silently.
    const QString extension = sender ? ExtensionOfSender(sender->objectName()) : QString();
    if (extension.isEmpty())
        return;
    const bool dataset = extension == QLatin1String(".dxm");
    const QString proposed =
        dataset ? Settings().DatasetFile : Settings().ReportFileBase + extension;
    Tdlgsave dialog(lvwSubs_, workFolder_, &window_);
    dialog.setWindowTitle(Tr("Select file"));
    dialog.SetMemoLines(
        {dataset ? Tr("Dataset wil be saved as") : Tr("Report wil be saved as"), proposed});
    if (vardomel::ModalSeam::Run(dialog) != QDialog::Accepted)
        return;
    // The second memo line holds the path, possibly edited in the dialog.
    const QString target = dialog.MemoLine(1).trimmed();
    QByteArray content;
    QString error;
    // An empty path writes nothing and shows an error.
    if (target.isEmpty())
        error = Tr("Cannot create the folder of \"") + target + QLatin1Char('"');
    else if (ReportContent(extension, QFileInfo(target).completeBaseName(), &content, &error))
        WriteReport(target, target == proposed, content, &error);
    // Every step reports only through error, so the results of ReportContent and WriteReport are
    // otherwise ignored.
    if (!error.isEmpty())
        cache_.msgWarning(error, kErrorBox, kButtonOk);
}

bool TGridTools::ReportContent(const QString& extension, const QString& title, QByteArray* content,
                               QString* error) const
{
    // Only the Excel export can fail here and fills error itself; the HTML, text and XML exports
    // always produce content.
    if (extension == QLatin1String(".xlsx"))
        return vardomel::GridAsExcel(grid_, content, error);
    if (extension == QLatin1String(".htm"))
        *content = vardomel::GridAsHtml(grid_, title);
    else if (extension == QLatin1String(".txt"))
        *content = vardomel::GridAsText(grid_);
    else if (extension == QLatin1String(".xml"))
        *content = vardomel::GridAsXml(grid_);
    else if (const vardomel::Table* data = grid_.Model().GetTable())
        *content = vardomel::PacketWithFieldNames(*data);
    else {
        *error = Tr("There is no dataset to save.");
        return false;
    }
    return true;
}

// The file the window proposed lies in one of the archive's own folders (Reports, SnapShots)
// and is written through that folder, opened without following a link; a file the user named
// is written where it was named, its folder made when missing.
bool TGridTools::WriteReport(const QString& target, bool proposed, const QByteArray& content,
                             QString* error) const
{
    const QFileInfo file(target);
    if (proposed) {
        const vardomel::FolderHandle folder = vardomel::OpenOwnFolder(file.path(), error);
        return folder.IsOpen() && vardomel::WriteFileIn(folder, file.fileName(), content, error);
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(file.absolutePath())) {
        *error = Tr("Cannot create the folder of \"") + target + QLatin1Char('"');
        return false;
    }
    return vardomel::WriteFileAtomically(target, content, error);
}
