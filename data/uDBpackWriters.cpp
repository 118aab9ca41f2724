// The table writers: one per table, each writing a list of row records and allocating the
// ids of new rows.

#include "data/uDBpack.h"

#include "data/uDmFiles.h"

#include <algorithm>
#include <limits>

using vardomel::ClientDataSet;
using vardomel::DataSetError;
using vardomel::Table;
using vardomel::TDateTime;

namespace {

// The field numbers of the columns a writer names, in the order it names them: every row of
// one write names the same columns, so each name is looked up once, not once a row.
class ColumnFields
{
public:
    // Only a reference to the table is kept, so the table must outlive the cache; WriteRecords and
    // TemplateBodyRow each make one that lasts for a single call.
    explicit ColumnFields(const Table& table) : table_(table) {}

    // The field of the n-th column named, -1 when the table lacks it.
    int Field(std::size_t n, const char* column)
    {
        // The name is compared as a pointer, not as text. Each row of one write passes the same
        // literal at the same position, so from the second row on no lookup is made. A different
        // pointer at that position falls through to a fresh lookup.
        if (n < names_.size() && names_[n] == column)
            return fields_[n];
        const int field = table_.FieldIndex(QLatin1String(column));
        // A position already held by another name is overwritten. A changed order of calls then
        // costs extra lookups, but the field returned is still the right one.
        if (n < names_.size()) {
            names_[n] = column;
            fields_[n] = field;
        } else if (n == names_.size()) {
            names_.push_back(column);
            fields_.push_back(field);
        }
        return field;
    }

private:
    const Table& table_;
    std::vector<const char*> names_;
    std::vector<int> fields_;
};

// Writes columns of one table row by name. A column the table file lacks is left alone, as
// the row readers leave the member of a missing column.
class RowWriter
{
public:
    // A RowWriter is made fresh for each row, so its count of columns named starts again at 0,
    // while the shared ColumnFields keeps its cache across rows.
    RowWriter(Table& table, int slot, ColumnFields& fields)
        : table_(table), slot_(slot), fields_(fields)
    {
    }

    // A column the table lacks still uses up its position, because Field advances named_ before
    // the check. The columns after it keep the positions cached for them.
    void Set(const char* column, int value)
    {
        if (const int field = Field(column); field >= 0)
            table_.SetInteger(slot_, field, value);
    }
    void SetFloat(const char* column, double value)
    {
        if (const int field = Field(column); field >= 0)
            table_.SetFloat(slot_, field, value);
    }
    void SetDateTime(const char* column, TDateTime value)
    {
        if (const int field = Field(column); field >= 0)
            table_.SetDateTime(slot_, field, value);
    }
    void SetText(const char* column, const QString& value)
    {
        if (const int field = Field(column); field >= 0)
            table_.SetText(slot_, field, value);
    }

private:
    // The n-th call on this row asks for position n. A column writer must therefore name its
    // columns in the same order on every row to profit from the cache.
    int Field(const char* column) { return fields_.Field(named_++, column); }

