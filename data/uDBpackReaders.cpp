#include "data/uDBpack.h"

#include "data/uBodyFiles.h"
#include "data/uColumnPositions.h"
#include "data/uDmFiles.h"

#include <QFile>

#include <sys/stat.h>

using vardomel::ClientDataSet;
using vardomel::Table;
using vardomel::TDateTime;

namespace {

constexpr int kFolderKind = 1;
constexpr int kDocumentKind = 2;
constexpr int kOwnerlessRightsCode = 200;
constexpr int kTemplateShortcut = 1524;

// Reads columns of a data set's current row by name. A column the table file lacks leaves
// the member at its initial value.
class RowReader
{
public:
    explicit RowReader(ClientDataSet& dataSet) : RowReader(*dataSet.GetTable(), SlotOf(dataSet)) {}
    RowReader(const Table& table, int slot) : table_(table), slot_(slot) {}

    // The data set's current slot, or -1 past its last row.
    static int SlotOf(ClientDataSet& dataSet)
    {
        return dataSet.Active() && !dataSet.Eof() ? dataSet.CurrentSlot() : -1;
    }

    bool OnRow() const { return slot_ >= 0; }

    void Read(const char* column, int& member) const
    {
        if (const int field = Field(column); field >= 0)
            member = table_.AsInteger(slot_, field);
    }
    void Read(const char* column, double& member) const
    {
        if (const int field = Field(column); field >= 0)
            member = table_.AsFloat(slot_, field);
    }
    void ReadDateTime(const char* column, TDateTime& member) const
    {
        if (const int field = Field(column); field >= 0)
            member = table_.AsDateTime(slot_, field);
    }
    template <int Capacity> void Read(const char* column, FixedText<Capacity>& member) const
    {
        if (const int field = Field(column); field >= 0)
            member = table_.AsText(slot_, field);
    }

private:
    int Field(const char* column) const { return ColumnPosition(table_, column); }

    const Table& table_;
    int slot_;
};

// The columns of a folder row, under the folder or the template names.
void ReadFolderColumns(const RowReader& row, TFOLDER& f, const char* const names[12])
{
    row.Read(names[0], f.FOLDID);
    row.Read(names[1], f.FOLDMASTERID);
    row.Read(names[2], f.FOLDSUCSORID);
    row.Read(names[3], f.FOLDLIFESTTUS);
    row.Read(names[4], f.FOLDCODE);
    row.Read(names[5], f.FOLDNAME);
    row.Read(names[6], f.FOLDPAR3);
    row.Read(names[7], f.FOLDPAR4);
    row.Read(names[8], f.FOLDTWHOID);
    row.ReadDateTime(names[9], f.FOLDWHENID);
    row.Read(names[10], f.FOLDLOCORDER);
    row.Read(names[11], f.FOLDCATEGORY);
}

// The columns of a document row, under the document or the template document names.
void ReadDocumentColumns(const RowReader& row, TDOCUMENT& d, const char* const names[11])
{
    row.Read(names[0], d.DOCID);
    row.Read(names[1], d.DOCFOLDID);
    row.Read(names[2], d.DOCKINDID);
    row.Read(names[3], d.DOCEXTNID);
    row.Read(names[4], d.DOCCODELOCAL);
    row.Read(names[5], d.DOCNAMELOCAL);
    row.Read(names[6], d.DOCWHOID);
    row.ReadDateTime(names[7], d.DOCWHENID);
    row.Read(names[8], d.DOCLOCORDER);
    row.Read(names[9], d.DOCLIFESTUS);
    row.Read(names[10], d.DOCSUCSORID);
}

constexpr const char* kFolderColumns[12] = {
    "FOLDID",   "FOLDMASTERID", "FOLDSUCSORID", "FOLDLIFESTTUS", "FOLDCODE",     "FOLDNAME",
    "FOLDPAR3", "FOLDPAR4",     "FOLDTWHOID",   "FOLDWHENID",    "FOLDLOCORDER", "FOLDCATEGORY"};
constexpr const char* kTemplateColumns[12] = {"TEMPLID",        "TEMPLMASTERID", "TEMPSUCSORID",
                                              "TEMPLLIFESTTUS", "TEMPLCODE",     "TEMPLNAME",
                                              "TEMPLPAR3",      "TEMPLPAR4",     "TEMPLWHOID",
                                              "TEMPLWHEN",      "TEMPLLOCORDER", "TEMPLCATEGORY"};
constexpr const char* kDocumentColumns[11] = {
    "DOCID",    "DOCFOLDID", "DOCKINDID",   "DOCEXTNID",   "DOCCODELOCAL", "DOCNAMELOCAL",
    "DOCWHOID", "DOCWHENID", "DOCLOCORDER", "DOCLIFESTUS", "DOCSUCSORID"};
constexpr const char* kTemplateDocumentColumns[11] = {
    "TMDCID",    "TMDCFOLDID", "TMDCKINDID",   "TMDCEXTNID",   "TMDCCODE",    "TMDCNAME",
    "TMDCWHOID", "TMDCWHEN",   "TMDCLOCORDER", "TMDCLIFESTUS", "TMDCSUCSORID"};

// The size of a plain file, or 0 for a missing file, a link or a special file: a link or a
// special file in the body folder is not the archive's own body. One lstat answers all three.
qint64 OwnBodyFileSize(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return qint64(info.st_size);
}

} // namespace

