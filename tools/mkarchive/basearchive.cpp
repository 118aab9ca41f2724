#include "tools/mkarchive/archivetables.h"
#include "tools/mkarchive/mkarchive.h"

namespace vardomel::mkarchive {

namespace {

constexpr int kLoginCapacity = 30;
constexpr int kSystemState = 1500;
constexpr int kLibraryState = 1501;
constexpr int kLibraryCategory = 2;
constexpr int kAdministratorCategory = 1307;

struct Parameter
{
    qint32 id;
    qint32 value;
    const char* name;
    qint32 icon = -1;
};

void AddParameter(ArchiveTables& tables, qint32 group, const Parameter& parameter,
                  const QString& comment = {})
{
    RowBuilder(tables.Get(QStringLiteral("ARCHPARAMETERS")))
        .Int(u"PARAID", parameter.id)
        .Int(u"PARAGROUP", group)
        .Int(u"PARAVALUE", parameter.value)
        .Text(u"PARANAME", QString::fromUtf8(parameter.name))
        .Text(u"PARACOMMENT", comment)
        .Int(u"PARAICON", parameter.icon);
}

void AddParameterGroup(ArchiveTables& tables, qint32 group, std::initializer_list<Parameter> rows)
{
    for (const Parameter& parameter : rows)
        AddParameter(tables, group, parameter);
}

// Group 2: rights levels (PARAID the level, PARAVALUE the level minus 200).
// Group 3: document kinds. Group 9: attribute data types. Group 13: user categories
// (PARAVALUE the category minus 1300; 0 offers no login). Group 15: life-state names.
// Groups 22 and 23: signature actions and their results.
void AddCodeTables(ArchiveTables& tables)
{
    AddParameterGroup(tables, 2,
                      {{200, 0, "No access"},
                       {210, 10, "Read"},
                       {220, 20, "Read and copy"},
                       {230, 30, "Write"},
                       {250, 50, "Full control"}});
    AddParameterGroup(tables, 3, {{301, 1, "Accounting document"}});
    AddParameterGroup(tables, 9,
                      {{901, 1, "Money"},
                       {902, 2, "Integer"},
                       {903, 3, "Number"},
                       {904, 4, "Date"},
                       {905, 5, "Text"},
                       {906, 6, "Time"},
                       {907, 7, "Date and time"}});
    AddParameterGroup(tables, 13,
                      {{1300, 0, "No login", 6},
                       {1301, 1, "Domain manager", 7},
                       {1302, 2, "Senior user", 8},
                       {1303, 3, "User", 9},
                       {1304, 4, "Reviewer", 10},
                       {1305, 5, "Auditor", 10},
                       {1306, 6, "Guest", 6},
                       {1307, 7, "Administrator", 11},
                       {1308, 8, "Operator", 11}});
    AddParameterGroup(tables, 15,
                      {{1500, 0, "System"},
                       {1501, 1, "Library"},
                       {1502, 2, "Domain"},
                       {1503, 3, "Open"},
                       {1504, 4, "In editing", 13},
                       {1505, 5, "For signature", 14},
                       {1506, 6, "Closed", 12},
                       {1507, 7, "Archived"},
                       {1546, 46, "Old version"}});
    AddParameterGroup(tables, 22, {{2201, 1, "Approve"}, {2202, 2, "Sign"}, {2203, 3, "Review"}});
    AddParameterGroup(tables, 23,
                      {{2301, 1, "Approved"}, {2302, 2, "Signed"}, {2303, 3, "Reviewed"}});
}

struct Folder
{
    qint32 id;
    qint32 parent;
    qint32 state;
    const char* code;
    const char* name;
    qint32 order;
    qint32 category = -1;
};

void AddFolder(ArchiveTables& tables, const Folder& folder, TDateTime when)
{
    RowBuilder(tables.Get(QStringLiteral("FOLDERS")))
        .Int(u"FOLDID", folder.id)
        .Int(u"FOLDMASTERID", folder.parent)
        .Int(u"FOLDSUCSORID", -1)
        .Int(u"FOLDLIFESTTUS", folder.state)
        .Text(u"FOLDCODE", QString::fromUtf8(folder.code))
        .Text(u"FOLDNAME", QString::fromUtf8(folder.name))
        .Text(u"FOLDPAR3", QString())
        .Text(u"FOLDPAR4", QString())
        .Int(u"FOLDTWHOID", kAdministratorId)
        .When(u"FOLDWHENID", when)
        .Int(u"FOLDLOCORDER", folder.order)
        .Int(u"FOLDCATEGORY", folder.category);
}

void AddSystemFolders(ArchiveTables& tables, TDateTime when)
{
    AddFolder(tables, {kRootFolderId, 0, kSystemState, "DataBank", "Vardomel databank", 0}, when);
    AddFolder(tables, {kSharedFolderId, kRootFolderId, kSystemState, "Shared", "Shared folders", 1},
              when);
    AddFolder(tables,
              {kPersonalFolderId, kRootFolderId, kSystemState, "Personal", "Personal folders", 2},
              when);
    AddFolder(tables,
              {kMainLibraryId, kRootFolderId, kLibraryState, "Main library", "Main library", 3,
               kLibraryCategory},
              when);
    AddFolder(tables,
              {kPlansFolderId, kRootFolderId, kSystemState, "Service plans", "Service plans", 4},
              when);
}

// Plan 100, which the administration program copies into the profile of each new domain:
// the values a domain gets when the archive has no such plan.
void AddTemplatePlan(ArchiveTables& tables, TDateTime when)
{
    RowBuilder(tables.Get(QStringLiteral("DOCUMENTS")))
        .Int(u"DOCID", kTemplatePlanId)
        .Int(u"DOCFOLDID", kPlansFolderId)
        .Int(u"DOCKINDID", kAccountingKind)
        .Int(u"DOCEXTNID", 100) // quota in megabytes
        .Text(u"DOCCODELOCAL", QStringLiteral("Domain profile"))
        .Text(u"DOCNAMELOCAL", QStringLiteral("40")) // monthly rate in dollars
        .Int(u"DOCWHOID", kAdministratorId)
        .When(u"DOCWHENID", when)
        .Int(u"DOCLOCORDER", 1)
        .Int(u"DOCLIFESTUS", kSystemState)
        .Int(u"DOCSUCSORID", 3); // users
}

// The parameter rows a library carries: its rows in groups 5 and 6 and its four field names
// in the group numbered like its group-6 row. Group 5's row is 490 + the library id, which
// is also the group its searchable attributes are listed under.
void AddLibraryParameters(ArchiveTables& tables, qint32 libraryId, const QString& code,
                          const QString& name)
{
    const qint32 group5Id = 490 + libraryId;
    const qint32 group6Id = 590 + libraryId;
    const QByteArray codeBytes = code.toUtf8();
    AddParameter(tables, 5, {group5Id, libraryId, codeBytes.constData()}, name);
    AddParameter(tables, 6, {group6Id, libraryId, codeBytes.constData()}, name);
    for (int k = 1; k <= 4; ++k) {
        const QByteArray fieldName = QStringLiteral("Name %1").arg(k).toUtf8();
        AddParameter(tables, group6Id, {group6Id * 100 + k, libraryId, fieldName.constData()});
    }
}

struct Department
{
    qint32 id;
    qint32 parent;
    const char* shortName;
    const char* name;
};

void AddDepartments(ArchiveTables& tables, TDateTime when)
{
    const Department departments[] = {
        {kRootDepartmentId, 0, "Archive", "Vardomel archive"},
        {kAdministrationDepartmentId, kRootDepartmentId, "Administration",
         "Archive administration"},
        {kDomainsDepartmentId, kAdministrationDepartmentId, "Domains", "Customer domains"},
    };
    for (const Department& department : departments) {
        RowBuilder(tables.Get(QStringLiteral("DEPTMENTS")))
            .Int(u"DEPTID", department.id)
            .Int(u"DEPTPARNTID", department.parent)
            .Int(u"DEPTMANGRID", kAdministratorId)
            .Text(u"DEPTSHRT", QString::fromUtf8(department.shortName))
            .Text(u"DEPTNAME", QString::fromUtf8(department.name))
            .Int(u"DEPTWHOID", kAdministratorId)
            .When(u"DEPTWHEN", when);
    }
}

void AddAdministrator(ArchiveTables& tables, const ArchiveOptions& options, TDateTime when)
{
    RowBuilder(tables.Get(QStringLiteral("EMPLOYEES")))
        .Int(u"EMPID", kAdministratorId)
        .Text(u"EMPSHRTNAME", QStringLiteral("Administrator"))
        .Text(u"EMPUSERNAME", options.adminLogin.trimmed().toUpper())
        .Text(u"EMPPASSWORD", options.adminPassword.trimmed())
        .Text(u"EMPNAME", QStringLiteral("Archive administrator"))
        .Text(u"EMPADDRESS", QString())
        .Text(u"EMPPHONE", QString())
        .Text(u"EMPOSITION", QStringLiteral("Administrator"))
        .Int(u"EMPMGR", kAdministratorCategory)
        .Int(u"EMPDEPTID", kAdministrationDepartmentId)
        .When(u"EMPCHANGEDATE", when)
        .Int(u"EMPCHANGEWHO", kAdministratorId);
}

void AddOwnerGroup(ArchiveTables& tables, qint32 folderId, const QString& name, qint32 publicLevel,
                   qint32 memberLevel, TDateTime when)
{
    const qint32 id = tables.NextId(QStringLiteral("OWNERS"), QStringLiteral("WRID"));
    RowBuilder(tables.Get(QStringLiteral("OWNERS")))
        .Int(u"WRID", id)
        .Int(u"WRMASTER", folderId)
        .Int(u"WREMPID", kAdministratorId)
        .Text(u"WRNAME", name)
        .Int(u"WRGFA", publicLevel)
        .Int(u"WRLFA", memberLevel)
        .Int(u"WRGDA", publicLevel)
        .Int(u"WRLDA", memberLevel)
        .Int(u"WRWHOID", kAdministratorId)
        .When(u"WRWHENID", when);
}

QString CheckCredential(const QString& value, const char* what)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("The administrator's %1 must not be blank.").arg(QLatin1String(what));
    if (trimmed.size() > kLoginCapacity)
        return QStringLiteral("The administrator's %1 is longer than %2 characters.")
            .arg(QLatin1String(what))
            .arg(kLoginCapacity);
    return {};
}

} // namespace