    Table& table_;
    int slot_;
    ColumnFields& fields_;
    std::size_t named_ = 0;
};

// How a table's writer finds the id of a new row.
enum class IdRule
{
    LargestPlus100, // largest positive id + 100; 101 when there is none
    Folders,        // largest + 100 when above 100, else 101; a library keeps its own id
    Given,          // the record's id as it stands
};

// Which id mode 2 looks up before it appends.
enum class InsertLookup
{
    RecordId, // the record's own id: an existing row is updated
    NewId,    // the id just allocated: in effect always a new row
};

// Each Write... method builds one static description of its table. WriteRecords reads and sets the
// record's id only through the member pointer id. This lets TDOCUMENT serve both DOCUMENTS and
// TEMPLDOCS, and TFOLDER serve both FOLDERS and TEMPLATES, each under a different id column.
template <typename Record> struct TableWriter
{
    const char* dataSet;
    int tableCode;
    const char* idColumn;
    int Record::*id;
    IdRule idRule;
    InsertLookup lookup;
    void (*writeColumns)(RowWriter&, const Record&);
    // Anything written besides the row, once the row holds its final id.
    void (*writeExtra)(TdmFiles&, const Record&) = nullptr;
};

// Overload resolution prefers this non-template overload for a TFOLDER, so only folder records
// report their category; every other record type gets the template's -1.
int LibraryCategoryOf(const TFOLDER& folder)
{
    return folder.FOLDCATEGORY;
}
template <typename Record> int LibraryCategoryOf(const Record&)
{
    return -1;
}

// Worked values: a largest of 0 or below gives 101, and 250 gives 350. An id within 100 of the int
// maximum leaves no room, and RunWriter turns the throw into kOtherDbError.
int NextLargestPlus100(int largest)
{
    if (largest <= 0)
        return 101;
    if (largest > std::numeric_limits<int>::max() - 100)
        throw DataSetError("no id is left in the table");
    return largest + 100;
}

// largest is the largest id already in the column, or 0 when there is none. Compared with
// LargestPlus100: with largest 60, folders get 101 while other tables get 160; with largest 250,
// both rules give 350. A library folder whose own id is positive keeps that id.
template <typename Record>
int AllocateId(const TableWriter<Record>& writer, const Record& record, int largest)
{
    switch (writer.idRule) {
    case IdRule::Given:
        return record.*writer.id;
    case IdRule::Folders:
        if (LibraryCategoryOf(record) == TDbpack::kLibraryCategory && record.*writer.id > 0)
            return record.*writer.id;
        return largest > 100 ? NextLargestPlus100(largest) : 101;
    case IdRule::LargestPlus100:
        // Falls through to the shared LargestPlus100 return below.
        break;
    }
    return NextLargestPlus100(largest);
}

// A record whose id is not positive never matches a row when inserting.
int FindRow(const Table& table, int idField, int id, bool positiveOnly)
{
    // With positiveOnly, an inserted record whose id is 0 or negative always gets a new row, even
    // if some row holds that id. Updates pass false, so they can match any id.
    if (positiveOnly && id <= 0)
        return -1;
    return table.FindFirst(idField, id);
}

// Writes every record of the list into its table; returns the count of rows written.
template <typename Record, typename List>
int WriteRecords(TDbpack& pack, int mode, List& list, const TableWriter<Record>& writer)
{
    TdmFiles& files = pack.Files();
    ClientDataSet& dataSet = files.DataSet(QString::fromLatin1(writer.dataSet));
    // Rows are written straight into the data set's table by slot, not through its cursor.
    Table& table = *dataSet.GetTable();
    const int idField = table.RequireField(QString::fromLatin1(writer.idColumn));

    // One scan per call; the ids appended since then are followed as they are written.
    int largest = 0;
    // Writers with the Given rule neither scan the column nor note its largest id; their records
    // keep the ids they carry.
    const bool allocates = mode == TDbpack::kModeInsert && writer.idRule != IdRule::Given;
    if (allocates)
        largest = pack.LargestId(dataSet, QString::fromLatin1(writer.idColumn));

    // Thousands of new rows at a time move the table's storage once, not at each doubling.
    constexpr std::size_t kReservedFrom = 64;
    // The reservation counts rows that will only be updated too, and a list size beyond the int
    // range is clamped.
    if (mode == TDbpack::kModeInsert && list.size() >= kReservedFrom)
        table.ReserveRows(int(std::min<std::size_t>(list.size(), std::numeric_limits<int>::max())));
    int count = 0;
    // One cache serves the whole call and is shared by every RowWriter below.
    ColumnFields fields(table);
    for (const std::unique_ptr<Record>& record : list) {
        // Empty entries of the list are skipped and not counted.
        if (!record)
            continue;
        int slot = -1;
        if (mode == TDbpack::kModeUpdate) {
            // An update whose id matches no row is skipped: no row is appended and it is not
            // counted.
            slot = FindRow(table, idField, (*record).*writer.id, false);
            if (slot < 0)
                continue;
        } else {
            // The id is allocated before it is known whether a row will be appended. A RecordId
            // writer that finds its row leaves the new id unused, and the record keeps its own id.
            const int newId = AllocateId(writer, *record, largest);
            // For NewId writers the lookup below is therefore of the just-allocated id, and the
            // record's previous id is replaced before any row is found.
            if (writer.lookup == InsertLookup::NewId)
                (*record).*writer.id = newId;
            // An id above the largest of the whole column is nowhere yet: no lookup of a row
            // that cannot be there (thousands of rows at a time). A filtered view's largest is
            // its own rows'.
            const bool surelyNew = writer.lookup == InsertLookup::NewId &&
                                   writer.idRule == IdRule::LargestPlus100 && !dataSet.Filtered() &&
                                   newId > largest;
            slot = surelyNew ? -1 : FindRow(table, idField, (*record).*writer.id, true);
            // Worked example: with largest 250, three new attribute records get ids 350, 450 and
            // 550, because largest follows each appended id.
            if (slot < 0) {
                slot = table.AppendRow();
                table.SetInteger(slot, idField, newId);
                (*record).*writer.id = newId;
                largest = std::max(largest, newId);
            }
        }
        // The count covers updated and appended rows alike; RunWriter saves the table only when
        // the count is above 0.
        ++count;
        // A new RowWriter for each row restarts the column positions at 0.
        RowWriter row(table, slot, fields);
        writer.writeColumns(row, *record);
        if (writer.writeExtra)
            writer.writeExtra(files, *record);
    }
    // The memo is written after the appends, with the table's current change count. The next
    // insert into this table then takes the largest id from memory instead of scanning.
    if (allocates)
        pack.NoteLargestId(dataSet, QString::fromLatin1(writer.idColumn), largest);
    return count;
}

// The unit of work around a writer: saves the table once when rows were written, and turns
// whatever the table layer throws into a result code.
template <typename Record, typename List>
int RunWriter(TDbpack& pack, int mode, List& list, const TableWriter<Record>& writer)
{
    // Any mode other than update or insert is refused before a unit of work opens, so nothing is
    // rolled back or saved.
    if (mode != TDbpack::kModeUpdate && mode != TDbpack::kModeInsert)
        return TDbpack::kWrongParameters;
    // When another OperationScope is already open, this one only nests; the commit or rollback
    // happens when the outermost scope ends.
    TDbpack::OperationScope scope(pack);
    int result = 0;
    try {
        result = WriteRecords(pack, mode, list, writer);
        // Inside an open scope SaveTable commits nothing yet; it only moves the table's views back
        // to their first rows.
        if (result > 0)
            pack.SaveTable(writer.tableCode);
    } catch (const DataSetError&) {
        // Every exception ends as this result. Finish keeps work only for a result of 0 or more,
        // so rows written before the throw are taken back.
        result = TDbpack::kOtherDbError;
    } catch (const std::exception&) {
        result = TDbpack::kOtherDbError;
    }
    // This runs after a failure too. Records were given their ids in place before any throw,
    // whether or not their rows survive the rollback.
    if (mode == TDbpack::kModeInsert)
        list.Reindex(); // records of the list changed their ids in place
    // Finish returns the commit's failure code when the commit fails, and result otherwise.
    return scope.Finish(result);
}

// ---- the columns of each table, the id column excepted ----

void ArchParameterColumns(RowWriter& row, const TARCHPARAMETERS& p)
{
    // WriteRecords sets the id column; these functions set the other columns. Their fixed order is
    // the order that ColumnFields caches by position.
    row.Set("PARAGROUP", p.PARAGROUP);
    row.Set("PARAVALUE", p.PARAVALUE);
    row.SetText("PARANAME", p.PARANAME);
    row.SetText("PARACOMMENT", p.PARACOMMENT);
    row.Set("PARAICON", p.PARAICON);
}

void AttributeColumns(RowWriter& row, const TATTRIBUTES& a)
{
    row.Set("ATRMASTERID", a.ATRMASTERID);
    row.Set("ATRMASTESSNS", a.ATRMASTESSNS);
    row.Set("ATRGRPPAGE", a.ATRGRPPAGE);
    row.Set("ATRPAGEORDR", a.ATRPAGEORDR);
    row.Set("ATRKIND", a.ATRKIND);
    row.SetText("ATRPREFKS", a.ATRPREFKS);
    row.Set("ATRINTG", a.ATRINTG);
    row.SetFloat("ATRFLOAT", a.ATRFLOAT);
    row.SetText("ATRSTRING", a.ATRSTRING);
    row.SetDateTime("ATRDATE", a.ATRDATE);
    row.SetText("ATRSUFKS", a.ATRSUFKS);
    row.Set("ATRWHOID", a.ATRWHOID);
    row.SetDateTime("ATRWHENID", a.ATRWHENID);
}

void DeptmentColumns(RowWriter& row, const TDEPTMENT& d)
{
    row.Set("DEPTPARNTID", d.DEPTPARNTID);
    row.Set("DEPTMANGRID", d.DEPTMANGRID);
    row.SetText("DEPTSHRT", d.DEPTSHRT);
    row.SetText("DEPTNAME", d.DEPTNAME);
    row.Set("DEPTWHOID", d.DEPTWHOID);
    row.SetDateTime("DEPTWHEN", d.DEPTWHEN);
}

// Documents and template documents: the same layout under two sets of names, id first.
using DocumentNames = const char* const[11];
// Index 0 names the id column, which WriteRecords writes and DocumentLayoutColumns skips. Both
// arrays list the same record member at each index.
constexpr DocumentNames kDocumentColumns = {
    "DOCID",    "DOCFOLDID", "DOCKINDID",   "DOCEXTNID",   "DOCCODELOCAL", "DOCNAMELOCAL",
    "DOCWHOID", "DOCWHENID", "DOCLOCORDER", "DOCLIFESTUS", "DOCSUCSORID"};
constexpr DocumentNames kTemplateDocumentColumns = {
    "TMDCID",    "TMDCFOLDID", "TMDCKINDID",   "TMDCEXTNID",   "TMDCCODE",    "TMDCNAME",
    "TMDCWHOID", "TMDCWHEN",   "TMDCLOCORDER", "TMDCLIFESTUS", "TMDCSUCSORID"};

// n is a reference to an array of exactly 11 names, so a shorter list of names does not compile.
void DocumentLayoutColumns(RowWriter& row, const TDOCUMENT& d, DocumentNames& n)
{
    row.Set(n[1], d.DOCFOLDID);
    row.Set(n[2], d.DOCKINDID);
    row.Set(n[3], d.DOCEXTNID);
    row.SetText(n[4], d.DOCCODELOCAL);
    row.SetText(n[5], d.DOCNAMELOCAL);
    row.Set(n[6], d.DOCWHOID);
    row.SetDateTime(n[7], d.DOCWHENID);
    row.Set(n[8], d.DOCLOCORDER);
    row.Set(n[9], d.DOCLIFESTUS);
    row.Set(n[10], d.DOCSUCSORID);
}

void DocumentColumns(RowWriter& row, const TDOCUMENT& d)
{
    DocumentLayoutColumns(row, d, kDocumentColumns);
}

void TemplateDocumentColumns(RowWriter& row, const TDOCUMENT& d)
{
    DocumentLayoutColumns(row, d, kTemplateDocumentColumns);
}

// The body row of a template document: its size and extension as the record carries them.
void TemplateBodyRow(TdmFiles& files, const TDOCUMENT& d)
{
    Table& bodies = *files.DataSet(QStringLiteral("TEMPLBODIES")).GetTable();
    // The body row is keyed by TMBDID, equal to the document's id: an existing row is updated,
    // otherwise one is appended.
    const int keyField = bodies.RequireField(u"TMBDID");
    int slot = bodies.FindFirst(keyField, d.DOCID);
    if (slot < 0) {
        slot = bodies.AppendRow();
        bodies.SetInteger(slot, keyField, d.DOCID);
    }
    // This row has a cache of its own, because the writer's shared cache belongs to the TEMPLDOCS
    // table.
    ColumnFields fields(bodies);
    RowWriter row(bodies, slot, fields);
    // The size is clamped into the int range; for example, 5,000,000,000 becomes 2,147,483,647. A
    // negative size is kept as it is.
    const qint64 size = std::clamp<qint64>(d.BodySize, std::numeric_limits<qint32>::min(),
                                           std::numeric_limits<qint32>::max());
    row.Set("TMBDSIZE", int(size));
    row.SetText("TMBDEXTENT", d.BodyExtension);
    // The template document's id is also written into a TMDCID column when the body table has one.
    row.Set("TMDCID", d.DOCID);
}

void EmployeeColumns(RowWriter& row, const TEMPLOYEE& e)
{
    row.SetText("EMPSHRTNAME", e.EMPSHRTNAME);
    row.SetText("EMPUSERNAME", e.EMPUSERNAME);
    row.SetText("EMPPASSWORD", e.EMPPASSWORD);
    row.SetText("EMPNAME", e.EMPNAME);
    row.SetText("EMPADDRESS", e.EMPADDRESS);
    row.SetText("EMPPHONE", e.EMPPHONE);
    row.SetText("EMPOSITION", e.EMPOSITION);
    row.Set("EMPMGR", e.EMPMGR);
    row.Set("EMPDEPTID", e.EMPDEPTID);
    row.SetDateTime("EMPCHANGEDATE", e.EMPCHANGEDATE);
    row.Set("EMPCHANGEWHO", e.EMPCHANGEWHO);
}

// Folders and templates: the same layout under two sets of names, id first.
using FolderNames = const char* const[12];
// As with documents, index 0 is the id column, and the folder layout uses indices 1 to 11.
constexpr FolderNames kFolderColumns = {
    "FOLDID",   "FOLDMASTERID", "FOLDSUCSORID", "FOLDLIFESTTUS", "FOLDCODE",     "FOLDNAME",
    "FOLDPAR3", "FOLDPAR4",     "FOLDTWHOID",   "FOLDWHENID",    "FOLDLOCORDER", "FOLDCATEGORY"};
constexpr FolderNames kTemplateColumns = {"TEMPLID",        "TEMPLMASTERID", "TEMPSUCSORID",
                                          "TEMPLLIFESTTUS", "TEMPLCODE",     "TEMPLNAME",
                                          "TEMPLPAR3",      "TEMPLPAR4",     "TEMPLWHOID",
                                          "TEMPLWHEN",      "TEMPLLOCORDER", "TEMPLCATEGORY"};

void FolderLayoutColumns(RowWriter& row, const TFOLDER& f, FolderNames& n)
{
    row.Set(n[1], f.FOLDMASTERID);
    row.Set(n[2], f.FOLDSUCSORID);
    row.Set(n[3], f.FOLDLIFESTTUS);
    row.SetText(n[4], f.FOLDCODE);
    row.SetText(n[5], f.FOLDNAME);
    row.SetText(n[6], f.FOLDPAR3);
    row.SetText(n[7], f.FOLDPAR4);
    row.Set(n[8], f.FOLDTWHOID);
    row.SetDateTime(n[9], f.FOLDWHENID);
    row.Set(n[10], f.FOLDLOCORDER);
    row.Set(n[11], f.FOLDCATEGORY);
}

void FolderColumns(RowWriter& row, const TFOLDER& f)
{
    FolderLayoutColumns(row, f, kFolderColumns);
}

void TemplateColumns(RowWriter& row, const TFOLDER& f)
{
    FolderLayoutColumns(row, f, kTemplateColumns);
}

void OwnerColumns(RowWriter& row, const TOWNERS& o)
{
    row.Set("WRMASTER", o.WRMASTER);
    row.Set("WREMPID", o.WREMPID);
    row.SetText("WRNAME", o.WRNAME);
    row.Set("WRGFA", o.WRGFA);
    row.Set("WRLFA", o.WRLFA);
    row.Set("WRGDA", o.WRGDA);
    row.Set("WRLDA", o.WRLDA);
    row.Set("WRWHOID", o.WRWHOID);
    row.SetDateTime("WRWHENID", o.WRWHENID);
}

void OwnershipColumns(RowWriter& row, const TOWNERSHIPS& o)
{
    row.Set("WSMASTESSNS", o.WSMASTESSNS);
    row.Set("WSWRID", o.WSWRID);
    row.Set("WSWHOID", o.WSWHOID);
    row.SetDateTime("WSWHENID", o.WSWHENID);
}

void StampColumns(RowWriter& row, const TSTAMPATTRS& s)
{
    row.Set("STMASTERID", s.STMASTERID);
    row.Set("STMASTESSNS", s.STMASTESSNS);
    row.Set("STGRPPAGE", s.STGRPPAGE);
    row.Set("STPAGEORDR", s.STPAGEORDR);
    row.Set("STLABELID", s.STLABELID);
    row.Set("STATRVALUEID", s.STATRVALUEID);
    row.Set("STPOSITIONID", s.STPOSITIONID);
    row.Set("STFUNCTID", s.STFUNCTID);
    row.Set("STACTORID", s.STACTORID);
    row.SetDateTime("STDUEDATE", s.STDUEDATE);
    row.SetDateTime("STACTDATE", s.STACTDATE);
    row.Set("STSETBYID", s.STSETBYID);
    row.SetDateTime("STSETWHEN", s.STSETWHEN);
}

void ShowTypeColumns(RowWriter& row, const TSHOWTYPE& s)
{
    row.SetText("SHMACHINE", s.SHMACHINE);
    row.Set("SHCLIENTID", s.SHCLIENTID);
    row.SetText("SHEXTENT", s.SHEXTENT);
    row.Set("SHKIND", s.SHKIND);
    row.SetText("SHCOMMAND", s.SHCOMMAND);
    row.SetText("SHEDEDITOR", s.SHEDEDITOR);
}

void TeamColumns(RowWriter& row, const TTEAMS& t)
{
    row.Set("TMMASTERID", t.TMMASTERID);
    row.Set("TMMASTESSNS", t.TMMASTESSNS);
    row.Set("TMEMPID", t.TMEMPID);
    row.Set("TMPFA", t.TMPFA);
    row.Set("TMPDA", t.TMPDA);
    row.Set("TMWHOID", t.TMWHOID);
    row.SetDateTime("TMWHEN", t.TMWHEN);
}

} // namespace

