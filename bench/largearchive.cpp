#include "bench/largearchive.h"

#include "data/uTableSchema.h"
#include "platform/dataset/table.h"

#include <QDir>

#include <functional>

using vardomel::Table;
using vardomel::TDateTime;

namespace {

// Appends rows to one table and sets columns by name.
class RowWriter
{
public:
    explicit RowWriter(Table& table) : table_(table) {}

    RowWriter& Row()
    {
        slot_ = table_.AppendRow();
        return *this;
    }
    RowWriter& Int(const char* column, qint32 value)
    {
        table_.SetInteger(slot_, table_.RequireField(QString::fromLatin1(column)), value);
        return *this;
    }
    RowWriter& Text(const char* column, const QString& value)
    {
        table_.SetText(slot_, table_.RequireField(QString::fromLatin1(column)), value);
        return *this;
    }
    RowWriter& Float(const char* column, double value)
    {
        table_.SetFloat(slot_, table_.RequireField(QString::fromLatin1(column)), value);
        return *this;
    }
    RowWriter& Date(const char* column, TDateTime value)
    {
        table_.SetDateTime(slot_, table_.RequireField(QString::fromLatin1(column)), value);
        return *this;
    }

private:
    Table& table_;
    int slot_ = -1;
};

// A small deterministic generator (xorshift), so every run writes the same archive.
class Dice
{
public:
    quint32 Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int Below(int bound) { return static_cast<int>(Next() % static_cast<quint32>(bound)); }

private:
    quint32 state_ = 2463534242u;
};

const QStringList kWords = {
    QStringLiteral("Contract"), QStringLiteral("Invoice"), QStringLiteral("Report"),
    QStringLiteral("Minutes"),  QStringLiteral("Drawing"), QStringLiteral("Letter"),
    QStringLiteral("Offer"),    QStringLiteral("Order"),   QStringLiteral("Протокол"),
    QStringLiteral("Счёт"),     QStringLiteral("Vertrag"), QStringLiteral("Rechnung"),
};

QString Words(Dice& dice, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << kWords[dice.Below(kWords.size())];
    return parts.join(QLatin1Char(' '));
}

int OrdinaryFolderId(int index)
{
    return 101 + 100 * index;
}
int DocumentId(int index)
{
    return 101 + 100 * index;
}

int BulkFolderId(const LargeArchiveCounts& counts)
{
    return OrdinaryFolderId(counts.folders - 1);
}

void WriteFolders(Table& table, const LargeArchiveCounts& counts, Dice& dice, TDateTime when)
{
    RowWriter rows(table);
    const auto folder = [&](int id, int master, int life, const QString& name, int order,
                            int category) {
        rows.Row()
            .Int("FOLDID", id)
            .Int("FOLDMASTERID", master)
            .Int("FOLDSUCSORID", -1)
            .Int("FOLDLIFESTTUS", life)
            .Text("FOLDCODE", QStringLiteral("F%1").arg(id))
            .Text("FOLDNAME", name)
            .Text("FOLDPAR3", QString())
            .Text("FOLDPAR4", QString())
            .Int("FOLDTWHOID", 101)
            .Date("FOLDWHENID", when)
            .Int("FOLDLOCORDER", order)
            .Int("FOLDCATEGORY", category);
    };
    folder(1, 0, 1500, QStringLiteral("Databank"), 1, 0);
    for (int id = 2; id <= 10; ++id)
        folder(id, 1, 1500, QStringLiteral("System %1").arg(id), id, 0);
    folder(11, 1, 1501, QStringLiteral("Library"), 11, 2);
    folder(100, 1, 1500, QStringLiteral("Service plans"), 100, 0);
    // A tree of fan-out ten below the library: folder i hangs below folder (i - 1) / 10.
    for (int i = 0; i < counts.folders; ++i) {
        const int master = i == 0 ? 11 : OrdinaryFolderId((i - 1) / 10);
        folder(OrdinaryFolderId(i), master, 1503, Words(dice, 2), i % 10 + 1, 0);
    }
}

void WriteDocuments(Table& documents, Table& bodies, Table& thumbs,
                    const LargeArchiveCounts& counts, Dice& dice, TDateTime when)
{
    RowWriter rows(documents), bodyRows(bodies), thumbRows(thumbs);
    static const char* const kExtensions[] = {"PDF", "DOCX", "TXT", "JPG", "XLSX", "RTF"};
    for (int i = 0; i < counts.documents; ++i) {
        const int id = DocumentId(i);
        rows.Row()
            .Int("DOCID", id)
            .Int("DOCFOLDID", i < counts.bulkFolderDocuments ? BulkFolderId(counts)
                                                             : OrdinaryFolderId(i % counts.folders))
            .Int("DOCKINDID", 201 + dice.Below(5))
            .Int("DOCEXTNID", -1)
            .Text("DOCCODELOCAL", QStringLiteral("D-%1").arg(id))
            .Text("DOCNAMELOCAL", Words(dice, 4))
            .Int("DOCWHOID", 101 + 100 * dice.Below(counts.employees))
            .Date("DOCWHENID", when - dice.Below(2000))
            .Int("DOCLOCORDER", i / counts.folders + 1)
            .Int("DOCLIFESTUS", 1503)
            .Int("DOCSUCSORID", -1);
        bodyRows.Row()
            .Int("TEXTDOCSID", id)
            .Int("TEXTDOCSIZE", 1000 + dice.Below(1'000'000))
            .Text("TEXTEXTENT", QLatin1String(kExtensions[dice.Below(6)]));
        if (i % 10 == 0)
            thumbRows.Row()
                .Int("THMBID", id)
                .Int("THMBSIZE", 2000 + dice.Below(20'000))
                .Text("THMBEXTENT", QStringLiteral("JPG"));
    }
}

void WriteAttributes(Table& table, const LargeArchiveCounts& counts, Dice& dice, TDateTime when)
{
    RowWriter rows(table);
    for (int i = 0; i < counts.attributes; ++i) {
        const int owner = DocumentId(i % counts.documents);
        rows.Row()
            .Int("ATRID", 101 + 100 * i)
            .Int("ATRMASTERID", owner)
            .Int("ATRMASTESSNS", 2)
            .Int("ATRGRPPAGE", 2)
            .Int("ATRPAGEORDR", i / counts.documents + 1)
            .Int("ATRKIND", 1 + dice.Below(40))
            .Text("ATRPREFKS", QString())
            .Int("ATRINTG", dice.Below(100000))
            .Float("ATRFLOAT", dice.Below(1'000'000) / 100.0)
            .Text("ATRSTRING", Words(dice, 2))
            .Date("ATRDATE", when - dice.Below(3000))
            .Text("ATRSUFKS", QString())
            .Int("ATRWHOID", 101)
            .Date("ATRWHENID", when);
    }
}

void WriteStamps(Table& table, const LargeArchiveCounts& counts, Dice& dice, TDateTime when)
{
    RowWriter rows(table);
    for (int i = 0; i < counts.stamps; ++i) {
        rows.Row()
            .Int("STATTRID", 101 + 100 * i)
            .Int("STMASTERID", DocumentId(i % counts.documents))
            .Int("STMASTESSNS", 2)
            .Int("STGRPPAGE", 3)
            .Int("STPAGEORDR", 1)
            .Int("STLABELID", 1401 + dice.Below(5))
            .Int("STATRVALUEID", 1451 + dice.Below(5))
            .Int("STPOSITIONID", -1)
            .Int("STFUNCTID", -1)
            .Int("STACTORID", 101 + 100 * dice.Below(counts.employees))
            .Date("STDUEDATE", when + dice.Below(200))
            .Date("STACTDATE", when + dice.Below(300))
            .Int("STSETBYID", 101)
            .Date("STSETWHEN", when);
    }
}

void WritePeople(Table& employees, Table& departments, const LargeArchiveCounts& counts, Dice& dice,
                 TDateTime when)
{
    RowWriter depts(departments), people(employees);
    const int departmentCount = 50;
    depts.Row()
        .Int("DEPTID", 11)
        .Int("DEPTPARNTID", -1)
        .Int("DEPTMANGRID", 101)
        .Text("DEPTSHRT", QStringLiteral("HQ"))
        .Text("DEPTNAME", QStringLiteral("Headquarters"))
        .Int("DEPTWHOID", 101)
        .Date("DEPTWHEN", when);
    for (int d = 0; d < departmentCount; ++d)
        depts.Row()
            .Int("DEPTID", 201 + 100 * d)
            .Int("DEPTPARNTID", 11)
            .Int("DEPTMANGRID", 101 + 100 * d)
            .Text("DEPTSHRT", QStringLiteral("D%1").arg(d))
            .Text("DEPTNAME", Words(dice, 2))
            .Int("DEPTWHOID", 101)
            .Date("DEPTWHEN", when);
    for (int e = 0; e < counts.employees; ++e)
        people.Row()
            .Int("EMPID", 101 + 100 * e)
            .Text("EMPSHRTNAME", QStringLiteral("User %1").arg(e))
            .Text("EMPUSERNAME", QStringLiteral("USER%1").arg(e))
            .Text("EMPPASSWORD", QStringLiteral("pw%1").arg(e))
            .Text("EMPNAME", QStringLiteral("Employee number %1").arg(e))
            .Text("EMPADDRESS", Words(dice, 3))
            .Text("EMPPHONE", QStringLiteral("+49 30 %1").arg(1000000 + e))
            .Text("EMPOSITION", QStringLiteral("Clerk"))
            .Int("EMPMGR", 1301 + dice.Below(3))
            .Int("EMPDEPTID", 201 + 100 * (e % departmentCount))
            .Date("EMPCHANGEDATE", when)
            .Int("EMPCHANGEWHO", 101);
}

void WriteOwners(Table& owners, Table& ownerships, Table& teams, const LargeArchiveCounts& counts,
                 Dice& dice, TDateTime when)
{
    RowWriter groups(owners), members(ownerships), team(teams);
    int memberId = 101;
    for (int g = 0; g * 100 < counts.folders; ++g) {
        const int groupId = 101 + 100 * g;
        groups.Row()
            .Int("WRID", groupId)
            .Int("WRMASTER", OrdinaryFolderId(g * 100))
            .Int("WREMPID", 101 + 100 * dice.Below(counts.employees))
            .Text("WRNAME", QStringLiteral("Group %1").arg(g))
            .Int("WRGFA", 1)
            .Int("WRLFA", 3)
            .Int("WRGDA", 1)
            .Int("WRLDA", 3)
            .Int("WRWHOID", 101)
            .Date("WRWHENID", when);
        for (int m = 0; m < 10; ++m, memberId += 100)
            members.Row()
                .Int("WSMASTERID", memberId)
                .Int("WSMASTESSNS", 101 + 100 * dice.Below(counts.employees))
                .Int("WSWRID", groupId)
                .Int("WSWHOID", 101)
                .Date("WSWHENID", when);
    }
    for (int t = 0; t < counts.folders / 5; ++t)
        team.Row()
            .Int("TMID", 101 + 100 * t)
            .Int("TMMASTERID", OrdinaryFolderId(t * 5))
            .Int("TMMASTESSNS", 1)
            .Int("TMEMPID", 101 + 100 * dice.Below(counts.employees))
            .Int("TMPFA", 3)
            .Int("TMPDA", 3)
            .Int("TMWHOID", 101)
            .Date("TMWHEN", when);
}

} // namespace

bool WriteLargeArchive(const QString& homeFolder, const LargeArchiveCounts& counts, QString* error)
{
    const QString tableFolder = homeFolder + QStringLiteral("/DBfiles/");
    if (!QDir().mkpath(tableFolder + QStringLiteral("BLOBs"))) {
        *error = QStringLiteral("Cannot create \"%1\"").arg(tableFolder);
        return false;
    }
    std::map<QString, std::unique_ptr<Table>> tables;
    for (const QString& name : TableSchema::TableNames())
        tables[name] = std::make_unique<Table>(TableSchema::FieldDefs(name));

    Dice dice;
    const TDateTime when = vardomel::EncodeDateTime(2026, 6, 1, 9, 30, 0);
    WriteFolders(*tables["FOLDERS"], counts, dice, when);
    WriteDocuments(*tables["DOCUMENTS"], *tables["TEXTDOCS"], *tables["TXTHUMBS"], counts, dice,
                   when);
    WriteAttributes(*tables["ATTRIBUTES"], counts, dice, when);
    WriteStamps(*tables["STAMPATTRS"], counts, dice, when);
    WritePeople(*tables["EMPLOYEES"], *tables["DEPTMENTS"], counts, dice, when);
    WriteOwners(*tables["OWNERS"], *tables["OWNERSHIPS"], *tables["TEAMS"], counts, dice, when);

    for (const auto& [name, table] : tables) {
        if (!table->SaveToFile(tableFolder + name + QStringLiteral(".xml"), error))
            return false;
    }
    return true;
}
