/*
 * Turns one table row at a time into a newly allocated record, either from a slot of a table or
 * from a data set's current row, where a data set that is inactive or past its end yields an
 * initialised record. Each record type has a fixed array of column names, and a fill function
 * calls a RowReader once for each name in that order. ReadRecordAt maps the names to the table's
 * column positions and builds the record. Folder and document readers then add rights from
 * FillAccessRights and body sizes from ReadBody. ReadBody uses the BodyFolderOpen handle that is
 * open on the current thread, if there is one.
 */
#include "data/uDBpack.h"

#include "data/uBodyFiles.h"
#include "data/uColumnPositions.h"
#include "data/uDmFiles.h"

#include <type_traits>

using vardomel::ClientDataSet;
using vardomel::Table;
using vardomel::TDateTime;

namespace {

// The object kinds passed to FillAccessRights, which say whether the id it gets is a folder or a
// document.
constexpr int kFolderKind = 1;
constexpr int kDocumentKind = 2;
// The rights code given to every template folder and template document row, since templates carry
// no owner.
constexpr int kOwnerlessRightsCode = 200;
// The DOCLIFESTUS value that marks a template document as a shortcut; such a row gets no body
// lookup and keeps its initial owner and rights members.
constexpr int kTemplateShortcut = 1524;

// The slot of a data set's current row, or -1 past its last row.
int SlotOf(ClientDataSet& dataSet)
{
    // An inactive data set also gives -1, so each Row reader then returns an initialised record
    // rather than reading a slot.
    return dataSet.Active() && !dataSet.Eof() ? dataSet.CurrentSlot() : -1;
}

// Reads one row's columns in the order of a layout, each into the next member. A column the
// table file lacks leaves its member at its initial value and sets *missedAColumn.
template <std::size_t N> class RowReader
{
public:
    // fields holds one column position per name and must outlive the reader; missedAColumn must
    // point to a flag, because Next writes to it whenever a position is negative.
    RowReader(const Table& table, int slot, const std::array<int, N>& fields, bool* missedAColumn)
        : table_(table), slot_(slot), fields_(fields), missedAColumn_(missedAColumn)
    {
    }

    // Each call uses the next position in fields, so a fill must call once per name and in the
    // names' order; calls out of step put one column's value into another member without any
    // error.
    RowReader& Int(int& member)
    {
        if (const int field = Next(); field >= 0)
            member = table_.AsInteger(slot_, field);
        return *this;
    }
    RowReader& Float(double& member)
    {
        if (const int field = Next(); field >= 0)
            member = table_.AsFloat(slot_, field);
        return *this;
    }
    RowReader& Date(TDateTime& member)
    {
        if (const int field = Next(); field >= 0)
            member = table_.AsDateTime(slot_, field);
        return *this;
    }
    template <int Capacity> RowReader& Text(FixedText<Capacity>& member)
    {
        if (const int field = Next(); field >= 0)
            member = table_.AsText(slot_, field);
        return *this;
    }

private:
    int Next()
    {
        const int field = fields_[next_++];
        // A negative position means the table lacks that column; the member keeps whatever the
        // record already held.
        if (field < 0)
            *missedAColumn_ = true;
        return field;
    }

    const Table& table_;
    int slot_;
    const std::array<int, N>& fields_;
    bool* missedAColumn_;
    std::size_t next_ = 0;
};

// The columns of a folder row, under the folder or the template names.
void ReadFolderColumns(RowReader<12> row, TFOLDER& f)
{
    // The reader is a copy owned by this function, and all three statements chain on that same
    // copy, so its position carries on from FOLDID at index 0 to FOLDCATEGORY at index 11.
    row.Int(f.FOLDID).Int(f.FOLDMASTERID).Int(f.FOLDSUCSORID).Int(f.FOLDLIFESTTUS);
    row.Text(f.FOLDCODE).Text(f.FOLDNAME).Text(f.FOLDPAR3).Text(f.FOLDPAR4);
    row.Int(f.FOLDTWHOID).Date(f.FOLDWHENID).Int(f.FOLDLOCORDER).Int(f.FOLDCATEGORY);
}

// The columns of a document row, under the document or the template document names.
void ReadDocumentColumns(RowReader<11> row, TDOCUMENT& d)
{
    // Like ReadFolderColumns, this serves two name arrays with the same order of kinds: Int, Int,
    // Int, Int, Text, Text, Int, Date, Int, Int, Int.
    row.Int(d.DOCID).Int(d.DOCFOLDID).Int(d.DOCKINDID).Int(d.DOCEXTNID);
    row.Text(d.DOCCODELOCAL).Text(d.DOCNAMELOCAL).Int(d.DOCWHOID).Date(d.DOCWHENID);
    row.Int(d.DOCLOCORDER).Int(d.DOCLIFESTUS).Int(d.DOCSUCSORID);
}

// Index i of this array and of kTemplateColumns is the i-th call in ReadFolderColumns; for example
// index 9, FOLDWHENID or TEMPLWHEN, is read by Date. Any change must keep both arrays and that
// function aligned.
constexpr std::array<const char*, 12> kFolderColumns = {
    "FOLDID",   "FOLDMASTERID", "FOLDSUCSORID", "FOLDLIFESTTUS", "FOLDCODE",     "FOLDNAME",
    "FOLDPAR3", "FOLDPAR4",     "FOLDTWHOID",   "FOLDWHENID",    "FOLDLOCORDER", "FOLDCATEGORY"};
constexpr std::array<const char*, 12> kTemplateColumns = {
    "TEMPLID",    "TEMPLMASTERID", "TEMPSUCSORID",  "TEMPLLIFESTTUS",
    "TEMPLCODE",  "TEMPLNAME",     "TEMPLPAR3",     "TEMPLPAR4",
    "TEMPLWHOID", "TEMPLWHEN",     "TEMPLLOCORDER", "TEMPLCATEGORY"};
// These names and kTemplateDocumentColumns must stay aligned, place for place, with
// ReadDocumentColumns.
constexpr std::array<const char*, 11> kDocumentColumns = {
    "DOCID",    "DOCFOLDID", "DOCKINDID",   "DOCEXTNID",   "DOCCODELOCAL", "DOCNAMELOCAL",
    "DOCWHOID", "DOCWHENID", "DOCLOCORDER", "DOCLIFESTUS", "DOCSUCSORID"};
constexpr std::array<const char*, 11> kTemplateDocumentColumns = {
    "TMDCID",    "TMDCFOLDID", "TMDCKINDID",   "TMDCEXTNID",   "TMDCCODE",    "TMDCNAME",
    "TMDCWHOID", "TMDCWHEN",   "TMDCLOCORDER", "TMDCLIFESTUS", "TMDCSUCSORID"};
// These 14 names match the 14 calls of the fill in ReadAttributeAt, in the same order.
constexpr std::array<const char*, 14> kAttributeColumns = {
    "ATRID",   "ATRMASTERID", "ATRMASTESSNS", "ATRGRPPAGE", "ATRPAGEORDR", "ATRKIND",  "ATRPREFKS",
    "ATRINTG", "ATRFLOAT",    "ATRSTRING",    "ATRDATE",    "ATRSUFKS",    "ATRWHOID", "ATRWHENID"};
constexpr std::array<const char*, 14> kStampColumns = {
    "STATTRID",  "STMASTERID",   "STMASTESSNS",  "STGRPPAGE", "STPAGEORDR",
    "STLABELID", "STATRVALUEID", "STPOSITIONID", "STFUNCTID", "STACTORID",
    "STDUEDATE", "STACTDATE",    "STSETBYID",    "STSETWHEN"};
constexpr std::array<const char*, 6> kArchParameterColumns = {
    "PARAID", "PARAGROUP", "PARAVALUE", "PARANAME", "PARACOMMENT", "PARAICON"};
constexpr std::array<const char*, 7> kDeptmentColumns = {
    "DEPTID", "DEPTPARNTID", "DEPTMANGRID", "DEPTSHRT", "DEPTNAME", "DEPTWHOID", "DEPTWHEN"};
constexpr std::array<const char*, 12> kEmployeeColumns = {
    "EMPID",    "EMPSHRTNAME", "EMPUSERNAME", "EMPPASSWORD", "EMPNAME",       "EMPADDRESS",
    "EMPPHONE", "EMPOSITION",  "EMPMGR",      "EMPDEPTID",   "EMPCHANGEDATE", "EMPCHANGEWHO"};
constexpr std::array<const char*, 7> kShowTypeColumns = {
    "SHID", "SHMACHINE", "SHCLIENTID", "SHEXTENT", "SHKIND", "SHCOMMAND", "SHEDEDITOR"};
constexpr std::array<const char*, 10> kOwnerColumns = {"WRID",    "WRMASTER", "WREMPID", "WRNAME",
                                                       "WRGFA",   "WRLFA",    "WRGDA",   "WRLDA",
                                                       "WRWHOID", "WRWHENID"};
constexpr std::array<const char*, 5> kOwnershipColumns = {"WSMASTERID", "WSMASTESSNS", "WSWRID",
                                                          "WSWHOID", "WSWHENID"};
constexpr std::array<const char*, 8> kTeamColumns = {
    "TMID", "TMMASTERID", "TMMASTESSNS", "TMEMPID", "TMPFA", "TMPDA", "TMWHOID", "TMWHEN"};

// A new record of the row in slot, filled by fill from a reader of the columns in Names; an
// initialised record when slot is no row. The columns' positions are looked up once per
// thread and table.
template <typename Record, const auto& Names, typename Fill>
std::unique_ptr<Record> ReadRecordAt(const Table& table, int slot, Fill fill)
{
    // No table access happens for a missing row, so this path cannot miss a column.
    if (slot < 0)
        return std::make_unique<Record>();
    // The layout is per thread, so parallel readers such as the runs in AppendVisibleFolders look
    // up positions without sharing it; each distinct Record, Names and Fill instantiation has its
    // own.
    thread_local ColumnLayout layout(Names);
    const auto& positions = layout.In(table);
    bool missedAColumn = false;
    // Record types that cannot be built from DatesFromRow skip this block and are read once into a
    // default record.
    if constexpr (std::is_constructible_v<Record, DatesFromRow>) {
        // The row's dates replace the record's at once: taking them from the clock first
        // would cost more than reading the row. A table that lacks a column leaves the
        // record's own value there, so such a row is read again into an initialised record.
        auto record = std::make_unique<Record>(DatesFromRow{});
        fill(RowReader(table, slot, positions, &missedAColumn), *record);
        // After a missed column the first record is dropped, and the row is read a second time
        // into a default record below. A table lacking a column therefore costs two reads for each
        // row.
        if (!missedAColumn)
            return record;
    }
    auto record = std::make_unique<Record>();
    fill(RowReader(table, slot, positions, &missedAColumn), *record);
    return record;
}

} // namespace

