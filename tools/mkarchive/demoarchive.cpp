#include "tools/mkarchive/archivetables.h"
#include "tools/mkarchive/bodyfiles.h"
#include "tools/mkarchive/demousers.h"
#include "tools/mkarchive/mkarchive.h"

namespace vardomel::mkarchive {

namespace {

constexpr qint32 kOrdinaryState = 1503;
constexpr qint32 kDomainState = 1502;
constexpr qint32 kHiddenState = 1500;
constexpr qint32 kOldVersionState = 1546;
constexpr qint32 kFolderKind = 1;
constexpr qint32 kDocumentKind = 2;
constexpr qint32 kVersionsKeptKind = 991;
constexpr qint32 kTextType = 905;
constexpr qint32 kMoneyType = 901;
constexpr qint32 kDateType = 904;

TDateTime Day(int month, int day, int hour = 9, int minute = 0)
{
    return EncodeDateTime(2024, month, day, hour, minute, 0);
}

struct FolderRow
{
    qint32 parent;
    qint32 state;
    QString code;
    QString name;
    qint32 order;
    qint32 successor = 0; // icon index for ordinary folders, the domain for domain folders
    QString par3 = {};
    QString par4 = {};
};

struct DocumentRow
{
    qint32 folder;
    qint32 kind;
    qint32 extensionId;
    QString code;
    QString name;
    qint32 order;
    qint32 state;
    qint32 successor;
    qint32 who;
    TDateTime when;
};

struct AttributeRow
{
    qint32 owner;
    qint32 ownerKind;
    qint32 page;
    qint32 order;
    qint32 kind;
    QString prefix;
    qint32 integer = -1;
    double number = -1.0;
    QString text = {};
    TDateTime date = 0;
    QString suffix = {};
};

struct StampRow
{
    qint32 owner;
    qint32 order;
    qint32 action;
    qint32 result;
    qint32 signee;
    TDateTime due;
    TDateTime acted;
};

// Writes the demo rows with ids taken by the archive's own rules, so the archive looks as
// if its users had built it through the programs.
class DemoWriter
{
public:
    explicit DemoWriter(ArchiveTables& tables) : tables_(tables) {}

    void Department(qint32 id, qint32 parent, qint32 manager, const QString& shortName,
                    const QString& name, TDateTime when);
    void Employee(const DemoUser& user, TDateTime when);
    qint32 Folder(const FolderRow& row, qint32 who, TDateTime when);
    qint32 OwnerGroup(qint32 folder, qint32 manager, const QString& name, qint32 publicLevel,
                      qint32 memberLevel, qint32 picture, TDateTime when);
    void Membership(qint32 employee, qint32 group, TDateTime when);
    qint32 Document(const DocumentRow& row);
    void Attribute(const AttributeRow& row, qint32 who, TDateTime when);
    void Stamp(const StampRow& row, qint32 who, TDateTime when);
    void Team(qint32 object, qint32 objectKind, qint32 employee, qint32 level, TDateTime when);
    void ShowType(const QString& extension, qint32 kind, const QString& command,
                  const QString& editor);
    void SearchableAttribute(qint32 id, qint32 group, const QString& name);

    ArchiveTables& Tables() { return tables_; }

private:
    qint32 Next(const char* table, const char* column) const
    {
        return tables_.NextId(QLatin1String(table), QLatin1String(column));
    }
    Table& Get(const char* table) { return tables_.Get(QLatin1String(table)); }

