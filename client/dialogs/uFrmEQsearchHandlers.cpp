// The search window's layout, view and report commands.

#include "client/dialogs/uFrmEQsearch.h"

#include "client/dialogs/uDlgsave.h"
#include "client/common/uListViews.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDmFiles.h"
#include "platform/dataset/tablecopy.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/modalseam.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QPainter>
#include <QToolBar>
#include <QTreeWidget>

namespace {

constexpr int kErrorBox = 1;
constexpr int kWarningBox = 0;
constexpr int kButtonYes = 1;
constexpr int kButtonOk = 4;
constexpr int kButtonAbort = 16;
constexpr int kAnswerYes = 6;

// The report and data targets by the name of the button or menu item that asks for them.
QString ExtensionOfSender(const QString& name)
{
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
    QPixmap picture(16, 16);
    picture.fill(QColor(0xd8, 0xdc, 0xe0));
    QPainter painter(&picture);
    painter.setPen(QColor(0xcc, 0xd0, 0xd5));
    painter.drawLine(0, 15, 15, 0);
    return picture;
}

} // namespace

// ---- layouts ----

void TfrmEQsearch::FillLayoutBox(const QStringList& entries, int selected)
{
    cbxLayouts->clear();
    cbxLayouts->addItems(entries);
    cbxLayouts->setCurrentIndex(selected);
}

void TfrmEQsearch::btnRefreshClick()
{
    if (cbxLayouts->currentIndex() < 0)
        cbxLayouts->setCurrentIndex(0);
    cbxLayouts->setEditText(cbxLayouts->currentText());
    layouts_.Load(cbxLayouts->currentText(), *dxDBGrid1);
}

void TfrmEQsearch::btnSaveLAyClick()
{
    if (cbxLayouts->currentIndex() < 0)
        return;
    const QString name = cbxLayouts->currentText().trimmed();
    switch (layouts_.Save(name, *dxDBGrid1)) {
    case TGridLayouts::SaveOutcome::Ignored:
        return;
    case TGridLayouts::SaveOutcome::RefusedName:
        cache_.msgWarning(Tr("The layout name \"") + name + Tr("\" cannot be used."), kWarningBox,
                          kButtonOk);
        return;
    case TGridLayouts::SaveOutcome::Failed:
        cache_.msgWarning(Tr("The layout could not be saved."), kErrorBox, kButtonOk);
        break;
    case TGridLayouts::SaveOutcome::Saved:
        break;
    }
    const QStringList entries = layouts_.Entries();
    FillLayoutBox(entries, std::max(0, int(entries.indexOf(name))));
}

void TfrmEQsearch::btnDelLayoutClick()
{
    const int index = cbxLayouts->currentIndex();
    if (index <= 0)
        return;
    const QString name = cbxLayouts->itemText(index);
    if (cache_.msgWarning(Tr("You are about to delete layout \"") + name + QLatin1Char('"'),
                          kWarningBox, kButtonYes | kButtonAbort) != kAnswerYes)
        return;
    if (!layouts_.Delete(name))
        cache_.msgWarning(Tr("The layout could not be deleted."), kErrorBox, kButtonOk);
    FillLayoutBox(layouts_.Entries(), 0);
    layouts_.Load(cbxLayouts->currentText(), *dxDBGrid1);
}

// ---- view ----

void TfrmEQsearch::btnShowFieldsClick()
{
    pnlFields->setVisible(!pnlFields->isVisibleTo(this));
    const QString text =
        pnlFields->isVisibleTo(this) ? Tr("Hide column set") : Tr("Show column set");
    btnShowFields->setToolTip(text);
    mniShowFields->setText(text);
}

void TfrmEQsearch::mniShowToolbarClick()
{
    barButtons->setVisible(!barButtons->isVisibleTo(this));
    mniShowToolbar->setText(barButtons->isVisibleTo(this) ? Tr("Hide toolbar")
                                                          : Tr("Show toolbar"));
}