namespace {

// The body folder handle open on this thread, and the pack it was opened for.
thread_local const TDbpack* bodyFolderPack = nullptr;
thread_local const BodyFiles::FolderHandle* bodyFolderHandle = nullptr;

} // namespace

// Publishes the handle for this thread only when it opened. Because the previous pack and handle
// are saved first, scopes can nest, but they must end in reverse order of opening.
TDbpack::BodyFolderOpen::BodyFolderOpen(const TDbpack& pack)
    : handle_(pack.BlobFolder), savedPack_(bodyFolderPack), savedHandle_(bodyFolderHandle)
{
    if (handle_.IsOpen()) {
        bodyFolderPack = &pack;
        bodyFolderHandle = &handle_;
    }
}

TDbpack::BodyFolderOpen::~BodyFolderOpen()
{
    // Restores the outer scope's handle, or null, so that a handle that has been destroyed is
    // never left visible to On.
    bodyFolderPack = savedPack_;
    bodyFolderHandle = savedHandle_;
}

const BodyFiles::FolderHandle* TDbpack::BodyFolderOpen::On(const TDbpack& pack)
{
    // Null when no scope on this thread is open for this exact pack; callers then fall back to
    // looking up the file by path.
    return bodyFolderPack == &pack ? bodyFolderHandle : nullptr;
}

