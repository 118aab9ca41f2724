#include "platform/dataset/clientdataset.h"

#include "platform/dataset/filter.h"

#include <QHash>

#include <algorithm>
#include <variant>

namespace vardomel {
namespace {

// One cell's value, kept to undo an edit.
using CellValue = std::variant<std::monostate, qint32, double, TDateTime, QString, bool>;

CellValue ReadCell(const Table& table, int slot, int field)
{
    if (table.IsNull(slot, field))
        return std::monostate{};
    switch (table.Fields().at(field).type) {
    case FieldType::Integer:
        return table.AsInteger(slot, field);
    case FieldType::Float:
        return CellValue(std::in_place_index<2>, table.AsFloat(slot, field));
    case FieldType::Date:
    case FieldType::DateTime:
        return CellValue(std::in_place_index<3>, table.AsDateTime(slot, field));
    case FieldType::Text:
        return table.AsText(slot, field);
    case FieldType::Boolean:
        return table.AsBoolean(slot, field);
    }
    return std::monostate{};
}

void WriteCell(Table& table, int slot, int field, const CellValue& value)
{
    switch (value.index()) {
    case 0:
        return table.SetNull(slot, field);
    case 1:
        return table.SetInteger(slot, field, std::get<1>(value));
    case 2:
        return table.SetFloat(slot, field, std::get<2>(value));
    case 3:
        return table.SetDateTime(slot, field, std::get<3>(value));
    case 4:
        return table.SetText(slot, field, std::get<4>(value));
    case 5:
        return table.SetBoolean(slot, field, std::get<5>(value));
    }
}

} // namespace

struct ClientDataSet::Impl
{
    enum class EditState
    {
        Browse,
        Edit,
        Insert
    };

    QString name;
    Table* table = nullptr;
    bool active = false;
    bool readOnly = false;

    QString indexFieldName;
    ClientDataSet* master = nullptr;
    QString masterColumn;
    QString detailColumn;
    QString filterText;
    std::unique_ptr<FilterExpression> filter;
    bool filtered = false;

    // Column names resolved for the current column definitions of the table.
    mutable QHash<QString, int> fieldCache;
    mutable quint64 fieldCacheSchema = ~quint64{0};

    // What the cursor shows. A plain cursor (no order, link or filter) walks the table's
    // slots directly; any other keeps the list of its slots in order.
    bool materialized = false;
    std::vector<int> rows;
    std::vector<int> positionOfSlot; // built on demand for locates in long views
    int position = 0;                // index into rows
    int slot = -1;                   // current slot, -1 at the end
    bool bof = true;

    // What the view was built from; a difference means it must be refreshed.
    quint64 seenChangeCount = ~quint64{0};
    quint64 seenSchema = ~quint64{0};
    int seenMasterSlot = -2;
    quint64 seenMasterChangeCount = ~quint64{0};

    EditState editState = EditState::Browse;
    int editSlot = -1;
    std::vector<CellValue> savedRow;

    [[noreturn]] void Fail(const QString& text) const
    {
        throw DataSetError(QStringLiteral("%1: %2").arg(name, text).toStdString());
    }

    int Field(const QString& column) const
    {
        if (fieldCacheSchema != table->SchemaVersion()) {
            fieldCache.clear();
            fieldCacheSchema = table->SchemaVersion();
        }
        const auto it = fieldCache.constFind(column);
        if (it != fieldCache.cend())
            return *it;
        const int field = table->FieldIndex(column);
        if (field < 0)
            Fail(QStringLiteral("unknown column %1").arg(column));
        fieldCache.insert(column, field);
        return field;
    }

    // A column name resolved once per column layout of the owner's table: views are rebuilt
    // for every row a master visits, far more often than layouts change.
    struct ResolvedField
    {
        mutable int field = -1;
        mutable quint64 schema = ~quint64{0};