// ---- id allocation ----

TDbpack::LargestIdMemo* TDbpack::FindLargestIdMemo(const Table& table, int field)
{
    // Memos are keyed by the table's address and the field index, and are searched linearly.
    for (LargestIdMemo& memo : largestIds_) {
        if (memo.table == &table && memo.field == field)
            return &memo;
    }
    return nullptr;
}

// Returns the largest id of a column. It comes from a memo while the table is unchanged since the
// memo was noted; otherwise a full scan finds it and notes it.
int TDbpack::LargestId(ClientDataSet& table, const QString& column)
{
    // An inactive data set has no rows to ask, and ColumnMinMax then answers 0.
    const Table* rows = table.Active() ? table.GetTable() : nullptr;
    const int field = rows ? rows->FieldIndex(column) : -1;
    // A filtered view shows some rows only: its answer is not the table's.
    if (field < 0 || table.Filtered())
        return ColumnMinMax(table, column).Largest;
    const LargestIdMemo* memo = FindLargestIdMemo(*rows, field);
    // The memo is used only while both the table's change count and its schema version match the
    // noted ones; any change to the table forces a new scan.
    if (memo && memo->changes == rows->ChangeCount() && memo->schema == rows->SchemaVersion())
        return memo->largest;
    const int largest = ColumnMinMax(table, column).Largest;
    NoteLargestId(table, column, largest);
    return largest;
}