bool ValidateOptions(const ArchiveOptions& options, QString* error)
{
    QString problem = CheckCredential(options.adminLogin, "login");
    if (problem.isEmpty())
        problem = CheckCredential(options.adminPassword, "password");
    if (problem.isEmpty())
        return true;
    if (error)
        *error = problem;
    return false;
}

bool FillBaseArchive(ArchiveTables& tables, const ArchiveOptions& options, QString* error)
{
    if (!ValidateOptions(options, error))
        return false;
    const TDateTime when = options.createdAt.value_or(Clock::Now());
    AddCodeTables(tables);
    AddSystemFolders(tables, when);
    AddTemplatePlan(tables, when);
    AddLibraryParameters(tables, kMainLibraryId, QStringLiteral("Main library"),
                         QStringLiteral("Main library"));
    AddDepartments(tables, when);
    AddAdministrator(tables, options, when);
    // The databank's group lets every user read the top of the tree, so that anyone with a
    // login sees the tree's root and reaches the domain folders the programs give them; the
    // library's group mirrors what the libraries window gives a new library.
    AddOwnerGroup(tables, kRootFolderId, QStringLiteral("DataBank"), 210, 210, when);
    AddOwnerGroup(tables, kMainLibraryId, QStringLiteral("Main library"), 210, 210, when);
    return true;
}

} // namespace vardomel::mkarchive
