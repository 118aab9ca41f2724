#include "mkarchive_fixture.h"

#include "data/uTableSchema.h"
#include "tools/mkarchive/demousers.h"
#include "tools/mkarchive/mkarchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <map>

using namespace mkarchive_test;
using namespace vardomel;
using namespace vardomel::mkarchive;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct JpegErrors
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Decodes a whole JPEG with libjpeg; false when it is not a valid JPEG.
bool DecodeJpeg(const QByteArray& bytes, int* width, int* height)
{
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOut;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    std::vector<JSAMPLE> row(static_cast<size_t>(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

class DemoArchiveTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        temp = new QTemporaryDir();
        home = temp->path() + QStringLiteral("/demo");
        ArchiveOptions options;
        options.demo = true;
        QString error;
        written = WriteArchive(home, options, &error);
        writeError = error;
    }
    static void TearDownTestSuite()
    {
        delete temp;
        temp = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(written) << writeError.toStdString(); }

    std::unique_ptr<Table> Load(const char* name) const
    {
        return LoadTable(home, QLatin1String(name));
    }
    QString Blob(const QString& fileName) const
    {
        return home + QStringLiteral("/DBfiles/BLOBs/") + fileName;
    }

    static inline QTemporaryDir* temp = nullptr;
    static inline QString home;
    static inline bool written = false;
    static inline QString writeError;
};

TEST_F(DemoArchiveTest, EveryTableLoadsWithItsFullColumns)
{
    for (const QString& name : TableSchema::TableNames()) {
        const auto table = LoadTable(home, name);
        EXPECT_EQ(table->Fields().size(), TableSchema::FieldDefs(name).size())
            << name.toStdString();
    }
}

TEST_F(DemoArchiveTest, DemoUsersCanLogOnWithTheirCategories)
{
    const auto employees = Load("EMPLOYEES");
    QSet<qint32> categories;
    for (const DemoUser& user : kDemoUsers) {
        SCOPED_TRACE(user.login);
        const int slot = OneRow(*employees, "EMPID", user.employeeId);
        ASSERT_GE(slot, 0);
        const QString login = Text(*employees, slot, "EMPUSERNAME");
        // Stored the way the logon dialog sends it: upper case, trimmed, and unique.
        EXPECT_EQ(login, login.trimmed().toUpper());
        EXPECT_EQ(login, QLatin1String(user.login));
        EXPECT_EQ(Text(*employees, slot, "EMPPASSWORD"), QLatin1String(user.password));
        EXPECT_EQ(Int(*employees, slot, "EMPMGR"), user.category);
        int sameLogin = 0;
        for (const int other : LiveSlots(*employees))
            sameLogin += Text(*employees, other, "EMPUSERNAME") == login;
        EXPECT_EQ(sameLogin, 1);
        categories.insert(user.category);
    }
    EXPECT_EQ(categories, (QSet<qint32>{1301, 1302, 1303}));
    EXPECT_EQ(Int(*employees, OneRow(*employees, "EMPID", kAdministratorId), "EMPMGR"), 1307);

    const int withoutLogin = OneRow(*employees, "EMPID", kDemoEmployeeWithoutLoginId);
    EXPECT_TRUE(Text(*employees, withoutLogin, "EMPUSERNAME").isEmpty());
}

TEST_F(DemoArchiveTest, TheDomainHasItsDepartmentManagerAndFolders)
{
    const auto departments = Load("DEPTMENTS");
    const int domain = OneRow(*departments, "DEPTID", kDemoDomainId);
    ASSERT_GE(domain, 0);
    EXPECT_EQ(Int(*departments, domain, "DEPTPARNTID"), kDomainsDepartmentId);
    EXPECT_EQ(Int(*departments, domain, "DEPTMANGRID"), kDemoDomainId);

    const auto employees = Load("EMPLOYEES");
    const int manager = OneRow(*employees, "EMPID", kDemoDomainId);
    EXPECT_EQ(Int(*employees, manager, "EMPMGR"), 1301);
    EXPECT_EQ(Int(*employees, manager, "EMPDEPTID"), kDomainsDepartmentId);
    // The other users work in departments of the domain.
    for (const DemoUser& user : kDemoUsers) {
        if (user.employeeId == kDemoDomainId)
            continue;
        const int department = OneRow(*departments, "DEPTID", user.departmentId);
        ASSERT_GE(department, 0);
        EXPECT_EQ(Int(*departments, department, "DEPTPARNTID"), kDemoDomainId);
    }

    const auto folders = Load("FOLDERS");
    const auto owners = Load("OWNERS");
    const auto memberships = Load("OWNERSHIPS");
    QSet<qint32> holders;
    for (const int slot : Rows(*folders, "FOLDSUCSORID", kDemoDomainId)) {
        if (Int(*folders, slot, "FOLDLIFESTTUS") != 1502)
            continue;
        const qint32 folder = Int(*folders, slot, "FOLDID");
        holders.insert(Int(*folders, slot, "FOLDMASTERID"));
        const int group = OneRow(*owners, "WRMASTER", folder);
        ASSERT_GE(group, 0) << "domain folder " << folder << " carries the manager's group";
        EXPECT_EQ(Int(*owners, group, "WREMPID"), kDemoDomainId);
        QSet<qint32> members;
        for (const int m : Rows(*memberships, "WSWRID", Int(*owners, group, "WRID")))
            members.insert(Int(*memberships, m, "WSMASTESSNS"));
        EXPECT_TRUE(members.contains(201) && members.contains(301)) << folder;
    }
    EXPECT_EQ(holders, (QSet<qint32>{kSharedFolderId, kPersonalFolderId, kMainLibraryId}));
}

TEST_F(DemoArchiveTest, TheRootGroupLetsEveryUserSeeTheTree)
{
    // Members or not: a new employee of a domain joins only the domain's groups.
    const auto owners = Load("OWNERS");
    const int root = OneRow(*owners, "WRMASTER", kRootFolderId);
    ASSERT_GE(root, 0);
    EXPECT_GE(Int(*owners, root, "WRGFA"), 210);
    EXPECT_GE(Int(*owners, root, "WRLFA"), 210);
}

TEST_F(DemoArchiveTest, DrawersAreOrdinaryFoldersWithTheirOwnGroup)
{
    const auto folders = Load("FOLDERS");
    const auto owners = Load("OWNERS");
    int drawers = 0;
    for (const int slot : LiveSlots(*owners)) {
        const int folder = OneRow(*folders, "FOLDID", Int(*owners, slot, "WRMASTER"));
        ASSERT_GE(folder, 0) << "every group sits on an existing folder";
        if (Int(*folders, folder, "FOLDLIFESTTUS") == 1503) {
            ++drawers;
            const qint32 picture = Int(*owners, slot, "WRGDA") % 4;
            EXPECT_GE(picture, 0);
        }
    }
    EXPECT_GE(drawers, 2);
}

TEST_F(DemoArchiveTest, EveryBodyRowHasItsFileOfTheRecordedSizeAndNoFileIsOrphaned)
{
    const auto documents = Load("DOCUMENTS");
    const auto bodies = Load("TEXTDOCS");
    const auto thumbs = Load("TXTHUMBS");
    const auto templateDocuments = Load("TEMPLDOCS");
    const auto templateBodies = Load("TEMPLBODIES");
    QSet<QString> expectedFiles;
    QSet<QString> extensions;
    for (const auto& [table, prefix, id, size, extension, owners, ownerId] :
         {std::tuple{bodies.get(), "DNT", "TEXTDOCSID", "TEXTDOCSIZE", "TEXTEXTENT",
                     documents.get(), "DOCID"},
          std::tuple{thumbs.get(), "THB", "THMBID", "THMBSIZE", "THMBEXTENT", documents.get(),
                     "DOCID"},
          std::tuple{templateBodies.get(), "SHL", "TMBDID", "TMBDSIZE", "TMBDEXTENT",
                     templateDocuments.get(), "TMDCID"}}) {
        for (const int slot : LiveSlots(*table)) {
            const qint32 documentId = Int(*table, slot, id);
            EXPECT_GE(OneRow(*owners, ownerId, documentId), 0);
            const QString name =
                QStringLiteral("%1%2.blb").arg(QLatin1String(prefix)).arg(documentId);
            expectedFiles.insert(name);
            const QFileInfo file(Blob(name));
            ASSERT_TRUE(file.exists()) << name.toStdString();
            EXPECT_GT(file.size(), 0) << name.toStdString();
            EXPECT_EQ(file.size(), Int(*table, slot, size)) << name.toStdString();
            const QString stored = Text(*table, slot, extension);
            EXPECT_EQ(stored, stored.toUpper());
            EXPECT_FALSE(stored.startsWith(QLatin1Char('.')));
            if (QLatin1String(prefix) == QLatin1String("DNT"))
                extensions.insert(stored);
        }
    }
    const QStringList onDisk = QDir(Blob(QString())).entryList(QDir::Files);
    EXPECT_EQ(QSet<QString>(onDisk.begin(), onDisk.end()), expectedFiles);
    EXPECT_TRUE(extensions.contains(QStringLiteral("TXT")));
    EXPECT_TRUE(extensions.contains(QStringLiteral("JPG")));
    EXPECT_TRUE(extensions.contains(QStringLiteral("RTF")));
    EXPECT_TRUE(extensions.contains(QStringLiteral("PDF")));
    EXPECT_EQ(thumbs->RowCount(), 1);
}

TEST_F(DemoArchiveTest, BodiesAreRealFilesOfTheirType)
{
    const auto bodies = Load("TEXTDOCS");
    const auto thumbs = Load("TXTHUMBS");
    int pictures = 0;
    auto checkPicture = [&](const QString& name) {
        int width = 0, height = 0;
        EXPECT_TRUE(DecodeJpeg(ReadAll(Blob(name)), &width, &height)) << name.toStdString();
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        ++pictures;
    };
    for (const int slot : LiveSlots(*bodies)) {
        const QString name = QStringLiteral("DNT%1.blb").arg(Int(*bodies, slot, "TEXTDOCSID"));
        const QByteArray bytes = ReadAll(Blob(name));
        const QString extension = Text(*bodies, slot, "TEXTEXTENT");
        if (extension == QLatin1String("JPG")) {
            checkPicture(name);
        } else if (extension == QLatin1String("PDF")) {
            EXPECT_TRUE(bytes.startsWith("%PDF-1.")) << name.toStdString();
            EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
            // The cross-reference table points at the object it names.
            const qsizetype start = bytes.lastIndexOf("startxref\n") + 10;
            const qsizetype xref =
                bytes.mid(start, bytes.indexOf('\n', start) - start).toLongLong();
            EXPECT_TRUE(bytes.mid(xref).startsWith("xref")) << name.toStdString();
        } else if (extension == QLatin1String("RTF")) {
            EXPECT_TRUE(bytes.startsWith("{\\rtf1")) << name.toStdString();
            EXPECT_EQ(bytes.count('{'), bytes.count('}'));
        } else if (extension == QLatin1String("TXT")) {
            EXPECT_FALSE(bytes.contains('\0'));
            EXPECT_TRUE(bytes.contains("\r\n"));
        }
    }
    for (const int slot : LiveSlots(*thumbs))
        checkPicture(QStringLiteral("THB%1.blb").arg(Int(*thumbs, slot, "THMBID")));
    EXPECT_EQ(pictures, 2);
}

TEST_F(DemoArchiveTest, OldVersionsPointAtTheirCurrentDocumentInTheSameFolder)
{
    const auto documents = Load("DOCUMENTS");
    const auto attributes = Load("ATTRIBUTES");
    std::map<qint32, std::vector<qint32>> versionOrders; // current document -> orders
    std::map<qint32, QByteArray> bodies;
    for (const int slot : Rows(*documents, "DOCLIFESTUS", 1546)) {
        const qint32 current = Int(*documents, slot, "DOCSUCSORID");
        const int currentSlot = OneRow(*documents, "DOCID", current);
        ASSERT_GE(currentSlot, 0);
        EXPECT_NE(Int(*documents, currentSlot, "DOCLIFESTUS"), 1546);
        EXPECT_EQ(Int(*documents, slot, "DOCFOLDID"), Int(*documents, currentSlot, "DOCFOLDID"));
        EXPECT_EQ(Text(*documents, slot, "DOCCODELOCAL"),
                  Text(*documents, currentSlot, "DOCCODELOCAL"));
        const qint32 id = Int(*documents, slot, "DOCID");
        EXPECT_GT(id, current) << "a version is made after its document";
        versionOrders[current].push_back(Int(*documents, slot, "DOCLOCORDER"));
        const QByteArray body = ReadAll(Blob(QStringLiteral("DNT%1.blb").arg(id)));
        EXPECT_FALSE(body.isEmpty());
        EXPECT_NE(body, ReadAll(Blob(QStringLiteral("DNT%1.blb").arg(current))));
    }
    ASSERT_FALSE(versionOrders.empty());
    for (const auto& [current, orders] : versionOrders) {
        for (size_t i = 0; i < orders.size(); ++i)
            EXPECT_EQ(orders[i], static_cast<qint32>(i + 1));
        // The settings attribute keeps at least as many versions as there are.
        int kept = -1;
        for (const int slot : Rows(*attributes, "ATRMASTERID", current)) {
            if (Int(*attributes, slot, "ATRMASTESSNS") == 2 &&
                Int(*attributes, slot, "ATRKIND") == 991 &&
                Int(*attributes, slot, "ATRGRPPAGE") == 1)
                kept = Int(*attributes, slot, "ATRINTG");
        }
        EXPECT_GE(kept, static_cast<int>(orders.size())) << "document " << current;
    }
}

TEST_F(DemoArchiveTest, AttributesStampsAndTeamsBelongToExistingObjectsAndPeople)
{
    const auto documents = Load("DOCUMENTS");
    const auto folders = Load("FOLDERS");
    const auto employees = Load("EMPLOYEES");
    const auto parameters = Load("ARCHPARAMETERS");
    auto ownerExists = [&](qint32 id, qint32 kind) {
        return kind == 1 ? !Rows(*folders, "FOLDID", id).empty()
                         : !Rows(*documents, "DOCID", id).empty();
    };
    const auto attributes = Load("ATTRIBUTES");
    ASSERT_GT(attributes->RowCount(), 0);
    for (const int slot : LiveSlots(*attributes))
        EXPECT_TRUE(ownerExists(Int(*attributes, slot, "ATRMASTERID"),
                                Int(*attributes, slot, "ATRMASTESSNS")));

    const auto stamps = Load("STAMPATTRS");
    ASSERT_GT(stamps->RowCount(), 0);
    for (const int slot : LiveSlots(*stamps)) {
        EXPECT_TRUE(
            ownerExists(Int(*stamps, slot, "STMASTERID"), Int(*stamps, slot, "STMASTESSNS")));
        EXPECT_EQ(Int(*stamps, slot, "STGRPPAGE"), 3);
        EXPECT_GE(OneRow(*employees, "EMPID", Int(*stamps, slot, "STACTORID")), 0);
        const int action = OneRow(*parameters, "PARAID", Int(*stamps, slot, "STLABELID"));
        ASSERT_GE(action, 0);
        EXPECT_EQ(Int(*parameters, action, "PARAGROUP"), 22);
    }

    const auto teams = Load("TEAMS");
    for (const int slot : LiveSlots(*teams)) {
        EXPECT_TRUE(ownerExists(Int(*teams, slot, "TMMASTERID"), Int(*teams, slot, "TMMASTESSNS")));
        EXPECT_GE(OneRow(*employees, "EMPID", Int(*teams, slot, "TMEMPID")), 0);
    }
}

TEST_F(DemoArchiveTest, DomainHasItsHiddenAccountingDocument)
{
    const auto documents = Load("DOCUMENTS");
    const int profile = OneRow(*documents, "DOCFOLDID", kDemoDomainId);
    ASSERT_GE(profile, 0);
    EXPECT_EQ(Int(*documents, profile, "DOCKINDID"), 301);
    EXPECT_EQ(Int(*documents, profile, "DOCLIFESTUS"), 1500);
    // Plan 100, the template of new domains, and the plan the demo domain's periods use.
    EXPECT_EQ(Rows(*documents, "DOCFOLDID", kPlansFolderId).size(), 2u);
    for (const qint32 id : {kTemplatePlanId, 101}) {
        const int plan = OneRow(*documents, "DOCID", id);
        ASSERT_GE(plan, 0);
        EXPECT_EQ(Int(*documents, plan, "DOCFOLDID"), kPlansFolderId) << id;
        EXPECT_EQ(Int(*documents, plan, "DOCKINDID"), 301) << id;
        EXPECT_EQ(Int(*documents, plan, "DOCLIFESTUS"), 1500) << id;
    }
    EXPECT_EQ(Text(*documents, OneRow(*documents, "DOCID", 101), "DOCCODELOCAL"),
              QStringLiteral("Standard plan"));
}

// Rows made by the programs take the largest id + 100 (101 first), so in row order the ids
// above 100 of each table run 101, 201, 301, ... Folders and plan 100 up to 100 and the ids
// chosen by the caller (domain 101 and its manager) are fixed.
TEST_F(DemoArchiveTest, IdsFollowTheArchiveRules)
{
    const std::pair<const char*, const char*> tables[] = {
        {"FOLDERS", "FOLDID"},      {"DOCUMENTS", "DOCID"}, {"ATTRIBUTES", "ATRID"},
        {"STAMPATTRS", "STATTRID"}, {"OWNERS", "WRID"},     {"OWNERSHIPS", "WSMASTERID"},
        {"TEAMS", "TMID"},          {"SHOWTYPES", "SHID"},  {"DEPTMENTS", "DEPTID"},
        {"EMPLOYEES", "EMPID"}};
    for (const auto& [name, column] : tables) {
        SCOPED_TRACE(name);
        const auto table = Load(name);
        qint32 expected = 101;
        for (const int slot : LiveSlots(*table)) {
            const qint32 id = Int(*table, slot, column);
            if (id <= 100)
                continue;
            EXPECT_EQ(id, expected);
            expected = id + 100;
        }
        EXPECT_GT(expected, 101) << "the demo adds rows";
    }
    const auto folders = Load("FOLDERS");
    QSet<qint32> fixed;
    for (const int slot : LiveSlots(*folders))
        if (Int(*folders, slot, "FOLDID") <= 100)
            fixed.insert(Int(*folders, slot, "FOLDID"));
    EXPECT_EQ(fixed, (QSet<qint32>{1, 2, 3, 11, 100}));
    const auto documents = Load("DOCUMENTS");
    QSet<qint32> fixedDocuments;
    for (const int slot : LiveSlots(*documents))
        if (Int(*documents, slot, "DOCID") <= 100)
            fixedDocuments.insert(Int(*documents, slot, "DOCID"));
    EXPECT_EQ(fixedDocuments, (QSet<qint32>{kTemplatePlanId}));
}

// The demo is dated: every date-time of every row lies in its year.
TEST_F(DemoArchiveTest, EveryDateLiesInTheDemoYear)
{
    for (const QString& name : TableSchema::TableNames()) {
        const auto table = LoadTable(home, name);
        for (int field = 0; field < table->Fields().size(); ++field) {
            if (table->Fields()[field].type != FieldType::DateTime &&
                table->Fields()[field].type != FieldType::Date)
                continue;
            for (const int slot : LiveSlots(*table)) {
                int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
                ASSERT_FALSE(table->IsNull(slot, field));
                ASSERT_TRUE(DecodeDateTime(table->AsDateTime(slot, field), &year, &month, &day,
                                           &hour, &minute, &second, &ms));
                EXPECT_EQ(year, 2024)
                    << name.toStdString() << "." << table->Fields()[field].name.toStdString();
            }
        }
    }
}

TEST_F(DemoArchiveTest, IsTheSameEveryTime)
{
    QTemporaryDir other;
    ArchiveOptions options;
    options.demo = true;
    QString error;
    ASSERT_TRUE(WriteArchive(other.path(), options, &error)) << error.toStdString();
    for (const QString& name : TableSchema::TableNames()) {
        const QString file = QStringLiteral("/DBfiles/") + name + QStringLiteral(".xml");
        EXPECT_EQ(ReadAll(home + file), ReadAll(other.path() + file)) << name.toStdString();
    }
    const QStringList blobs = QDir(Blob(QString())).entryList(QDir::Files);
    for (const QString& blob : blobs)
        EXPECT_EQ(ReadAll(Blob(blob)),
                  ReadAll(other.path() + QStringLiteral("/DBfiles/BLOBs/") + blob));
}

} // namespace