// ---- computed members ----

TDbpack::BodyInfo TDbpack::ReadBody(BodyFileOf bodyFile, int bodyTable, const char* keyColumn,
                                    const char* extensionColumn, int id)
{
    BodyInfo body;
    // The row is looked up first: it is an index lookup, while the file costs a system call.
    const Table& table = files_.TableOf(bodyTable);
    const int keyField = ColumnPosition(table, keyColumn);
    if (keyField < 0)
        return body;
    const int slot = table.FindFirst(keyField, id);
    if (slot < 0)
        return body; // a file that no row registers is no body
    const qint64 size = OwnBodyFileSize(bodyFile(BlobFolder, id));
    if (size < 1)
        return body;
    body.size = size;
    if (const int extensionField = ColumnPosition(table, extensionColumn); extensionField >= 0)
        body.extension = table.AsText(slot, extensionField);
    return body;
}

// ---- row readers ----

qint64 TDbpack::DocumentBodySize(int documentId, QString* extension)
{
    BodyInfo body = ReadBody(BodyFiles::DocumentBodyFile, TdmFiles::TEXTDOCS_FILE, "TEXTDOCSID",
                             "TEXTEXTENT", documentId);
    if (extension)
        *extension = std::move(body.extension);
    return body.size;
}

void TDbpack::FillFolderRights(TFOLDER& folder)
{
    FillAccessRights(folder.FOLDID, kFolderKind, folder.OwnerHere, folder.GoverningOwner,
                     folder.RightsCode);
}

std::unique_ptr<TATTRIBUTES> TDbpack::ReadAttributeAt(const Table& table, int slot)
{
    auto a = std::make_unique<TATTRIBUTES>();
    const RowReader row(table, slot);
    if (!row.OnRow())
        return a;
    row.Read("ATRID", a->ATRID);
    row.Read("ATRMASTERID", a->ATRMASTERID);
    row.Read("ATRMASTESSNS", a->ATRMASTESSNS);
    row.Read("ATRGRPPAGE", a->ATRGRPPAGE);
    row.Read("ATRPAGEORDR", a->ATRPAGEORDR);
    row.Read("ATRKIND", a->ATRKIND);
    row.Read("ATRPREFKS", a->ATRPREFKS);
    row.Read("ATRINTG", a->ATRINTG);
    row.Read("ATRFLOAT", a->ATRFLOAT);
    row.Read("ATRSTRING", a->ATRSTRING);
    row.ReadDateTime("ATRDATE", a->ATRDATE);
    row.Read("ATRSUFKS", a->ATRSUFKS);
    row.Read("ATRWHOID", a->ATRWHOID);
    row.ReadDateTime("ATRWHENID", a->ATRWHENID);
    return a;
}

std::unique_ptr<TATTRIBUTES> TDbpack::ReadAttributeRow(ClientDataSet& dataSet)
{
    return ReadAttributeAt(*dataSet.GetTable(), RowReader::SlotOf(dataSet));
}

std::unique_ptr<TSTAMPATTRS> TDbpack::ReadStampAt(const Table& table, int slot)
{
    auto s = std::make_unique<TSTAMPATTRS>();
    const RowReader row(table, slot);
    if (!row.OnRow())
        return s;
    row.Read("STATTRID", s->STATTRID);
    row.Read("STMASTERID", s->STMASTERID);
    row.Read("STMASTESSNS", s->STMASTESSNS);
    row.Read("STGRPPAGE", s->STGRPPAGE);
    row.Read("STPAGEORDR", s->STPAGEORDR);
    row.Read("STLABELID", s->STLABELID);
    row.Read("STATRVALUEID", s->STATRVALUEID);
    row.Read("STPOSITIONID", s->STPOSITIONID);
    row.Read("STFUNCTID", s->STFUNCTID);
    row.Read("STACTORID", s->STACTORID);
    row.ReadDateTime("STDUEDATE", s->STDUEDATE);
    row.ReadDateTime("STACTDATE", s->STACTDATE);
    row.Read("STSETBYID", s->STSETBYID);
    row.ReadDateTime("STSETWHEN", s->STSETWHEN);
    return s;
}

std::unique_ptr<TSTAMPATTRS> TDbpack::ReadStampRow(ClientDataSet& dataSet)
{
    return ReadStampAt(*dataSet.GetTable(), RowReader::SlotOf(dataSet));
}