void TfrmEQsearch::btnAutosizeClick()
{
    dxDBGrid1->SetAutoWidth(!dxDBGrid1->AutoWidth());
}

void TfrmEQsearch::btnFilterClick()
{
    filterDataset_ = !filterDataset_;
}

void TfrmEQsearch::RefillColumnChooser()
{
    fillingChooser_ = true;
    TLCustomize->clear();
    const vardomel::DataGridModel& model = dxDBGrid1->Model();
    for (int column : dxDBGrid1->ColumnsInViewOrder()) {
        auto* item = new QTreeWidgetItem(TLCustomize);
        item->setText(0, model.Caption(column));
        const bool visible = dxDBGrid1->ColumnVisible(column);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(kChooserVisibleColumn, visible ? Qt::Checked : Qt::Unchecked);
        item->setText(kChooserVisibleColumn,
                      visible ? QStringLiteral("True") : QStringLiteral("False"));
        item->setData(0, Qt::UserRole, column);
    }
    fillingChooser_ = false;
}

void TfrmEQsearch::TLCustomizeIsVisibleToggleClick(QTreeWidgetItem* item)
{
    if (fillingChooser_ || !item)
        return;
    const bool visible = item->checkState(kChooserVisibleColumn) == Qt::Checked;
    fillingChooser_ = true;
    item->setText(kChooserVisibleColumn,
                  visible ? QStringLiteral("True") : QStringLiteral("False"));
    fillingChooser_ = false;
    dxDBGrid1->SetColumnVisible(item->data(0, Qt::UserRole).toInt(), visible);
}

void TfrmEQsearch::dxDBGrid1HeaderMoved()
{
    RefillColumnChooser();
}

void TfrmEQsearch::dxDBGrid1BackgroundDrawEvent(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    static const QPixmap picture = BackgroundPicture();
    vardomel::TileGraphic(painter, rect, picture);
    if (dxDBGrid1->Model().GroupColumns().empty()) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        const int y = (painter.fontMetrics().height() + rect.height()) / 2;
        painter.drawText(10, y, Tr("Drag a column header here to group that column"));
    }
    painter.restore();
}

// ---- reports ----

void TfrmEQsearch::btnSaveasHTMClick(QObject* sender)
{
    const QString extension = sender ? ExtensionOfSender(sender->objectName()) : QString();
    if (extension.isEmpty())
        return;
    const bool dataset = extension == QLatin1String(".dxm");
    Tdlgsave dialog(lvwSubs_, about_.WorkFolder, this);
    dialog.setWindowTitle(Tr("Select file"));
    dialog.SetMemoLines({dataset ? Tr("Dataset wil be saved as") : Tr("Report wil be saved as"),
                         dataset ? layouts_.Settings().DatasetFile
                                 : layouts_.Settings().ReportFileBase + extension});
    if (vardomel::ModalSeam::Run(dialog) != QDialog::Accepted)
        return;
    const QString target = dialog.MemoLine(1).trimmed();
    QString error;
    if (target.isEmpty() || !QDir().mkpath(QFileInfo(target).absolutePath()))
        error = Tr("Cannot create the folder of \"") + target + QLatin1Char('"');
    else
        WriteReport(extension, target, &error);
    if (!error.isEmpty())
        cache_.msgWarning(error, kErrorBox, kButtonOk);
}

bool TfrmEQsearch::WriteReport(const QString& extension, const QString& target, QString* error)
{
    if (extension == QLatin1String(".htm"))
        return vardomel::ExportGridToHtml(*dxDBGrid1, target, error);
    if (extension == QLatin1String(".xlsx"))
        return vardomel::ExportGridToExcel(*dxDBGrid1, target, error);
    if (extension == QLatin1String(".txt"))
        return vardomel::ExportGridToText(*dxDBGrid1, target, error);
    if (extension == QLatin1String(".xml"))
        return vardomel::ExportGridToXml(*dxDBGrid1, target, error);
    return vardomel::SaveTableWithFieldNames(xdb_.LocalTable(), target, error);
}