        int Of(const Impl& owner, const QString& column) const
        {
            if (schema != owner.table->SchemaVersion()) {
                field = owner.Field(column);
                schema = owner.table->SchemaVersion();
            }
            return field;
        }
        void Forget() { schema = ~quint64{0}; }
    };
    ResolvedField detailField;
    ResolvedField masterField;
    ResolvedField indexField;

    int DetailField() const { return detailField.Of(*this, detailColumn); }
    int MasterField() const { return masterField.Of(*master->d, masterColumn); }
    int IndexField() const { return indexField.Of(*this, indexFieldName); }

    bool NeedsList() const { return master || !indexFieldName.isEmpty() || (filtered && filter); }

    int MasterSlot() const { return master && master->Active() ? master->CurrentSlot() : -1; }

    void RebindFilter()
    {
        if (!filter || seenSchema == table->SchemaVersion())
            return;
        QString error;
        filter = FilterExpression::Parse(filterText, *table, &error);
        if (!filter)
            Fail(error);
    }

    // Brings the view up to date with the table and the master.
    void Refresh()
    {
        if (!active || editState != EditState::Browse)
            return;
        const int masterSlot = MasterSlot();
        const quint64 masterChange = master ? master->GetTable()->ChangeCount() : 0;
        const bool masterMoved = master && masterSlot != seenMasterSlot;
        const bool masterChanged = master && masterChange != seenMasterChangeCount;
        if (!masterMoved && !masterChanged && seenChangeCount == table->ChangeCount() &&
            seenSchema == table->SchemaVersion())
            return;
        Rebuild(masterMoved);
        seenMasterSlot = masterSlot;
        seenMasterChangeCount = masterChange;
    }

    void MarkSeen()
    {
        seenChangeCount = table->ChangeCount();
        seenSchema = table->SchemaVersion();
    }

    void Rebuild(bool toFirst)
    {
        RebindFilter();
        MarkSeen();
        materialized = NeedsList();
        positionOfSlot.clear();
        if (toFirst)
            bof = true;
        if (!materialized) {
            rows.clear();
            if (toFirst)
                slot = FirstPlainSlot();
            else if (slot >= 0 && !table->IsLive(slot))
                slot = PlainOrEnd(table->NextLiveSlot(slot));
            return;
        }
        const int oldSlot = slot;
        rows = ComputeRows();
        if (toFirst) {
            position = 0;
        } else if (oldSlot >= 0) {
            const auto it = std::find(rows.begin(), rows.end(), oldSlot);
            position = it != rows.end() ? static_cast<int>(it - rows.begin())
                                        : std::min<int>(position, static_cast<int>(rows.size()));
        } else {
            position = static_cast<int>(rows.size());
        }
        SyncSlotFromPosition();
    }

    int PlainOrEnd(int candidate) const { return candidate < table->SlotCount() ? candidate : -1; }
    int FirstPlainSlot() const { return PlainOrEnd(table->NextLiveSlot(0)); }

    void SyncSlotFromPosition()
    {
        slot = position >= 0 && position < static_cast<int>(rows.size()) ? rows[position] : -1;
    }

    std::vector<int> ComputeRows() const
    {
        std::vector<int> result;
        if (master) {
            const int masterSlot = MasterSlot();
            if (masterSlot < 0)
                return result;
            const Table& masterTable = *master->GetTable();
            const int linkField = MasterField();
            if (masterTable.IsNull(masterSlot, linkField))
                return result;
            result = table->Find(DetailField(), masterTable.AsInteger(masterSlot, linkField));
        } else if (filtered && filter) {
            if (auto candidates = filter->Candidates(*table))
                result = std::move(*candidates);
            else
                result = AllLiveSlots();
        } else {
            result = AllLiveSlots();
        }
        if (filtered && filter) {
            std::erase_if(result, [this](int s) { return !filter->Matches(*table, s); });
        }
        SortByIndexField(result);
        return result;
    }