std::unique_ptr<TFOLDER> TDbpack::ReadFolderAt(const Table& table, int slot)
{
    auto f = std::make_unique<TFOLDER>();
    const RowReader row(table, slot);
    if (!row.OnRow())
        return f;
    ReadFolderColumns(row, *f, kFolderColumns);
    return f;
}

std::unique_ptr<TFOLDER> TDbpack::ReadFolderRow(ClientDataSet& dataSet)
{
    auto f = ReadFolderAt(*dataSet.GetTable(), RowReader::SlotOf(dataSet));
    if (RowReader::SlotOf(dataSet) >= 0)
        FillFolderRights(*f);
    return f;
}

std::unique_ptr<TFOLDER> TDbpack::ReadTemplateRow(ClientDataSet& dataSet)
{
    auto f = std::make_unique<TFOLDER>();
    const RowReader row(dataSet);
    if (!row.OnRow())
        return f;
    ReadFolderColumns(row, *f, kTemplateColumns);
    f->OwnerHere = -1;
    f->GoverningOwner = -1;
    f->RightsCode = kOwnerlessRightsCode;
    return f;
}

std::unique_ptr<TDOCUMENT> TDbpack::ReadDocumentAt(const Table& table, int slot)
{
    auto d = std::make_unique<TDOCUMENT>();
    const RowReader row(table, slot);
    if (!row.OnRow())
        return d;
    ReadDocumentColumns(row, *d, kDocumentColumns);
    QString extension;
    d->BodySize = DocumentBodySize(d->DOCID, &extension);
    d->BodyExtension = extension;
    const BodyInfo thumb = ReadBody(BodyFiles::ThumbnailFile, TdmFiles::TXTHUMBS_FILE, "THMBID",
                                    "THMBEXTENT", d->DOCID);
    d->ThumbSize = thumb.size;
    d->ThumbExtension = thumb.extension;
    return d;
}

std::unique_ptr<TDOCUMENT> TDbpack::ReadDocumentWithRightsAt(const Table& table, int slot)
{
    auto d = ReadDocumentAt(table, slot);
    if (slot >= 0)
        FillAccessRights(d->DOCID, kDocumentKind, d->OwnerHere, d->GoverningOwner, d->RightsCode);
    return d;
}

std::unique_ptr<TDOCUMENT> TDbpack::ReadDocumentRow(ClientDataSet& dataSet)
{
    return ReadDocumentWithRightsAt(*dataSet.GetTable(), RowReader::SlotOf(dataSet));
}

std::unique_ptr<TDOCUMENT> TDbpack::ReadTemplateDocumentRow(ClientDataSet& dataSet)
{
    auto d = std::make_unique<TDOCUMENT>();
    const RowReader row(dataSet);
    if (!row.OnRow())
        return d;
    ReadDocumentColumns(row, *d, kTemplateDocumentColumns);
    if (d->DOCLIFESTUS == kTemplateShortcut)
        return d; // a shortcut has no body of its own
    const BodyInfo body = ReadBody(BodyFiles::TemplateBodyFile, TdmFiles::TEMPLBODIES_FILE,
                                   "TMBDID", "TMBDEXTENT", d->DOCID);
    d->BodySize = body.size;
    d->BodyExtension = body.extension;
    d->OwnerHere = -1;
    d->GoverningOwner = -1;
    d->ThumbSize = 0;
    d->ThumbExtension = QString();
    d->RightsCode = kOwnerlessRightsCode;
    return d;
}

std::unique_ptr<TARCHPARAMETERS> TDbpack::ReadArchParameterRow(ClientDataSet& dataSet)
{
    auto p = std::make_unique<TARCHPARAMETERS>();
    const RowReader row(dataSet);
    if (!row.OnRow())
        return p;
    row.Read("PARAID", p->PARAID);
    row.Read("PARAGROUP", p->PARAGROUP);
    row.Read("PARAVALUE", p->PARAVALUE);
    row.Read("PARANAME", p->PARANAME);
    row.Read("PARACOMMENT", p->PARACOMMENT);
    row.Read("PARAICON", p->PARAICON);
    return p;
}

std::unique_ptr<TDEPTMENT> TDbpack::ReadDeptmentRow(ClientDataSet& dataSet)
{
    auto d = std::make_unique<TDEPTMENT>();
    const RowReader row(dataSet);
    if (!row.OnRow())
        return d;
    row.Read("DEPTID", d->DEPTID);
    row.Read("DEPTPARNTID", d->DEPTPARNTID);
    row.Read("DEPTMANGRID", d->DEPTMANGRID);
    row.Read("DEPTSHRT", d->DEPTSHRT);
    row.Read("DEPTNAME", d->DEPTNAME);
    row.Read("DEPTWHOID", d->DEPTWHOID);
    row.ReadDateTime("DEPTWHEN", d->DEPTWHEN);
    return d;
}