// A link or a special file in the body folder is not the archive's own body: its size is 0.
qint64 TDbpack::OwnBodyFileSize(const char* prefix, int id) const
{
    // Within a BodyFolderOpen scope the size comes through the open folder handle; otherwise the
    // file path is built anew on every call.
    if (const BodyFiles::FolderHandle* folder = BodyFolderOpen::On(*this))
        return folder->OwnFileSize(prefix, id);
    return BodyFiles::OwnFileSize(BodyFiles::BlobFile(BlobFolder, QLatin1String(prefix), id));
}

// ---- computed members ----

TDbpack::BodyInfo TDbpack::ReadBody(const char* prefix, int bodyTable, const char* keyColumn,
                                    const char* extensionColumn, int id)
{
    BodyInfo body;
    // The row is looked up first: it is an index lookup, while the file costs a system call.
    const Table& table = files_.TableOf(bodyTable);
    const int keyField = ColumnPosition(table, keyColumn);
    if (keyField < 0)
        return body;
    // Only the first row with this key is used, so its extension is the one reported.
    const int slot = table.FindFirst(keyField, id);
    if (slot < 0)
        return body; // a file that no row registers is no body
    const qint64 size = OwnBodyFileSize(prefix, id);
    // A size of 0, for a link, a special file or no file at all, leaves body as first made, and
    // the extension is then not read either.
    if (size < 1)
        return body;
    body.size = size;
    // A table without the extension column still reports the size, with an empty extension.
    if (const int extensionField = ColumnPosition(table, extensionColumn); extensionField >= 0)
        body.extension = table.AsText(slot, extensionField);
    return body;
}

