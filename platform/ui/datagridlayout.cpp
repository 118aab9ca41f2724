// The grid's layouts in INI sections, and the tiled background picture.

#include "platform/ui/datagrid.h"

#include "platform/ini/inibatch.h"
#include "platform/ini/inifile.h"

#include <QPainter>

#include <algorithm>

namespace vardomel {

namespace {

// The column must index the table's fields; callers pass columns below columnCount, which the
// model takes from those fields.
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

// ---- layouts ----

bool DataGrid::SaveLayout(IniFile& file, const QString& section) const
{
    // Without a table nothing is written and the result is false.
    if (!model_->GetTable())
        return false;
    // The writes are collected in a batch; the result of its Commit is what the method returns.
    IniBatch batch(file);
    // Erasing first keeps keys of an earlier layout from surviving in the section.
    file.EraseSection(section);
    file.WriteBool(section, QStringLiteral("AutoWidth"), autoWidth_);
    QStringList grouping;
    for (int column : model_->GroupColumns())
        grouping << FieldName(*model_, column);
    file.WriteString(section, QStringLiteral("Grouping"), grouping.join(QLatin1Char(',')));
    file.WriteString(section, QStringLiteral("Sorting"), SortText(model_->SortColumns(), *model_));
    const Table* table = model_->GetTable();
    for (int column = 0; table && column < model_->columnCount(); ++column) {
        // One section per column, the grid's section name, a backslash, then the field name, so
        // columns are found by name and not by position.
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
        // A missing Index keeps the column at its logical position.
        visualOrder.emplace_back(file.ReadInteger(columnSection, QStringLiteral("Index"), column),
                                 column);
        const int width = file.ReadInteger(columnSection, QStringLiteral("Width"), -1);
        // A missing or non-positive width leaves the current size.
        if (width > 0)
            header_->resizeSection(column, width);
        header_->setSectionHidden(column,
                                  !file.ReadBool(columnSection, QStringLiteral("Visible"), true));
    }
    // Moves are applied in ascending target order (ties by column), so with saved indexes 0, 1, 2
    // and so on each column is moved from at or beyond its target and columns already placed stay
    // put.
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
        // Only a D suffix means descending; any other suffix or none gives ascending.
        const bool descending = part.section(QLatin1Char(':'), 1).trimmed() == QLatin1String("D");
        sorting.push_back(
            {model_->FieldColumn(name), descending ? Qt::DescendingOrder : Qt::AscendingOrder});
    }
    // Sort keys are set before the grouping; each call resets the model.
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
    // The offset (0, 0) starts the picture at the rectangle's top left, so the tiles line up with
    // the rectangle and not with the widget.
    painter.drawTiledPixmap(rect, picture, QPoint(0, 0));
}

} // namespace vardomel
