/*
 * Builds a large benchmark archive the same way on every run: the base archive comes first, then a
 * folder tree, documents with body and thumbnail rows, attributes, stamps, a domain of people, and
 * owner groups with team rows. After that the tables are saved and small body files are written
 * for the bulk folder. A single Dice is passed through the writers in a fixed order, so each value
 * they draw depends on every earlier call. Ids follow 101 + 100 × index, so the position of a row
 * in a table gives its id. Owner groups refer to the system domain folders that were written
 * earlier.
 */
#include "bench/largearchive.h"

#include "data/uBodyFiles.h"
#include "platform/dataset/table.h"
#include "tools/mkarchive/archivetables.h"
#include "tools/mkarchive/mkarchive.h"

#include <QFile>

#include <utility>
#include <vector>

using vardomel::Table;
using vardomel::TDateTime;
using vardomel::mkarchive::ArchiveTables;
namespace mk = vardomel::mkarchive;

namespace {

// Appends rows to one table and sets columns by name.
class RowWriter
{
public:
    // Keeps a reference to the table, which must outlive the writer.
    explicit RowWriter(Table& table) : table_(table) {}

    // Each setter writes into the row most recently appended here, so every chain starts with
    // Row().
    RowWriter& Row()
    {
        slot_ = table_.AppendRow();
        return *this;
    }
    RowWriter& Int(const char* column, qint32 value)
    {
        // The column is looked up by name on every call, not cached.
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
        // Xorshift with shifts 13, 17 and 5. From a non-zero state it never reaches zero, so the
        // sequence does not get stuck.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Modulo maps a draw to 0..bound-1, so bound must be at least 1; for example, Below(6) picks
    // one of the six body extensions.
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

// Draws count words independently and joins them with spaces; two draws might give "Invoice
// Order". Each word uses one draw of the dice.
QString Words(Dice& dice, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << kWords[dice.Below(kWords.size())];
    return parts.join(QLatin1Char(' '));
}

int OrdinaryFolderId(int index)
{
    // Index 0 gives 101, index 1 gives 201, and so on. Documents and employees use the same
    // scheme, so equal indices give equal numbers in different tables.
    return 101 + 100 * index;
}
int DocumentId(int index)
{
    return 101 + 100 * index;
}

// One document in ten has a thumbnail.
bool HasThumbnail(int index)
{
    // Indices 0, 10, 20 and so on. Both the TXTHUMBS rows and the bulk thumbnail files use this
    // test, so files exist only where rows say they do.
    return index % 10 == 0;
}

// Size of each bulk body file and each bulk thumbnail file.
constexpr int kBulkBodyBytes = 1024;
int EmployeeId(int index)
{
    return 101 + 100 * index;
}

// The tree below the library: the domain's folder, nine drawers of a tenth of the folders
// each, and the rest as subfolders of the first drawer's folders, ten to a folder.
constexpr int kDomainFolderIndex = 0;
// Drawers are folder indices 1 to 9, directly below the domain's folder at index 0.
constexpr int kDrawers = 9;
// The first index after the drawers; the drawer children start here.
constexpr int kFirstDrawerChild = kDrawers + 1;
// The domain's own folders get kDomainState; every other folder gets kOpenState.
constexpr int kDomainState = 1502;
constexpr int kOpenState = 1503;
// Departments 0 to 49; employee e belongs to department e % 50.
constexpr int kDepartments = 50;
constexpr int kDomainManagerCategory = 1301;
constexpr int kSeniorUserCategory = 1302;
constexpr int kUserCategory = 1303;
// Access levels written into owner groups and team rows.
constexpr int kNoAccess = 200;
constexpr int kRead = 210;
constexpr int kWrite = 230;

int FoldersPerDrawer(const LargeArchiveCounts& counts)
{
    // Integer division: 10,000 folders give 1,000 per drawer. PlaceOf needs this to be at least 1,
    // so it needs at least ten folders.
    return counts.folders / 10;
}

struct TreePlace
{
    int parentIndex;
    int localOrder;
};

// Where the folder of that index (not the domain's) hangs, and its order among its siblings.
TreePlace PlaceOf(int index, const LargeArchiveCounts& counts)
{
    // With 10,000 folders (1,000 per drawer): index 5 is {0, 5}; index 10 is drawer child 0, {1,
    // 1}; index 1010 is {2, 1}; index 9010 is the first subfolder, {10, 1}; index 9020 is {11, 1}.
    // The subfolders therefore hang ten apiece below index 10, 11 and onwards, which are the first
    // drawer's folders.
    if (index <= kDrawers)
        return {kDomainFolderIndex, index};
    const int perDrawer = FoldersPerDrawer(counts);
    const int drawerChild = index - kFirstDrawerChild;
    if (drawerChild < kDrawers * perDrawer)
        return {1 + drawerChild / perDrawer, drawerChild % perDrawer + 1};
    const int subfolder = drawerChild - kDrawers * perDrawer;
    return {kFirstDrawerChild + subfolder / 10, subfolder % 10 + 1};
}

int BulkFolderId(const LargeArchiveCounts& counts)
{
    // The bulk folder is the last ordinary folder; with 10,000 folders that is index 9999, a
    // subfolder whose id is 999,901.
    return OrdinaryFolderId(counts.folders - 1);
}

// The domain's id is its department's, which is also its manager's employee id.
int DomainId()
{
    // Id 101, which is also employee 0's id and the domain department's id.
    return EmployeeId(0);
}

int DepartmentId(int department)
{
    // Department 0 gets 201 and department 49 gets 5101.
    return 201 + 100 * department;
}

int DepartmentOf(int employee)
{
    return employee % kDepartments;
}

// Each department works in one drawer; department 1 (USER1's) in the first.
int DrawerOfDepartment(int department)
{
    // Department 1 maps to drawer 1, department 0 to drawer 9, and department 10 to drawer 1
    // again, so each drawer serves the departments nine apart.
    return 1 + (department + kDrawers - 1) % kDrawers;
}

void WriteFolders(Table& table, const LargeArchiveCounts& counts, Dice& dice, TDateTime when)
{
    // Only the names of non-drawer folders take dice draws, two per folder.
    RowWriter rows(table);
    for (int i = 0; i < counts.folders; ++i) {
        const bool domain = i == kDomainFolderIndex;
        const bool drawer = !domain && i <= kDrawers;
        // The domain's parent index of -1 is never used, because its master is the main library.
        const TreePlace place = domain ? TreePlace{-1, 999} : PlaceOf(i, counts);
        const QString name = domain   ? QStringLiteral("Main library>BENCH")
                             : drawer ? QStringLiteral("Drawer %1").arg(i)
                                      : Words(dice, 2);
        const QString code = domain   ? QStringLiteral("BENCH")
                             : drawer ? QStringLiteral("Drawer %1").arg(i)
                                      : QStringLiteral("F%1").arg(i);
        rows.Row()
            .Int("FOLDID", OrdinaryFolderId(i))
            .Int("FOLDMASTERID", domain ? mk::kMainLibraryId : OrdinaryFolderId(place.parentIndex))
            .Int("FOLDSUCSORID", domain ? DomainId() : 1 + i % 4)
            .Int("FOLDLIFESTTUS", domain ? kDomainState : kOpenState)
            .Text("FOLDCODE", code)
            .Text("FOLDNAME", name)
            .Text("FOLDPAR3", QString())
            .Text("FOLDPAR4", QString())
            .Int("FOLDTWHOID", DomainId())
            .Date("FOLDWHENID", when)
            .Int("FOLDLOCORDER", place.localOrder)
            .Int("FOLDCATEGORY", -1);
    }
}

// The domain's folders below the shared and the personal system folder, as the
// administration program makes them next to the one in the library.
std::vector<int> WriteSystemDomainFolders(Table& table, const LargeArchiveCounts& counts,
                                          TDateTime when)
{
    RowWriter rows(table);
    std::vector<int> ids;
    const std::pair<int, const char*> holders[] = {{mk::kSharedFolderId, "Shared"},
                                                   {mk::kPersonalFolderId, "Personal"}};
    for (const auto& [holder, code] : holders) {
        // These ids continue the index after the last ordinary folder; with 10,000 folders they
        // are 1,000,101 and 1,000,201, so they cannot collide with the ordinary folders. No dice
        // are drawn here.
        const int id = OrdinaryFolderId(counts.folders + int(ids.size()));
        rows.Row()
            .Int("FOLDID", id)
            .Int("FOLDMASTERID", holder)
            .Int("FOLDSUCSORID", DomainId())
            .Int("FOLDLIFESTTUS", kDomainState)
            .Text("FOLDCODE", QStringLiteral("BENCH"))
            .Text("FOLDNAME", QLatin1String(code) + QStringLiteral(">BENCH"))
            .Text("FOLDPAR3", QStringLiteral(" "))
            .Text("FOLDPAR4", QStringLiteral(" "))
            .Int("FOLDTWHOID", mk::kAdministratorId)
            .Date("FOLDWHENID", when)
            .Int("FOLDLOCORDER", 999)
            .Int("FOLDCATEGORY", -1);
        ids.push_back(id);
    }
    // The returned ids are passed to WriteOwners, which gives them owner groups like the library's
    // domain folder.
    return ids;
}
void WriteDocuments(Table& documents, Table& bodies, Table& thumbs,
                    const LargeArchiveCounts& counts, Dice& dice, TDateTime when)
{
    RowWriter rows(documents), bodyRows(bodies), thumbRows(thumbs);
    static const char* const kExtensions[] = {"PDF", "DOCX", "TXT", "JPG", "XLSX", "RTF"};
    // Each document takes a fixed run of draws: kind, four words, author, date, body size,
    // extension, plus a thumbnail size for every tenth document. Adding or reordering a field
    // shifts all later values.
    for (int i = 0; i < counts.documents; ++i) {
        const int id = DocumentId(i);
        // The first bulkFolderDocuments documents all go into the bulk folder. The rest go
        // round-robin to folder i % folders, with i / folders + 1 as the order; with 10,000
        // folders, document 10,123 goes to folder index 123 with order 2.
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
        // Every document gets a body row under its own id. A thumbnail row is added only where
        // HasThumbnail holds.
        bodyRows.Row()
            .Int("TEXTDOCSID", id)
            .Int("TEXTDOCSIZE", 1000 + dice.Below(1'000'000))
            .Text("TEXTEXTENT", QLatin1String(kExtensions[dice.Below(6)]));
        if (HasThumbnail(i))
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
        // Attributes go round-robin over the documents. Attributes i and i + documents land on the
        // same document with page orders 1 and 2, and documents must be non-zero.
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
    // Stamps also go round-robin over the documents, but every stamp is on page order 1.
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

// The domain below the base archive's "Customer domains", its manager (employee 0, whose
// id is the domain's) and fifty departments of ordinary users.
void WritePeople(Table& employees, Table& departments, const LargeArchiveCounts& counts, Dice& dice,
                 TDateTime when)
{
    RowWriter depts(departments), people(employees);
    // The domain department has id 101, the same as its manager, and hangs below the base
    // archive's department for domains.
    depts.Row()
        .Int("DEPTID", DomainId())
        .Int("DEPTPARNTID", mk::kDomainsDepartmentId)
        .Int("DEPTMANGRID", DomainId())
        .Text("DEPTSHRT", QStringLiteral("BENCH"))
        .Text("DEPTNAME", QStringLiteral("Benchmark Trading Ltd"))
        .Int("DEPTWHOID", mk::kAdministratorId)
        .Date("DEPTWHEN", when);
    for (int d = 0; d < kDepartments; ++d)
        depts.Row()
            .Int("DEPTID", DepartmentId(d))
            .Int("DEPTPARNTID", DomainId())
            .Int("DEPTMANGRID", EmployeeId(kDepartments + d))
            .Text("DEPTSHRT", QStringLiteral("D%1").arg(d))
            .Text("DEPTNAME", Words(dice, 2))
            .Int("DEPTWHOID", DomainId())
            .Date("DEPTWHEN", when);
    for (int e = 0; e < counts.employees; ++e) {
        // Employee 0 is the domain manager and sits in the domains department; employees 50 to 99
        // are department heads; all others are clerks.
        const bool manager = e == 0;
        const bool departmentHead = e >= kDepartments && e < 2 * kDepartments;
        people.Row()
            .Int("EMPID", EmployeeId(e))
            .Text("EMPSHRTNAME", QStringLiteral("User %1").arg(e))
            .Text("EMPUSERNAME", QStringLiteral("USER%1").arg(e))
            .Text("EMPPASSWORD", QStringLiteral("pw%1").arg(e))
            .Text("EMPNAME", QStringLiteral("Employee number %1").arg(e))
            .Text("EMPADDRESS", Words(dice, 3))
            .Text("EMPPHONE", QStringLiteral("+49 30 %1").arg(1000000 + e))
            .Text("EMPOSITION", manager          ? QStringLiteral("Domain manager")
                                : departmentHead ? QStringLiteral("Head of department")
                                                 : QStringLiteral("Clerk"))
            .Int("EMPMGR", manager          ? kDomainManagerCategory
                           : departmentHead ? kSeniorUserCategory
                                            : kUserCategory)
            .Int("EMPDEPTID", manager ? mk::kDomainsDepartmentId : DepartmentId(DepartmentOf(e)))
            .Date("EMPCHANGEDATE", when)
            .Int("EMPCHANGEWHO", DomainId());
    }
}

// Owner groups and memberships as the programs make them: the domain manager owns every
// group; the domain's three folders carry a read group of all its employees (what a new
// employee joins); each drawer a write group of its departments' employees; one folder in a
// hundred of the drawers a group of its own with ten members. One folder in five gives a
// single employee read access through a team row.
class OwnerWriter
{
public:
    // Group and membership ids start at the next free id after the base archive's rows and then
    // step by 100, in keeping with the 101 + 100 × n scheme.
    OwnerWriter(ArchiveTables& tables, TDateTime when)
        : groups_(tables.Get(QStringLiteral("OWNERS"))),
          members_(tables.Get(QStringLiteral("OWNERSHIPS"))),
          nextGroup_(tables.NextId(QStringLiteral("OWNERS"), QStringLiteral("WRID"))),
          nextMember_(tables.NextId(QStringLiteral("OWNERSHIPS"), QStringLiteral("WSMASTERID"))),
          when_(when)
    {
    }

    // The member level goes to both WRLFA and WRLDA; picture goes to WRGDA. Returns the new
    // group's id for Member.
    int Group(int folder, const QString& name, int publicLevel, int memberLevel, int picture)
    {
        const int id = nextGroup_;
        nextGroup_ += 100;
        groups_.Row()
            .Int("WRID", id)
            .Int("WRMASTER", folder)
            .Int("WREMPID", DomainId())
            .Text("WRNAME", name)
            .Int("WRGFA", publicLevel)
            .Int("WRLFA", memberLevel)
            .Int("WRGDA", picture)
            .Int("WRLDA", memberLevel)
            .Int("WRWHOID", DomainId())
            .Date("WRWHENID", when_);
        return id;
    }

    // The employee's id goes into WSMASTESSNS and the group's id into WSWRID.
    void Member(int group, int employee)
    {
        members_.Row()
            .Int("WSMASTERID", nextMember_)
            .Int("WSMASTESSNS", employee)
            .Int("WSWRID", group)
            .Int("WSWHOID", DomainId())
            .Date("WSWHENID", when_);
        nextMember_ += 100;
    }

private:
    RowWriter groups_;
    RowWriter members_;
    int nextGroup_;
    int nextMember_;
    TDateTime when_;
};

void WriteOwners(ArchiveTables& tables, const LargeArchiveCounts& counts,
                 const std::vector<int>& systemDomainFolders, Dice& dice, TDateTime when)
{
    OwnerWriter owners(tables, when);
    // The three domain folders are the two system ones plus the library's domain folder at index
    // 0.
    std::vector<int> domainFolders = systemDomainFolders;
    domainFolders.push_back(OrdinaryFolderId(kDomainFolderIndex));
    for (const int folder : domainFolders) {
        const int group = owners.Group(folder, QStringLiteral("BENCH"), kNoAccess, kRead, 0);
        // Members start at employee 1 because employee 0, the manager, owns the group.
        for (int e = 1; e < counts.employees; ++e)
            owners.Member(group, EmployeeId(e));
    }
    for (int drawer = 1; drawer <= kDrawers; ++drawer) {
        const int group =
            owners.Group(OrdinaryFolderId(drawer), QStringLiteral("Drawer %1").arg(drawer),
                         kNoAccess, kWrite, drawer % 4);
        for (int e = 1; e < counts.employees; ++e) {
            // An employee joins the write group of the drawer that their department maps to.
            if (DrawerOfDepartment(DepartmentOf(e)) == drawer)
                owners.Member(group, EmployeeId(e));
        }
    }
    const int drawerChildren = kDrawers * FoldersPerDrawer(counts);
    // Every hundredth drawer child from 50 onwards, which is folder index 60, 160 and so on; with
    // 10,000 folders that makes 90 groups. The ten members are drawn from employees 1 onwards.
    for (int child = 50; child < drawerChildren; child += 100) {
        const int folder = kFirstDrawerChild + child;
        const int group =
            owners.Group(OrdinaryFolderId(folder), QStringLiteral("Group %1").arg(folder),
                         kNoAccess, kWrite, folder % 4);
        for (int m = 0; m < 10; ++m)
            owners.Member(group, EmployeeId(1 + dice.Below(counts.employees - 1)));
    }
    RowWriter team(tables.Get(QStringLiteral("TEAMS")));
    // One team row for folder index 0, 5, 10 and so on, giving a randomly drawn non-manager
    // employee read access.
    for (int t = 0; t < counts.folders / 5; ++t)
        team.Row()
            .Int("TMID", 101 + 100 * t)
            .Int("TMMASTERID", OrdinaryFolderId(t * 5))
            .Int("TMMASTESSNS", 1)
            .Int("TMEMPID", EmployeeId(1 + dice.Below(counts.employees - 1)))
            .Int("TMPFA", kRead)
            .Int("TMPDA", kRead)
            .Int("TMWHOID", DomainId())
            .Date("TMWHEN", when);
}

// The documents of the bulk folder get small body files (and thumbnails where their rows say
// they have one), so that deleting or pasting that folder moves files as it would in use.
bool WriteBulkFolderBodies(const QString& homeFolder, const LargeArchiveCounts& counts,
                           QString* error)
{
    // The bulk documents are indices 0 to bulkFolderDocuments - 1, the ones WriteDocuments placed
    // in the bulk folder.
    const QString blobFolder = BodyFiles::BlobFolder(homeFolder + QStringLiteral("/DBfiles"));
    const QByteArray body(kBulkBodyBytes, 'b');
    for (int i = 0; i < counts.bulkFolderDocuments; ++i) {
        QStringList files{BodyFiles::DocumentBodyFile(blobFolder, DocumentId(i))};
        if (HasThumbnail(i))
            files << BodyFiles::ThumbnailFile(blobFolder, DocumentId(i));
        for (const QString& path : files) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size()) {
                *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool WriteLargeArchive(const QString& homeFolder, const LargeArchiveCounts& counts, QString* error)
{
    // A fixed time, so that every run writes the same dates.
    const TDateTime when = vardomel::EncodeDateTime(2026, 6, 1, 9, 30, 0);
    try {
        ArchiveTables tables;
        mk::ArchiveOptions options;
        options.createdAt = when;
        // The base archive comes first: it supplies the main library, the shared and personal
        // folders, the administrator and the domains department referred to by the mk constants,
        // and its rows set where NextId starts.
        if (!mk::FillBaseArchive(tables, options, error))
            return false;
        // One generator for all the writers, called in this order; moving any call changes every
        // value drawn after it.
        Dice dice;
        WriteFolders(tables.Get(QStringLiteral("FOLDERS")), counts, dice, when);
        const std::vector<int> systemDomainFolders =
            WriteSystemDomainFolders(tables.Get(QStringLiteral("FOLDERS")), counts, when);
        WriteDocuments(tables.Get(QStringLiteral("DOCUMENTS")),
                       tables.Get(QStringLiteral("TEXTDOCS")),
                       tables.Get(QStringLiteral("TXTHUMBS")), counts, dice, when);
        WriteAttributes(tables.Get(QStringLiteral("ATTRIBUTES")), counts, dice, when);
        WriteStamps(tables.Get(QStringLiteral("STAMPATTRS")), counts, dice, when);
        WritePeople(tables.Get(QStringLiteral("EMPLOYEES")),
                    tables.Get(QStringLiteral("DEPTMENTS")), counts, dice, when);
        WriteOwners(tables, counts, systemDomainFolders, dice, when);
        // The body files are written only if the tables were saved.
        return mk::SaveArchive(tables, homeFolder, error) &&
               WriteBulkFolderBodies(homeFolder, counts, error);
    } catch (const vardomel::DataSetError& failure) {
        *error = QStringLiteral("Cannot build the benchmark archive: %1")
                     .arg(QString::fromUtf8(failure.what()));
        return false;
    }
}