// ---- row readers ----

qint64 TDbpack::DocumentBodySize(int documentId, QString* extension)
{
    BodyInfo body = ReadBody(BodyFiles::kDocumentBodyPrefix, TdmFiles::TEXTDOCS_FILE, "TEXTDOCSID",
                             "TEXTEXTENT", documentId);
    // The extension is optional; passing null returns only the size.
    if (extension)
        *extension = std::move(body.extension);
    return body.size;
}

void TDbpack::FillFolderRights(TFOLDER& folder)
{
    // The three results are written into the folder's own members; FOLDID must already be read.
    FillAccessRights(folder.FOLDID, kFolderKind, folder.OwnerHere, folder.GoverningOwner,
                     folder.RightsCode);
}

std::unique_ptr<TATTRIBUTES> TDbpack::ReadAttributeAt(const Table& table, int slot)
{
    return ReadRecordAt<TATTRIBUTES, kAttributeColumns>(table, slot, [](auto row, auto& a) {
        row.Int(a.ATRID).Int(a.ATRMASTERID).Int(a.ATRMASTESSNS).Int(a.ATRGRPPAGE);
        row.Int(a.ATRPAGEORDR).Int(a.ATRKIND).Text(a.ATRPREFKS).Int(a.ATRINTG);
        row.Float(a.ATRFLOAT).Text(a.ATRSTRING).Date(a.ATRDATE).Text(a.ATRSUFKS);
        row.Int(a.ATRWHOID).Date(a.ATRWHENID);
    });
}

// Past the last row this returns an initialised record, not null.
std::unique_ptr<TATTRIBUTES> TDbpack::ReadAttributeRow(ClientDataSet& dataSet)
{
    return ReadAttributeAt(*dataSet.GetTable(), SlotOf(dataSet));
}

std::unique_ptr<TSTAMPATTRS> TDbpack::ReadStampAt(const Table& table, int slot)
{
    return ReadRecordAt<TSTAMPATTRS, kStampColumns>(table, slot, [](auto row, auto& s) {
        row.Int(s.STATTRID).Int(s.STMASTERID).Int(s.STMASTESSNS).Int(s.STGRPPAGE);
        row.Int(s.STPAGEORDR).Int(s.STLABELID).Int(s.STATRVALUEID).Int(s.STPOSITIONID);
        row.Int(s.STFUNCTID).Int(s.STACTORID).Date(s.STDUEDATE).Date(s.STACTDATE);
        row.Int(s.STSETBYID).Date(s.STSETWHEN);
    });
}

std::unique_ptr<TSTAMPATTRS> TDbpack::ReadStampRow(ClientDataSet& dataSet)
{
    return ReadStampAt(*dataSet.GetTable(), SlotOf(dataSet));
}

std::unique_ptr<TFOLDER> TDbpack::ReadFolderAt(const Table& table, int slot)
{
    return ReadRecordAt<TFOLDER, kFolderColumns>(table, slot, ReadFolderColumns);
}