    ArchiveTables& tables_;
};

void DemoWriter::Department(qint32 id, qint32 parent, qint32 manager, const QString& shortName,
                            const QString& name, TDateTime when)
{
    RowBuilder(Get("DEPTMENTS"))
        .Int(u"DEPTID", id)
        .Int(u"DEPTPARNTID", parent)
        .Int(u"DEPTMANGRID", manager)
        .Text(u"DEPTSHRT", shortName)
        .Text(u"DEPTNAME", name)
        .Int(u"DEPTWHOID", kAdministratorId)
        .When(u"DEPTWHEN", when);
}

void DemoWriter::Employee(const DemoUser& user, TDateTime when)
{
    RowBuilder(Get("EMPLOYEES"))
        .Int(u"EMPID", user.employeeId)
        .Text(u"EMPSHRTNAME", QString::fromUtf8(user.shortName))
        .Text(u"EMPUSERNAME", QString::fromUtf8(user.login))
        .Text(u"EMPPASSWORD", QString::fromUtf8(user.password))
        .Text(u"EMPNAME", QString::fromUtf8(user.fullName))
        .Text(u"EMPADDRESS", QStringLiteral("Brivibas iela 12, Riga"))
        .Text(u"EMPPHONE", QStringLiteral("+371 6700 %1").arg(user.employeeId, 4, 10, QChar('0')))
        .Text(u"EMPOSITION", QString::fromUtf8(user.position))
        .Int(u"EMPMGR", user.category)
        .Int(u"EMPDEPTID", user.departmentId)
        .When(u"EMPCHANGEDATE", when)
        .Int(u"EMPCHANGEWHO", kAdministratorId);
}

qint32 DemoWriter::Folder(const FolderRow& row, qint32 who, TDateTime when)
{
    const qint32 id = Next("FOLDERS", "FOLDID");
    RowBuilder(Get("FOLDERS"))
        .Int(u"FOLDID", id)
        .Int(u"FOLDMASTERID", row.parent)
        .Int(u"FOLDSUCSORID", row.successor)
        .Int(u"FOLDLIFESTTUS", row.state)
        .Text(u"FOLDCODE", row.code)
        .Text(u"FOLDNAME", row.name)
        .Text(u"FOLDPAR3", row.par3)
        .Text(u"FOLDPAR4", row.par4)
        .Int(u"FOLDTWHOID", who)
        .When(u"FOLDWHENID", when)
        .Int(u"FOLDLOCORDER", row.order)
        .Int(u"FOLDCATEGORY", -1);
    return id;
}

qint32 DemoWriter::OwnerGroup(qint32 folder, qint32 manager, const QString& name,
                              qint32 publicLevel, qint32 memberLevel, qint32 picture,
                              TDateTime when)
{
    const qint32 id = Next("OWNERS", "WRID");
    RowBuilder(Get("OWNERS"))
        .Int(u"WRID", id)
        .Int(u"WRMASTER", folder)
        .Int(u"WREMPID", manager)
        .Text(u"WRNAME", name)
        .Int(u"WRGFA", publicLevel)
        .Int(u"WRLFA", memberLevel)
        .Int(u"WRGDA", picture)
        .Int(u"WRLDA", memberLevel)
        .Int(u"WRWHOID", kAdministratorId)
        .When(u"WRWHENID", when);
    return id;
}

void DemoWriter::Membership(qint32 employee, qint32 group, TDateTime when)
{
    RowBuilder(Get("OWNERSHIPS"))
        .Int(u"WSMASTERID", Next("OWNERSHIPS", "WSMASTERID"))
        .Int(u"WSMASTESSNS", employee)
        .Int(u"WSWRID", group)
        .Int(u"WSWHOID", kDemoDomainId)
        .When(u"WSWHENID", when);
}

qint32 DemoWriter::Document(const DocumentRow& row)
{
    const qint32 id = Next("DOCUMENTS", "DOCID");
    RowBuilder(Get("DOCUMENTS"))
        .Int(u"DOCID", id)
        .Int(u"DOCFOLDID", row.folder)
        .Int(u"DOCKINDID", row.kind)
        .Int(u"DOCEXTNID", row.extensionId)
        .Text(u"DOCCODELOCAL", row.code)
        .Text(u"DOCNAMELOCAL", row.name)
        .Int(u"DOCWHOID", row.who)
        .When(u"DOCWHENID", row.when)
        .Int(u"DOCLOCORDER", row.order)
        .Int(u"DOCLIFESTUS", row.state)
        .Int(u"DOCSUCSORID", row.successor);
    return id;
}

void DemoWriter::Attribute(const AttributeRow& row, qint32 who, TDateTime when)
{
    RowBuilder(Get("ATTRIBUTES"))
        .Int(u"ATRID", Next("ATTRIBUTES", "ATRID"))
        .Int(u"ATRMASTERID", row.owner)
        .Int(u"ATRMASTESSNS", row.ownerKind)
        .Int(u"ATRGRPPAGE", row.page)
        .Int(u"ATRPAGEORDR", row.order)
        .Int(u"ATRKIND", row.kind)
        .Text(u"ATRPREFKS", row.prefix)
        .Int(u"ATRINTG", row.integer)
        .Float(u"ATRFLOAT", row.number)
        .Text(u"ATRSTRING", row.text)
        .When(u"ATRDATE", row.date != 0 ? row.date : when)
        .Text(u"ATRSUFKS", row.suffix)
        .Int(u"ATRWHOID", who)
        .When(u"ATRWHENID", when);
}

void DemoWriter::Stamp(const StampRow& row, qint32 who, TDateTime when)
{
    RowBuilder(Get("STAMPATTRS"))
        .Int(u"STATTRID", Next("STAMPATTRS", "STATTRID"))
        .Int(u"STMASTERID", row.owner)
        .Int(u"STMASTESSNS", kDocumentKind)
        .Int(u"STGRPPAGE", 3)
        .Int(u"STPAGEORDR", row.order)
        .Int(u"STLABELID", row.action)
        .Int(u"STATRVALUEID", row.result)
        .Int(u"STPOSITIONID", -1)
        .Int(u"STFUNCTID", -1)
        .Int(u"STACTORID", row.signee)
        .When(u"STDUEDATE", row.due)
        .When(u"STACTDATE", row.acted)
        .Int(u"STSETBYID", who)
        .When(u"STSETWHEN", when);
}

void DemoWriter::Team(qint32 object, qint32 objectKind, qint32 employee, qint32 level,
                      TDateTime when)
{
    RowBuilder(Get("TEAMS"))
        .Int(u"TMID", Next("TEAMS", "TMID"))
        .Int(u"TMMASTERID", object)
        .Int(u"TMMASTESSNS", objectKind)
        .Int(u"TMEMPID", employee)
        .Int(u"TMPFA", level)
        .Int(u"TMPDA", level)
        .Int(u"TMWHOID", kDemoDomainId)
        .When(u"TMWHEN", when);
}

void DemoWriter::ShowType(const QString& extension, qint32 kind, const QString& command,
                          const QString& editor)
{
    RowBuilder(Get("SHOWTYPES"))
        .Int(u"SHID", Next("SHOWTYPES", "SHID"))
        .Text(u"SHMACHINE", QString())
        .Int(u"SHCLIENTID", -1)
        .Text(u"SHEXTENT", extension)
        .Int(u"SHKIND", kind)
        .Text(u"SHCOMMAND", command)
        .Text(u"SHEDEDITOR", editor);
}

void DemoWriter::SearchableAttribute(qint32 id, qint32 group, const QString& name)
{
    RowBuilder(Get("ARCHPARAMETERS"))
        .Int(u"PARAID", id)
        .Int(u"PARAGROUP", group)
        .Int(u"PARAVALUE", kTextType)
        .Text(u"PARANAME", name)
        .Text(u"PARACOMMENT", QString())
        .Int(u"PARAICON", -1);
}

// ---- the demo's parts, in the order its users would have made them ----

void AddDomainPeople(DemoWriter& demo)
{
    demo.Department(kDemoDomainId, kDomainsDepartmentId, kDemoDomainId, QStringLiteral("NORDA"),
                    QStringLiteral("Norda Trading Ltd"), Day(1, 10));
    demo.Department(kDemoSalesDepartmentId, kDemoDomainId, 201, QStringLiteral("Sales"),
                    QStringLiteral("Sales department"), Day(1, 11));
    demo.Department(kDemoAccountsDepartmentId, kDemoDomainId, 301, QStringLiteral("Accounts"),
                    QStringLiteral("Accounts department"), Day(1, 11));
    for (const DemoUser& user : kDemoUsers)
        demo.Employee(user, Day(1, 11, 10));
    demo.Employee({kDemoEmployeeWithoutLoginId, "", "", 0, kDemoSalesDepartmentId, "L. Ortiz",
                   "Lucia Ortiz", "Sales assistant"},
                  Day(1, 12));
}

// One domain folder below each of the two system folders and below the library, each with
// the manager's owner group that the domain's employees belong to.
qint32 AddDomainFolders(DemoWriter& demo)
{
    struct Holder
    {
        qint32 id;
        QString code;
    };
    const Holder holders[] = {{kSharedFolderId, QStringLiteral("Shared")},
                              {kPersonalFolderId, QStringLiteral("Personal")},
                              {kMainLibraryId, QStringLiteral("Main library")}};
    qint32 libraryDomainFolder = -1;
    for (const Holder& holder : holders) {
        const qint32 folder = demo.Folder({holder.id, kDomainState, QStringLiteral("NORDA"),
                                           holder.code + QStringLiteral(">NORDA"), 999,
                                           kDemoDomainId, QStringLiteral(" "), QStringLiteral(" ")},
                                          kAdministratorId, Day(1, 10, 11));
        const qint32 group = demo.OwnerGroup(folder, kDemoDomainId, QStringLiteral("NORDA"), 200,
                                             210, 200, Day(1, 10, 11));
        for (const qint32 member : {qint32{201}, qint32{301}, qint32{kDemoEmployeeWithoutLoginId}})
            demo.Membership(member, group, Day(1, 12));
        libraryDomainFolder = folder;
    }
    return libraryDomainFolder;
}

struct DemoFolders
{
    qint32 domain;
    qint32 contracts;
    qint32 contracts2024;
    qint32 correspondence;
    qint32 projects;
};

DemoFolders AddDrawersAndFolders(DemoWriter& demo, qint32 domainFolder)
{
    DemoFolders folders{};
    folders.domain = domainFolder;
    const qint32 manager = kDemoDomainId;
    folders.contracts = demo.Folder({domainFolder, kOrdinaryState, QStringLiteral("Contracts"),
                                     QStringLiteral("Customer and supplier contracts"), 1, 1},
                                    manager, Day(1, 15));
    const qint32 contractsGroup = demo.OwnerGroup(
        folders.contracts, manager, QStringLiteral("Contracts"), 200, 230, 1, Day(1, 15));
    demo.Membership(201, contractsGroup, Day(1, 15));
    demo.Team(folders.contracts, kFolderKind, 301, 210, Day(1, 16));
    folders.contracts2024 = demo.Folder({folders.contracts, kOrdinaryState, QStringLiteral("2024"),
                                         QStringLiteral("Contracts of 2024"), 1, 2},
                                        manager, Day(1, 15, 10));
    folders.correspondence =
        demo.Folder({domainFolder, kOrdinaryState, QStringLiteral("Correspondence"),
                     QStringLiteral("Letters and offers"), 2, 3},
                    manager, Day(1, 15, 11));
    const qint32 correspondenceGroup =
        demo.OwnerGroup(folders.correspondence, manager, QStringLiteral("Correspondence"), 210, 230,
                        2, Day(1, 15, 11));
    demo.Membership(201, correspondenceGroup, Day(1, 15, 11));
    demo.Membership(301, correspondenceGroup, Day(1, 15, 11));
    folders.projects = demo.Folder({domainFolder, kOrdinaryState, QStringLiteral("Projects"),
                                    QStringLiteral("Internal projects"), 3, 4},
                                   manager, Day(1, 15, 12));
    return folders;
}

void AddAccountingDocuments(DemoWriter& demo)
{
    demo.Document({kPlansFolderId, kAccountingKind, 50, QStringLiteral("Standard plan"),
                   QStringLiteral("120"), 1, kHiddenState, 5, kAdministratorId, Day(1, 9)});
    demo.Document({kDemoDomainId, kAccountingKind, 100, QStringLiteral("Domain profile"),
                   QStringLiteral("40"), 1, kHiddenState, 3, kAdministratorId, Day(1, 10)});
}

QByteArray ContractVersion(int version)
{
    QStringList paragraphs = {
        QStringLiteral("Contract no. C-2024-017 between Norda Trading Ltd and Baltic Paper AS."),
        QStringLiteral("The supplier delivers 40 pallets of office paper each quarter."),
    };
    if (version >= 2)
        paragraphs << QStringLiteral("Prices are fixed until 31 December 2024.");
    if (version >= 3)
        paragraphs << QStringLiteral("Either party may end the contract with three months' "
                                     "notice.");
    return MakeRtfDocument(QStringLiteral("Supply contract (draft %1)").arg(version), paragraphs);
}

void AddContract(DemoWriter& demo, const DemoFolders& folders)
{
    ArchiveTables& tables = demo.Tables();
    const qint32 author = 201;
    const qint32 contract =
        demo.Document({folders.contracts2024, -1, -1, QStringLiteral("Supply contract"),
                       QStringLiteral("Supply contract C-2024-017.rtf"), 1, kOrdinaryState, 5,
                       author, Day(2, 20, 14)});
    tables.AttachDocumentBody(contract, ContractVersion(3), QStringLiteral("rtf"));
    demo.Attribute({contract, kDocumentKind, 1, 1, kVersionsKeptKind, QString(), 3}, author,
                   Day(2, 1));
    demo.Attribute({contract, kDocumentKind, 2, 1, kTextType, QStringLiteral("Contract no."), -1,
                    -1.0, QStringLiteral("C-2024-017")},
                   author, Day(2, 1));
    demo.Attribute({contract, kDocumentKind, 2, 2, kMoneyType, QStringLiteral("Amount"), -1,
                    12500.0, QString(), 0, QStringLiteral("EUR")},
                   author, Day(2, 1));
    demo.Attribute({contract, kDocumentKind, 2, 3, kDateType, QStringLiteral("Signed on"), -1, -1.0,
                    QString(), Day(2, 21, 0)},
                   author, Day(2, 21));
    demo.Stamp({contract, 1, 2201, 2301, kDemoDomainId, Day(2, 25, 0), Day(2, 21, 16)}, author,
               Day(2, 21, 16));
    demo.Stamp({contract, 2, 2202, -1, author, Day(3, 1, 0), Day(3, 15, 0)}, author,
               Day(2, 21, 16));
    // The two drafts before the current text, as the upload road keeps them.
    for (int version = 1; version <= 2; ++version) {
        const qint32 old =
            demo.Document({folders.contracts2024, -1, -1, QStringLiteral("Supply contract"),
                           QStringLiteral("Supply contract C-2024-017.rtf"), version,
                           kOldVersionState, contract, author, Day(2, 5 + 7 * version, 10)});
        tables.AttachDocumentBody(old, ContractVersion(version), QStringLiteral("rtf"));
    }
}

void AddOtherDocuments(DemoWriter& demo, const DemoFolders& folders)
{
    ArchiveTables& tables = demo.Tables();
    const qint32 readMe = demo.Document({folders.projects, -1, -1, QStringLiteral("Read me"),
                                         QStringLiteral("Readme.txt"), 1, kOrdinaryState, 6,
                                         kDemoDomainId, Day(1, 16, 9)});
    tables.AttachDocumentBody(
        readMe,
        MakePlainText({QStringLiteral("Norda Trading Ltd - document archive"), QString(),
                       QStringLiteral("Contracts live in the Contracts "
                                      "drawer, letters in Correspondence."),
                       QStringLiteral("Ask M. Keller for access to a "
                                      "drawer.")}),
        QStringLiteral("txt"));
    demo.Attribute({readMe, kDocumentKind, 2, 1, kTextType, QStringLiteral("Author"), -1, -1.0,
                    QStringLiteral("M. Keller")},
                   kDemoDomainId, Day(1, 16, 9));

    const qint32 photo =
        demo.Document({folders.projects, -1, -1, QStringLiteral("Office photo"),
                       QStringLiteral("Office.jpg"), 2, kOrdinaryState, 7, 201, Day(1, 18, 12)});
    tables.AttachDocumentBody(photo, MakeJpegPicture(320, 240, 1), QStringLiteral(".jpg"));
    tables.AttachThumbnail(photo, MakeJpegPicture(64, 48, 1), QStringLiteral(".jpg"));
    demo.Attribute({photo, kDocumentKind, 2, 1, kTextType, QStringLiteral("Place"), -1, -1.0,
                    QStringLiteral("Riga office")},
                   201, Day(1, 18, 12));

    const qint32 prices = demo.Document(
        {folders.correspondence, -1, -1, QStringLiteral("Price list 2024"),
         QStringLiteral("Price list 2024.pdf"), 1, kOrdinaryState, 8, 301, Day(2, 2, 15)});
    tables.AttachDocumentBody(
        prices,
        MakePdfDocument(QStringLiteral("Baltic Paper AS - price list 2024"),
                        {QStringLiteral("A4 office paper, 80 g/m2: 4.20 EUR per ream"),
                         QStringLiteral("A3 office paper, 80 g/m2: 8.90 EUR per ream"),
                         QStringLiteral("Delivery within Riga: free from 10 pallets")}),
        QStringLiteral("pdf"));
    demo.Attribute({prices, kDocumentKind, 2, 1, kDateType, QStringLiteral("Valid until"), -1, -1.0,
                    QString(), Day(12, 31, 0)},
                   301, Day(2, 2, 15));
}

void AddViewers(DemoWriter& demo)
{
    // Text, rich text and pictures show in the built-in viewer; the desktop's program for
    // the type edits them. The default registration names its editor's program.
    const QString desktop = QStringLiteral("/usr/bin/xdg-open");
    demo.ShowType(QStringLiteral(".TXT"), 701, QString(), desktop);
    demo.ShowType(QStringLiteral(".RTF"), 701, QString(), desktop);
    demo.ShowType(QStringLiteral(".JPG"), 701, QString(), desktop);
    demo.ShowType(QStringLiteral(".PDF"), 704, desktop, QString());
}

} // namespace

void FillDemoArchive(ArchiveTables& tables)
{
    DemoWriter demo(tables);
    AddDomainPeople(demo);
    const qint32 libraryDomainFolder = AddDomainFolders(demo);
    const DemoFolders folders = AddDrawersAndFolders(demo, libraryDomainFolder);
    AddAccountingDocuments(demo);
    AddContract(demo, folders);
    AddOtherDocuments(demo, folders);
    AddViewers(demo);
    AddDemoTemplates(tables);
    demo.SearchableAttribute(50001, 500, QStringLiteral("Contract no."));
    demo.SearchableAttribute(50101, 490 + kMainLibraryId, QStringLiteral("Customer"));
}

} // namespace vardomel::mkarchive