void TDbpack::NoteLargestId(ClientDataSet& table, const QString& column, int largest)
{
    // Filtered views and missing columns are never noted, so LargestId never answers them from
    // memory. A negative largest is stored as 0.
    const Table* rows = table.Active() ? table.GetTable() : nullptr;
    const int field = rows ? rows->FieldIndex(column) : -1;
    if (field < 0 || table.Filtered())
        return;
    LargestIdMemo* memo = FindLargestIdMemo(*rows, field);
    if (!memo)
        memo = &largestIds_.emplace_back();
    *memo = {rows, field, rows->ChangeCount(), rows->SchemaVersion(), std::max(0, largest)};
}

// Both ends are 0 for an inactive data set, a missing column, an empty table or any exception.
// Values that cannot be read as integers are skipped, and a non-positive result is reported as 0.
// For example, ids 120 and 250 give Smallest 120 and Largest 250, while ids -5, 0 and 250 give
// Smallest 0 and Largest 250.
TDbpack::ColumnRange TDbpack::ColumnMinMax(ClientDataSet& table, const QString& column)
{
    ColumnRange range;
    try {
        if (!table.Active())
            return range;
        const Table& rows = *table.GetTable();
        const int field = rows.FieldIndex(column);
        if (field < 0)
            return range; // no row can be read
        int smallest = -1;
        int largest = -1;
        const auto take = [&](int slot) {
            int value = 0;
            try {
                value = rows.AsInteger(slot, field);
            } catch (const DataSetError&) {
                return;
            }
            if (smallest == -1 || value < smallest)
                smallest = value;
            if (largest == -1 || value > largest)
                largest = value;
        };
        // An unfiltered data set shows every live row: they are walked by slot, without the
        // cursor's bookkeeping for each of hundreds of thousands of rows.
        if (table.Filtered()) {
            // A filtered view is walked with its cursor, which is left past its last row.
            for (table.First(); !table.Eof(); table.Next())
                take(table.CurrentSlot());
        } else {
            // NextLiveSlot skips deleted slots; the walk ends once it returns a slot at or beyond
            // SlotCount.
            for (int slot = rows.NextLiveSlot(0); slot < rows.SlotCount();
                 slot = rows.NextLiveSlot(slot + 1))
                take(slot);
        }
        range.Smallest = smallest > 0 ? smallest : 0;
        range.Largest = largest > 0 ? largest : 0;
    } catch (const std::exception&) {
        return ColumnRange{};
    }
    return range;
}