std::unique_ptr<TFOLDER> TDbpack::ReadFolderRow(ClientDataSet& dataSet)
{
    // ReadFolderAt gives no rights, so they are added here for a real row only;
    // AppendVisibleFolders, which reads by slot, calls FillFolderRights itself for the same
    // reason.
    auto f = ReadFolderAt(*dataSet.GetTable(), SlotOf(dataSet));
    if (SlotOf(dataSet) >= 0)
        FillFolderRights(*f);
    return f;
}

std::unique_ptr<TFOLDER> TDbpack::ReadTemplateRow(ClientDataSet& dataSet)
{
    const int slot = SlotOf(dataSet);
    auto f = ReadRecordAt<TFOLDER, kTemplateColumns>(*dataSet.GetTable(), slot, ReadFolderColumns);
    if (slot < 0)
        return f;
    // Template rows are given fixed owner and rights values in place of a FillAccessRights call.
    f->OwnerHere = -1;
    f->GoverningOwner = -1;
    f->RightsCode = kOwnerlessRightsCode;
    return f;
}

std::unique_ptr<TDOCUMENT> TDbpack::ReadDocumentAt(const Table& table, int slot)
{
    // No rights are filled here; ReadDocumentWithRightsAt adds them.
    auto d = ReadRecordAt<TDOCUMENT, kDocumentColumns>(table, slot, ReadDocumentColumns);
    if (slot < 0)
        return d;
    QString extension;
    // Body and thumbnail are two separate ReadBody calls, each an index lookup followed, when a
    // row registers the id, by a file size query.
    d->BodySize = DocumentBodySize(d->DOCID, &extension);
    d->BodyExtension = extension;
    const BodyInfo thumb = ReadBody(BodyFiles::kThumbnailPrefix, TdmFiles::TXTHUMBS_FILE, "THMBID",
                                    "THMBEXTENT", d->DOCID);
    d->ThumbSize = thumb.size;
    d->ThumbExtension = thumb.extension;
    return d;
}

std::unique_ptr<TDOCUMENT> TDbpack::ReadDocumentWithRightsAt(const Table& table, int slot)
{
    auto d = ReadDocumentAt(table, slot);
    // An initialised record for a missing row gets no rights lookup, since its DOCID was never
    // read.
    if (slot >= 0)
        FillAccessRights(d->DOCID, kDocumentKind, d->OwnerHere, d->GoverningOwner, d->RightsCode);
    return d;
}

std::unique_ptr<TDOCUMENT> TDbpack::ReadDocumentRow(ClientDataSet& dataSet)
{
    return ReadDocumentWithRightsAt(*dataSet.GetTable(), SlotOf(dataSet));
}

std::unique_ptr<TDOCUMENT> TDbpack::ReadTemplateDocumentRow(ClientDataSet& dataSet)
{
    const int slot = SlotOf(dataSet);
    auto d = ReadRecordAt<TDOCUMENT, kTemplateDocumentColumns>(*dataSet.GetTable(), slot,
                                                               ReadDocumentColumns);
    // For a shortcut the body, owner, thumbnail and rights members keep the values the reader
    // left, so a caller cannot tell them from an ordinary row by RightsCode.
    if (slot < 0 || d->DOCLIFESTUS == kTemplateShortcut)
        return d; // a shortcut has no body of its own
    const BodyInfo body = ReadBody(BodyFiles::kTemplateBodyPrefix, TdmFiles::TEMPLBODIES_FILE,
                                   "TMBDID", "TMBDEXTENT", d->DOCID);
    d->BodySize = body.size;
    d->BodyExtension = body.extension;
    d->OwnerHere = -1;
    d->GoverningOwner = -1;
    // Template documents have no thumbnail lookup, so any thumbnail value left on the record is
    // cleared.
    d->ThumbSize = 0;
    d->ThumbExtension = QString();
    d->RightsCode = kOwnerlessRightsCode;
    return d;
}

// Parameters, departments, employees and show types are read only from a data set's current row;
// there is no slot variant for them.
std::unique_ptr<TARCHPARAMETERS> TDbpack::ReadArchParameterRow(ClientDataSet& dataSet)
{
    return ReadRecordAt<TARCHPARAMETERS, kArchParameterColumns>(
        *dataSet.GetTable(), SlotOf(dataSet), [](auto row, auto& p) {
            row.Int(p.PARAID).Int(p.PARAGROUP).Int(p.PARAVALUE).Text(p.PARANAME);
            row.Text(p.PARACOMMENT).Int(p.PARAICON);
        });
}