    std::vector<int> AllLiveSlots() const
    {
        std::vector<int> result;
        result.reserve(table->RowCount());
        for (int s = table->NextLiveSlot(0); s < table->SlotCount(); s = table->NextLiveSlot(s + 1))
            result.push_back(s);
        return result;
    }

    // Ascending by the index column, nulls first, ties in table order.
    void SortByIndexField(std::vector<int>& slots) const
    {
        if (indexFieldName.isEmpty())
            return;
        const int field = IndexField();
        auto key = [this, field](int s) {
            return table->IsNull(s, field) ? std::pair(0, qint64{0})
                                           : std::pair(1, qint64{table->AsInteger(s, field)});
        };
        const auto less = [&key](int a, int b) { return key(a) < key(b); };
        if (!std::is_sorted(slots.begin(), slots.end(), less))
            std::stable_sort(slots.begin(), slots.end(), less);
    }

    int RowCount() const
    {
        return materialized ? static_cast<int>(rows.size()) : table->RowCount();
    }

    void RequireActive() const
    {
        if (!active)
            Fail(QStringLiteral("the data set is closed"));
    }

    void RequireWritable() const
    {
        RequireActive();
        if (readOnly)
            Fail(QStringLiteral("the data set is read-only"));
    }

    int CurrentRow()
    {
        RequireActive();
        if (editState != EditState::Browse)
            return editSlot;
        Refresh();
        if (slot < 0)
            Fail(QStringLiteral("there is no current row"));
        return slot;
    }

    int EditingRow() const
    {
        RequireWritable();
        if (editState == EditState::Browse)
            Fail(QStringLiteral("the data set is not in edit or insert mode"));
        return editSlot;
    }

    void GoTo(int targetSlot)
    {
        if (!materialized) {
            slot = targetSlot;
            return;
        }
        position = PositionOf(targetSlot);
        SyncSlotFromPosition();
    }

    int PositionOf(int targetSlot)
    {
        if (rows.size() <= 64) {
            const auto it = std::find(rows.begin(), rows.end(), targetSlot);
            return static_cast<int>(it - rows.begin());
        }
        if (positionOfSlot.empty()) {
            positionOfSlot.assign(table->SlotCount(), -1);
            for (std::size_t i = 0; i < rows.size(); ++i)
                positionOfSlot[rows[i]] = static_cast<int>(i);
        }
        const int found =
            targetSlot < static_cast<int>(positionOfSlot.size()) ? positionOfSlot[targetSlot] : -1;
        return found >= 0 ? found : static_cast<int>(rows.size());
    }