std::unique_ptr<TEMPLOYEE> TDbpack::ReadEmployeeRow(ClientDataSet& dataSet)
{
    auto e = std::make_unique<TEMPLOYEE>();
    const RowReader row(dataSet);
    if (!row.OnRow())
        return e;
    row.Read("EMPID", e->EMPID);
    row.Read("EMPSHRTNAME", e->EMPSHRTNAME);
    row.Read("EMPUSERNAME", e->EMPUSERNAME);
    row.Read("EMPPASSWORD", e->EMPPASSWORD);
    row.Read("EMPNAME", e->EMPNAME);
    row.Read("EMPADDRESS", e->EMPADDRESS);
    row.Read("EMPPHONE", e->EMPPHONE);
    row.Read("EMPOSITION", e->EMPOSITION);
    row.Read("EMPMGR", e->EMPMGR);
    row.Read("EMPDEPTID", e->EMPDEPTID);
    row.ReadDateTime("EMPCHANGEDATE", e->EMPCHANGEDATE);
    row.Read("EMPCHANGEWHO", e->EMPCHANGEWHO);
    return e;
}

std::unique_ptr<TSHOWTYPE> TDbpack::ReadShowTypeRow(ClientDataSet& dataSet)
{
    auto s = std::make_unique<TSHOWTYPE>();
    const RowReader row(dataSet);
    if (!row.OnRow())
        return s;
    row.Read("SHID", s->SHID);
    row.Read("SHMACHINE", s->SHMACHINE);
    row.Read("SHCLIENTID", s->SHCLIENTID);
    row.Read("SHEXTENT", s->SHEXTENT);
    row.Read("SHKIND", s->SHKIND);
    row.Read("SHCOMMAND", s->SHCOMMAND);
    row.Read("SHEDEDITOR", s->SHEDEDITOR);
    return s;
}

std::unique_ptr<TOWNERS> TDbpack::ReadOwnerAt(const Table& table, int slot)
{
    auto o = std::make_unique<TOWNERS>();
    const RowReader row(table, slot);
    if (!row.OnRow())
        return o;
    row.Read("WRID", o->WRID);
    row.Read("WRMASTER", o->WRMASTER);
    row.Read("WREMPID", o->WREMPID);
    row.Read("WRNAME", o->WRNAME);
    row.Read("WRGFA", o->WRGFA);
    row.Read("WRLFA", o->WRLFA);
    row.Read("WRGDA", o->WRGDA);
    row.Read("WRLDA", o->WRLDA);
    row.Read("WRWHOID", o->WRWHOID);
    row.ReadDateTime("WRWHENID", o->WRWHENID);
    return o;
}

std::unique_ptr<TOWNERS> TDbpack::ReadOwnerRow(ClientDataSet& dataSet)
{
    return ReadOwnerAt(*dataSet.GetTable(), RowReader::SlotOf(dataSet));
}

std::unique_ptr<TOWNERSHIPS> TDbpack::ReadOwnershipAt(const Table& table, int slot)
{
    auto o = std::make_unique<TOWNERSHIPS>();
    const RowReader row(table, slot);
    if (!row.OnRow())
        return o;
    row.Read("WSMASTERID", o->WSMASTERID);
    row.Read("WSMASTESSNS", o->WSMASTESSNS);
    row.Read("WSWRID", o->WSWRID);
    row.Read("WSWHOID", o->WSWHOID);
    row.ReadDateTime("WSWHENID", o->WSWHENID);
    return o;
}

std::unique_ptr<TOWNERSHIPS> TDbpack::ReadOwnershipRow(ClientDataSet& dataSet)
{
    return ReadOwnershipAt(*dataSet.GetTable(), RowReader::SlotOf(dataSet));
}

std::unique_ptr<TTEAMS> TDbpack::ReadTeamAt(const Table& table, int slot)
{
    auto t = std::make_unique<TTEAMS>();
    const RowReader row(table, slot);
    if (!row.OnRow())
        return t;
    row.Read("TMID", t->TMID);
    row.Read("TMMASTERID", t->TMMASTERID);
    row.Read("TMMASTESSNS", t->TMMASTESSNS);
    row.Read("TMEMPID", t->TMEMPID);
    row.Read("TMPFA", t->TMPFA);
    row.Read("TMPDA", t->TMPDA);
    row.Read("TMWHOID", t->TMWHOID);
    row.ReadDateTime("TMWHEN", t->TMWHEN);
    return t;
}

std::unique_ptr<TTEAMS> TDbpack::ReadTeamRow(ClientDataSet& dataSet)
{
    return ReadTeamAt(*dataSet.GetTable(), RowReader::SlotOf(dataSet));
}