// ---- the writers ----

int TDbpack::WriteArchParameters(int mode, TArchParameterList& list)
{
    // Given with RecordId: a parameter keeps the id it carries. On insert, a positive id already
    // in the table updates that row instead of adding one.
    static const TableWriter<TARCHPARAMETERS> writer{
        "ARCHPARAMETERS",         ARCHPARAMETERS_CODE, "PARAID",
        &TARCHPARAMETERS::PARAID, IdRule::Given,       InsertLookup::RecordId,
        ArchParameterColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteAttributes(int mode, TAttributeList& list)
{
    // NewId: every inserted attribute gets a fresh id, which is written back into its record. An
    // insert therefore never updates an existing row of an unfiltered table.
    static const TableWriter<TATTRIBUTES> writer{
        "ATTRIBUTES",           ATTRIBUTES_CODE,     "ATRID",         &TATTRIBUTES::ATRID,
        IdRule::LargestPlus100, InsertLookup::NewId, AttributeColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteDepartments(int mode, TDeptmentList& list)
{
    static const TableWriter<TDEPTMENT> writer{
        "DEPTMENTS",         DEPTMENTS_CODE, "DEPTID", &TDEPTMENT::DEPTID, IdRule::LargestPlus100,
        InsertLookup::NewId, DeptmentColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteDocuments(int mode, TDocumentList& list)
{
    // RecordId: an inserted document whose positive id already exists updates that row; one with
    // an id of 0 or below gets a new id.
    static const TableWriter<TDOCUMENT> writer{
        "DOCUMENTS",       DOCUMENTS_CODE,         "DOCID",
        &TDOCUMENT::DOCID, IdRule::LargestPlus100, InsertLookup::RecordId,
        DocumentColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteEmployees(int mode, TEmployeeList& list)
{
    static const TableWriter<TEMPLOYEE> writer{
        "EMPLOYEES",       EMPLOYEES_CODE,         "EMPID",
        &TEMPLOYEE::EMPID, IdRule::LargestPlus100, InsertLookup::RecordId,
        EmployeeColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteFolders(int mode, TFolderList& list)
{
    // This is the only writer with the Folders rule, which lets a library folder keep its own
    // positive id.
    static const TableWriter<TFOLDER> writer{"FOLDERS",        FOLDERS_CODE,    "FOLDID",
                                             &TFOLDER::FOLDID, IdRule::Folders, InsertLookup::NewId,
                                             FolderColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteOwners(int mode, TOwnerList& list)
{
    static const TableWriter<TOWNERS> writer{"OWNERS",
                                             OWNERS_CODE,
                                             "WRID",
                                             &TOWNERS::WRID,
                                             IdRule::LargestPlus100,
                                             InsertLookup::RecordId,
                                             OwnerColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteOwnerships(int mode, TOwnershipList& list)
{
    // The id column of ownerships is WSMASTERID, so inserts and updates match rows by it.
    static const TableWriter<TOWNERSHIPS> writer{
        "OWNERSHIPS",           OWNERSHIPS_CODE,        "WSMASTERID",    &TOWNERSHIPS::WSMASTERID,
        IdRule::LargestPlus100, InsertLookup::RecordId, OwnershipColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteStamps(int mode, TStampList& list)
{
    static const TableWriter<TSTAMPATTRS> writer{
        "STAMPATTRS",           STAMPATTRS_CODE,        "STATTRID",  &TSTAMPATTRS::STATTRID,
        IdRule::LargestPlus100, InsertLookup::RecordId, StampColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteShowTypes(int mode, TShowTypeList& list)
{
    static const TableWriter<TSHOWTYPE> writer{
        "SHOWTYPES",      SHOWTYPES_CODE,         "SHID",
        &TSHOWTYPE::SHID, IdRule::LargestPlus100, InsertLookup::RecordId,
        ShowTypeColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteTeams(int mode, TTeamList& list)
{
    static const TableWriter<TTEAMS> writer{"TEAMS",
                                            TEAMS_CODE,
                                            "TMID",
                                            &TTEAMS::TMID,
                                            IdRule::LargestPlus100,
                                            InsertLookup::RecordId,
                                            TeamColumns};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteTemplateDocuments(int mode, TDocumentList& list)
{
    // This is the only writer with extra work: after each row, TemplateBodyRow writes the matching
    // body row.
    static const TableWriter<TDOCUMENT> writer{"TEMPLDOCS",
                                               TEMPLDOCS_CODE,
                                               "TMDCID",
                                               &TDOCUMENT::DOCID,
                                               IdRule::LargestPlus100,
                                               InsertLookup::RecordId,
                                               TemplateDocumentColumns,
                                               TemplateBodyRow};
    return RunWriter(*this, mode, list, writer);
}

int TDbpack::WriteTemplates(int mode, TFolderList& list)
{
    // Templates share TFOLDER and its FOLDID member with folders, but use the plain LargestPlus100
    // rule, so a library category does not let a template keep its own id.
    static const TableWriter<TFOLDER> writer{
        "TEMPLATES",      TEMPLATES_CODE,         "TEMPLID",
        &TFOLDER::FOLDID, IdRule::LargestPlus100, InsertLookup::RecordId,
        TemplateColumns};
    return RunWriter(*this, mode, list, writer);
}