    // After a post or cancel: the view is rebuilt and the given row made current when shown.
    void ResumeBrowsing(int preferredSlot)
    {
        editState = EditState::Browse;
        editSlot = -1;
        savedRow.clear();
        slot = preferredSlot;
        Rebuild(false);
    }
};

ClientDataSet::ClientDataSet(QString name, Table* table) : d(std::make_unique<Impl>())
{
    if (!table)
        throw DataSetError(QStringLiteral("%1: no table").arg(name).toStdString());
    d->name = std::move(name);
    d->table = table;
}

ClientDataSet::~ClientDataSet() = default;

const QString& ClientDataSet::Name() const
{
    return d->name;
}

Table* ClientDataSet::GetTable() const
{
    return d->table;
}

// ---- open / close ----

void ClientDataSet::Open()
{
    d->active = true;
    First();
}

void ClientDataSet::Close()
{
    if (d->editState != Impl::EditState::Browse)
        Cancel();
    d->active = false;
    d->rows.clear();
    d->positionOfSlot.clear();
    d->slot = -1;
    d->seenChangeCount = ~quint64{0};
}

bool ClientDataSet::Active() const
{
    return d->active;
}

// ---- settings ----

void ClientDataSet::SetReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool ClientDataSet::ReadOnly() const
{
    return d->readOnly;
}

void ClientDataSet::SetIndexFieldName(const QString& column)
{
    if (!column.isEmpty()) {
        const int field = d->Field(column);
        if (d->table->Fields().at(field).type != FieldType::Integer)
            d->Fail(QStringLiteral("column %1 cannot order the rows").arg(column));
        d->table->AddIndex(column); // locates on the ordering column are common
    }
    d->indexFieldName = column;
    d->indexField.Forget();
    if (d->active)
        First();
}

void ClientDataSet::SetMasterLink(ClientDataSet* master, const QString& masterColumn,
                                  const QString& detailColumn)
{
    if (master) {
        if (master == this)
            d->Fail(QStringLiteral("a data set cannot follow itself"));
        master->d->Field(masterColumn);
        const int detailField = d->Field(detailColumn);
        if (d->table->Fields().at(detailField).type != FieldType::Integer)
            d->Fail(QStringLiteral("column %1 cannot link to a master").arg(detailColumn));
        d->table->AddIndex(detailColumn);
    }
    d->master = master;
    d->masterColumn = masterColumn;
    d->detailColumn = detailColumn;
    d->detailField.Forget();
    d->masterField.Forget();
    d->seenMasterSlot = -2;
    if (d->active)
        First();
}

bool ClientDataSet::SetFilter(const QString& text, QString* error)
{
    if (text.trimmed().isEmpty()) {
        d->filter.reset();
        d->filterText.clear();
    } else {
        auto parsed = FilterExpression::Parse(text, *d->table, error);
        if (!parsed)
            return false;
        d->filter = std::move(parsed);
        d->filterText = text;
    }
    if (d->active && d->filtered)
        First();
    return true;
}

QString ClientDataSet::Filter() const
{
    return d->filterText;
}

void ClientDataSet::SetFiltered(bool on)
{
    d->filtered = on;
    if (d->active)
        First();
}

bool ClientDataSet::Filtered() const
{
    return d->filtered;
}

// ---- navigation ----

void ClientDataSet::First()
{
    d->RequireActive();
    if (d->editState != Impl::EditState::Browse)
        Post();
    d->Rebuild(true);
    d->seenMasterSlot = d->MasterSlot();
    d->seenMasterChangeCount = d->master ? d->master->GetTable()->ChangeCount() : 0;
    d->bof = true;
}

void ClientDataSet::Next()
{
    d->RequireActive();
    if (d->editState != Impl::EditState::Browse)
        Post();
    d->Refresh();
    if (d->slot < 0)
        return;
    d->bof = false;
    if (d->materialized) {
        ++d->position;
        d->SyncSlotFromPosition();
    } else {
        d->slot = d->PlainOrEnd(d->table->NextLiveSlot(d->slot + 1));
    }
}

void ClientDataSet::Last()
{
    d->RequireActive();
    if (d->editState != Impl::EditState::Browse)
        Post();
    d->Refresh();
    if (d->materialized) {
        d->position = std::max(0, static_cast<int>(d->rows.size()) - 1);
        d->SyncSlotFromPosition();
    } else {
        d->slot = d->table->PreviousLiveSlot(d->table->SlotCount() - 1);
    }
    d->bof = d->slot < 0;
}

bool ClientDataSet::Eof() const
{
    if (!d->active)
        return true;
    if (d->editState != Impl::EditState::Browse)
        return false;
    d->Refresh();
    return d->slot < 0;
}

bool ClientDataSet::Bof() const
{
    if (!d->active)
        return true;
    d->Refresh();
    return d->bof || d->RowCount() == 0;
}

int ClientDataSet::RecordCount() const
{
    if (!d->active)
        return 0;
    d->Refresh();
    return d->RowCount();
}

int ClientDataSet::CurrentSlot() const
{
    if (!d->active)
        return -1;
    if (d->editState != Impl::EditState::Browse)
        return d->editSlot;
    d->Refresh();
    return d->slot;
}

// ---- locate ----

namespace {

bool CellEquals(const Table& table, int slot, int field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return table.IsNull(slot, field);
    if (table.IsNull(slot, field))
        return false;
    bool ok = false;
    switch (table.Fields().at(field).type) {
    case FieldType::Integer: {
        const qint64 wanted = value.toLongLong(&ok);
        return ok && table.AsInteger(slot, field) == wanted;
    }
    case FieldType::Float: {
        const double wanted = value.toDouble(&ok);
        return ok && table.AsFloat(slot, field) == wanted;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const TDateTime wanted = value.metaType().id() == QMetaType::QDateTime
                                     ? FromQDateTime(value.toDateTime())
                                     : value.toDouble(&ok);
        if (value.metaType().id() == QMetaType::QDateTime)
            ok = true;
        return ok && DateTimeToMilliseconds(table.AsDateTime(slot, field)) ==
                         DateTimeToMilliseconds(wanted);
    }
    case FieldType::Text:
        return table.AsText(slot, field) == value.toString();
    case FieldType::Boolean:
        return table.AsBoolean(slot, field) == value.toBool();
    }
    return false;
}

} // namespace

bool ClientDataSet::Locate(const QString& columns, const std::vector<QVariant>& values)
{
    d->RequireActive();
    if (d->editState != Impl::EditState::Browse)
        Post();
    const QStringList names = columns.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty() || static_cast<std::size_t>(names.size()) != values.size())
        d->Fail(QStringLiteral("locate on \"%1\" needs one value per column").arg(columns));
    std::vector<int> fields;
    for (const QString& column : names)
        fields.push_back(d->Field(column.trimmed()));
    d->Refresh();
    const Table& table = *d->table;
    auto matches = [&](int s) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!CellEquals(table, s, fields[i], values[i]))
                return false;
        }
        return true;
    };

    int found = -1;
    bool ok = false;
    const qint64 firstValue = values[0].toLongLong(&ok);
    const bool useIndex = table.HasIndex(fields[0]) && ok && !values[0].isNull() &&
                          firstValue >= std::numeric_limits<qint32>::min() &&
                          firstValue <= std::numeric_limits<qint32>::max();
    if (useIndex) {
        int bestPosition = std::numeric_limits<int>::max();
        for (const int s : table.Find(fields[0], static_cast<qint32>(firstValue))) {
            if (!matches(s))
                continue;
            if (!d->materialized) {
                found = s;
                break;
            }
            const int position = d->PositionOf(s);
            if (position < static_cast<int>(d->rows.size()) && position < bestPosition) {
                bestPosition = position;
                found = s;
            }
        }
    } else if (d->materialized) {
        const auto it = std::find_if(d->rows.begin(), d->rows.end(), matches);
        found = it != d->rows.end() ? *it : -1;
    } else {
        for (int s = table.NextLiveSlot(0); s < table.SlotCount(); s = table.NextLiveSlot(s + 1)) {
            if (matches(s)) {
                found = s;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    d->GoTo(found);
    d->bof = false;
    return true;
}

bool ClientDataSet::Locate(const QString& column, qint32 value)
{
    return Locate(column, std::vector<QVariant>{QVariant(value)});
}

// ---- reading ----

bool ClientDataSet::IsNull(const QString& column) const
{
    return d->table->IsNull(d->CurrentRow(), d->Field(column));
}

qint32 ClientDataSet::AsInteger(const QString& column) const
{
    return d->table->AsInteger(d->CurrentRow(), d->Field(column));
}

double ClientDataSet::AsFloat(const QString& column) const
{
    return d->table->AsFloat(d->CurrentRow(), d->Field(column));
}

TDateTime ClientDataSet::AsDateTime(const QString& column) const
{
    return d->table->AsDateTime(d->CurrentRow(), d->Field(column));
}

QString ClientDataSet::AsText(const QString& column) const
{
    return d->table->AsText(d->CurrentRow(), d->Field(column));
}

bool ClientDataSet::AsBoolean(const QString& column) const
{
    return d->table->AsBoolean(d->CurrentRow(), d->Field(column));
}

// ---- writing ----

void ClientDataSet::Edit()
{
    d->RequireWritable();
    if (d->editState != Impl::EditState::Browse)
        return;
    const int row = d->CurrentRow();
    d->savedRow.clear();
    for (int field = 0; field < d->table->Fields().size(); ++field)
        d->savedRow.push_back(ReadCell(*d->table, row, field));
    d->editSlot = row;
    d->editState = Impl::EditState::Edit;
}

void ClientDataSet::Append()
{
    d->RequireWritable();
    if (d->editState != Impl::EditState::Browse)
        Post();
    const int row = d->table->AppendRow();
    d->editSlot = row;
    d->editState = Impl::EditState::Insert;
    d->bof = false;
    // A detail's new row belongs to the master's current row, as the link shows it.
    if (d->master) {
        const int masterSlot = d->MasterSlot();
        const int masterField = d->master->d->Field(d->masterColumn);
        if (masterSlot >= 0 && !d->master->GetTable()->IsNull(masterSlot, masterField))
            d->table->SetInteger(row, d->Field(d->detailColumn),
                                 d->master->GetTable()->AsInteger(masterSlot, masterField));
    }
}

void ClientDataSet::Post()
{
    if (d->editState == Impl::EditState::Browse)
        return;
    const int row = d->editSlot;
    d->ResumeBrowsing(d->table->IsLive(row) ? row : -1);
}

void ClientDataSet::Cancel()
{
    if (d->editState == Impl::EditState::Browse)
        return;
    const int row = d->editSlot;
    if (d->table->IsLive(row)) {
        if (d->editState == Impl::EditState::Insert) {
            d->table->DeleteRow(row);
        } else {
            for (int field = 0; field < static_cast<int>(d->savedRow.size()); ++field)
                WriteCell(*d->table, row, field, d->savedRow[field]);
        }
    }
    d->ResumeBrowsing(d->editState == Impl::EditState::Edit ? row : d->slot);
}

bool ClientDataSet::Editing() const
{
    return d->editState != Impl::EditState::Browse;
}

void ClientDataSet::SetNull(const QString& column)
{
    d->table->SetNull(d->EditingRow(), d->Field(column));
}

void ClientDataSet::SetInteger(const QString& column, qint32 value)
{
    d->table->SetInteger(d->EditingRow(), d->Field(column), value);
}

void ClientDataSet::SetFloat(const QString& column, double value)
{
    d->table->SetFloat(d->EditingRow(), d->Field(column), value);
}

void ClientDataSet::SetDateTime(const QString& column, TDateTime value)
{
    d->table->SetDateTime(d->EditingRow(), d->Field(column), value);
}

void ClientDataSet::SetText(const QString& column, const QString& value)
{
    d->table->SetText(d->EditingRow(), d->Field(column), value);
}

void ClientDataSet::SetBoolean(const QString& column, bool value)
{
    d->table->SetBoolean(d->EditingRow(), d->Field(column), value);
}

void ClientDataSet::Delete()
{
    d->RequireWritable();
    if (d->editState == Impl::EditState::Insert) {
        Cancel();
        return;
    }
    if (d->editState == Impl::EditState::Edit)
        Cancel();
    const int row = d->CurrentRow();
    d->table->DeleteRow(row);
    // The view loses exactly this row, so it is updated in place rather than rebuilt.
    if (d->materialized) {
        d->rows.erase(d->rows.begin() + d->position);
        d->positionOfSlot.clear();
        d->SyncSlotFromPosition();
    } else {
        d->slot = d->PlainOrEnd(d->table->NextLiveSlot(row + 1));
    }
    d->MarkSeen();
}

} // namespace vardomel