std::unique_ptr<TDEPTMENT> TDbpack::ReadDeptmentRow(ClientDataSet& dataSet)
{
    return ReadRecordAt<TDEPTMENT, kDeptmentColumns>(
        *dataSet.GetTable(), SlotOf(dataSet), [](auto row, auto& d) {
            row.Int(d.DEPTID).Int(d.DEPTPARNTID).Int(d.DEPTMANGRID).Text(d.DEPTSHRT);
            row.Text(d.DEPTNAME).Int(d.DEPTWHOID).Date(d.DEPTWHEN);
        });
}

std::unique_ptr<TEMPLOYEE> TDbpack::ReadEmployeeRow(ClientDataSet& dataSet)
{
    return ReadRecordAt<TEMPLOYEE, kEmployeeColumns>(
        *dataSet.GetTable(), SlotOf(dataSet), [](auto row, auto& e) {
            row.Int(e.EMPID).Text(e.EMPSHRTNAME).Text(e.EMPUSERNAME).Text(e.EMPPASSWORD);
            row.Text(e.EMPNAME).Text(e.EMPADDRESS).Text(e.EMPPHONE).Text(e.EMPOSITION);
            row.Int(e.EMPMGR).Int(e.EMPDEPTID).Date(e.EMPCHANGEDATE).Int(e.EMPCHANGEWHO);
        });
}

std::unique_ptr<TSHOWTYPE> TDbpack::ReadShowTypeRow(ClientDataSet& dataSet)
{
    return ReadRecordAt<TSHOWTYPE, kShowTypeColumns>(
        *dataSet.GetTable(), SlotOf(dataSet), [](auto row, auto& s) {
            row.Int(s.SHID).Text(s.SHMACHINE).Int(s.SHCLIENTID).Text(s.SHEXTENT);
            row.Int(s.SHKIND).Text(s.SHCOMMAND).Text(s.SHEDEDITOR);
        });
}

// Owners, ownerships and teams, like attributes and stamps, have a slot reader for walking a table
// directly and a Row wrapper for a data set's current row.
std::unique_ptr<TOWNERS> TDbpack::ReadOwnerAt(const Table& table, int slot)
{
    return ReadRecordAt<TOWNERS, kOwnerColumns>(table, slot, [](auto row, auto& o) {
        row.Int(o.WRID).Int(o.WRMASTER).Int(o.WREMPID).Text(o.WRNAME).Int(o.WRGFA);
        row.Int(o.WRLFA).Int(o.WRGDA).Int(o.WRLDA).Int(o.WRWHOID).Date(o.WRWHENID);
    });
}

std::unique_ptr<TOWNERS> TDbpack::ReadOwnerRow(ClientDataSet& dataSet)
{
    return ReadOwnerAt(*dataSet.GetTable(), SlotOf(dataSet));
}

std::unique_ptr<TOWNERSHIPS> TDbpack::ReadOwnershipAt(const Table& table, int slot)
{
    return ReadRecordAt<TOWNERSHIPS, kOwnershipColumns>(table, slot, [](auto row, auto& o) {
        row.Int(o.WSMASTERID).Int(o.WSMASTESSNS).Int(o.WSWRID).Int(o.WSWHOID).Date(o.WSWHENID);
    });
}

std::unique_ptr<TOWNERSHIPS> TDbpack::ReadOwnershipRow(ClientDataSet& dataSet)
{
    return ReadOwnershipAt(*dataSet.GetTable(), SlotOf(dataSet));
}

std::unique_ptr<TTEAMS> TDbpack::ReadTeamAt(const Table& table, int slot)
{
    return ReadRecordAt<TTEAMS, kTeamColumns>(table, slot, [](auto row, auto& t) {
        row.Int(t.TMID).Int(t.TMMASTERID).Int(t.TMMASTESSNS).Int(t.TMEMPID).Int(t.TMPFA);
        row.Int(t.TMPDA).Int(t.TMWHOID).Date(t.TMWHEN);
    });
}

// Past the last row, or on an inactive data set, this returns an initialised team record.
std::unique_ptr<TTEAMS> TDbpack::ReadTeamRow(ClientDataSet& dataSet)
{
    return ReadTeamAt(*dataSet.GetTable(), SlotOf(dataSet));
}
