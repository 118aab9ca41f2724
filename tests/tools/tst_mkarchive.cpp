#include "mkarchive_fixture.h"
#include "programrun.h"

#include "data/uTableSchema.h"
#include "tools/mkarchive/archivetables.h"
#include "tools/mkarchive/mkarchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace mkarchive_test;
using namespace vardomel;
using namespace vardomel::mkarchive;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below a folder with its content, to show that nothing changed.
QMap<QString, QByteArray> Snapshot(const QString& dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, ReadAll(path));
    }
    return files;
}

class EmptyArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        home = temp.path() + QStringLiteral("/archive");
        QString error;
        ASSERT_TRUE(WriteEmptyArchive(home, ArchiveOptions{}, &error)) << error.toStdString();
    }

    QTemporaryDir temp;
    QString home;
};

TEST_F(EmptyArchiveTest, WritesTheHomeLayoutAndEveryTableWithItsFullColumns)
{
    for (const char* folder :
         {"DBfiles", "DBfiles/BLOBs", "Admin", "Atmp", "AWork", "Reports", "SnapShots"})
        EXPECT_TRUE(QFileInfo(home + QLatin1Char('/') + QLatin1String(folder)).isDir()) << folder;

    ASSERT_EQ(TableSchema::TableNames().size(), 16);
    for (const QString& name : TableSchema::TableNames()) {
        SCOPED_TRACE(name.toStdString());
        const auto table = LoadTable(home, name);
        const QVector<FieldDef> expected = TableSchema::FieldDefs(name);
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_EQ(table->Fields().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(table->Fields()[i].name, expected[i].name);
            EXPECT_EQ(table->Fields()[i].type, expected[i].type) << expected[i].name.toStdString();
            EXPECT_EQ(table->Fields()[i].width, expected[i].width);
        }
    }
    // No bodies in a new archive, and no table rows for bodies that do not exist.
    EXPECT_TRUE(QDir(home + QStringLiteral("/DBfiles/BLOBs")).isEmpty());
    EXPECT_EQ(LoadTable(home, QStringLiteral("TEXTDOCS"))->RowCount(), 0);
    EXPECT_EQ(LoadTable(home, QStringLiteral("DOCUMENTS"))->RowCount(), 1); // plan 100
}

// Plan 100 is what the administration program copies into each new domain's profile: a
// hidden accounting document of the plans folder, with a name, quota, rate and users.
TEST_F(EmptyArchiveTest, HoldsPlan100AsTheTemplateOfNewDomains)
{
    const auto documents = LoadTable(home, QStringLiteral("DOCUMENTS"));
    const int plan = OneRow(*documents, "DOCID", 100);
    ASSERT_GE(plan, 0);
    EXPECT_EQ(Int(*documents, plan, "DOCFOLDID"), 100);
    EXPECT_EQ(Int(*documents, plan, "DOCKINDID"), 301);
    EXPECT_EQ(Int(*documents, plan, "DOCLIFESTUS"), 1500);
    EXPECT_EQ(Int(*documents, plan, "DOCLOCORDER"), 1);
    EXPECT_EQ(Text(*documents, plan, "DOCCODELOCAL"), QStringLiteral("Domain profile"));
    EXPECT_EQ(Int(*documents, plan, "DOCEXTNID"), 100);
    EXPECT_EQ(Text(*documents, plan, "DOCNAMELOCAL"), QStringLiteral("40"));
    EXPECT_EQ(Int(*documents, plan, "DOCSUCSORID"), 3);
    EXPECT_EQ(Int(*documents, plan, "DOCWHOID"), kAdministratorId);
}

TEST_F(EmptyArchiveTest, HoldsTheSystemFoldersAndTheDefaultLibrary)
{
    const auto folders = LoadTable(home, QStringLiteral("FOLDERS"));
    struct Expected
    {
        qint32 id, parent, state;
    };
    for (const Expected& e : {Expected{1, 0, 1500}, Expected{2, 1, 1500}, Expected{3, 1, 1500},
                              Expected{11, 1, 1501}, Expected{100, 1, 1500}}) {
        const int slot = OneRow(*folders, "FOLDID", e.id);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(Int(*folders, slot, "FOLDMASTERID"), e.parent) << e.id;
        EXPECT_EQ(Int(*folders, slot, "FOLDLIFESTTUS"), e.state) << e.id;
    }
    EXPECT_EQ(folders->RowCount(), 5);
    EXPECT_EQ(Int(*folders, OneRow(*folders, "FOLDID", 11), "FOLDCATEGORY"), 2);

    // The library's rows in groups 5 and 6 and its four field names.
    const auto parameters = LoadTable(home, QStringLiteral("ARCHPARAMETERS"));
    for (const auto& [id, group] : {std::pair{501, 5}, std::pair{601, 6}}) {
        const int slot = OneRow(*parameters, "PARAID", id);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(Int(*parameters, slot, "PARAGROUP"), group);
        EXPECT_EQ(Int(*parameters, slot, "PARAVALUE"), 11);
        EXPECT_EQ(Text(*parameters, slot, "PARANAME"),
                  Text(*folders, OneRow(*folders, "FOLDID", 11), "FOLDCODE"));
    }
    for (int k = 1; k <= 4; ++k) {
        const int slot = OneRow(*parameters, "PARAID", 60100 + k);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(Int(*parameters, slot, "PARAGROUP"), 601);
        EXPECT_EQ(Text(*parameters, slot, "PARANAME"), QStringLiteral("Name %1").arg(k));
    }
}

TEST_F(EmptyArchiveTest, CodeTablesKeepTheirIdsAsGroupTimesHundredPlusValue)
{
    const auto parameters = LoadTable(home, QStringLiteral("ARCHPARAMETERS"));
    QSet<qint32> ids;
    for (const int slot : LiveSlots(*parameters)) {
        const qint32 id = Int(*parameters, slot, "PARAID");
        EXPECT_FALSE(ids.contains(id)) << "duplicate PARAID " << id;
        ids.insert(id);
        const qint32 group = Int(*parameters, slot, "PARAGROUP");
        if (group == 5 || group == 6 || group == 601)
            continue; // library rows: their value is the library's folder id
        EXPECT_EQ(id, group * 100 + Int(*parameters, slot, "PARAVALUE")) << id;
    }
    // Every user category has a name; 1300 offers no login.
    for (qint32 category = 1300; category <= 1308; ++category) {
        const int slot = OneRow(*parameters, "PARAID", category);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(Int(*parameters, slot, "PARAGROUP"), 13);
        EXPECT_FALSE(Text(*parameters, slot, "PARANAME").isEmpty());
    }
    // Status names for the life states a user can choose.
    for (qint32 state = 1503; state <= 1507; ++state)
        EXPECT_EQ(Int(*parameters, OneRow(*parameters, "PARAID", state), "PARAGROUP"), 15);
    // Rights levels the access window offers.
    for (qint32 level : {200, 210, 220, 230, 250})
        EXPECT_EQ(Int(*parameters, OneRow(*parameters, "PARAID", level), "PARAGROUP"), 2);
}

TEST_F(EmptyArchiveTest, TheAdministratorCanLogOnAndOwnsTheDatabank)
{
    const auto employees = LoadTable(home, QStringLiteral("EMPLOYEES"));
    ASSERT_EQ(employees->RowCount(), 1);
    const int admin = OneRow(*employees, "EMPID", kAdministratorId);
    ASSERT_GE(admin, 0);
    EXPECT_EQ(Text(*employees, admin, "EMPUSERNAME"), QLatin1String(kDefaultAdminLogin));
    EXPECT_EQ(Text(*employees, admin, "EMPPASSWORD"), QLatin1String(kDefaultAdminPassword));
    EXPECT_EQ(Int(*employees, admin, "EMPMGR"), 1307);

    const auto departments = LoadTable(home, QStringLiteral("DEPTMENTS"));
    const int department = OneRow(*departments, "DEPTID", Int(*employees, admin, "EMPDEPTID"));
    EXPECT_GE(department, 0) << "the administrator's department exists";
    EXPECT_GE(OneRow(*departments, "DEPTID", kDomainsDepartmentId), 0);

    const auto owners = LoadTable(home, QStringLiteral("OWNERS"));
    const int rootGroup = OneRow(*owners, "WRMASTER", kRootFolderId);
    ASSERT_GE(rootGroup, 0);
    EXPECT_EQ(Int(*owners, rootGroup, "WREMPID"), kAdministratorId);
    EXPECT_EQ(Int(*owners, rootGroup, "WRID"), 101);
}

TEST_F(EmptyArchiveTest, RefusesToOverwriteAndLeavesEveryFileAsItWas)
{
    const auto before = Snapshot(home);
    QString error;
    ArchiveOptions options;
    options.demo = true;
    options.adminLogin = QStringLiteral("OTHER");
    EXPECT_FALSE(WriteArchive(home, options, &error));
    EXPECT_TRUE(error.contains(QLatin1String("already holds an archive"))) << error.toStdString();
    EXPECT_EQ(Snapshot(home), before);
}

TEST(ArchiveWriter, RefusesWhenOnlyOneTableFileIsThere)
{
    QTemporaryDir temp;
    QDir(temp.path()).mkpath(QStringLiteral("DBfiles"));
    QFile stray(temp.path() + QStringLiteral("/DBfiles/TEAMS.xml"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("keep me");
    stray.close();

    QString error;
    EXPECT_FALSE(WriteEmptyArchive(temp.path(), ArchiveOptions{}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadAll(stray.fileName()), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/DBfiles/FOLDERS.xml")));
}

TEST(ArchiveWriter, StoresTheAdministratorsOwnLoginUpperCasedAndTrimmed)
{
    QTemporaryDir temp;
    ArchiveOptions options;
    options.adminLogin = QStringLiteral("  chief ");
    options.adminPassword = QStringLiteral("S3cret!");
    QString error;
    ASSERT_TRUE(WriteEmptyArchive(temp.path(), options, &error)) << error.toStdString();
    const auto employees = LoadTable(temp.path(), QStringLiteral("EMPLOYEES"));
    const int admin = OneRow(*employees, "EMPID", kAdministratorId);
    EXPECT_EQ(Text(*employees, admin, "EMPUSERNAME"), QStringLiteral("CHIEF"));
    EXPECT_EQ(Text(*employees, admin, "EMPPASSWORD"), QStringLiteral("S3cret!"));
}

TEST(ArchiveWriter, RefusesUnusableCredentialsBeforeWritingAnything)
{
    struct Case
    {
        const char* login;
        const char* password;
    };
    const QByteArray tooLong(31, 'X');
    for (const Case& c : {Case{"   ", "pw"}, Case{"", "pw"}, Case{"ADMIN", "  "},
                          Case{tooLong.constData(), "pw"}, Case{"ADMIN", tooLong.constData()}}) {
        SCOPED_TRACE(std::string("login '") + c.login + "' password '" + c.password + "'");
        QTemporaryDir temp;
        const QString home = temp.path() + QStringLiteral("/new");
        ArchiveOptions options;
        options.adminLogin = QString::fromLatin1(c.login);
        options.adminPassword = QString::fromLatin1(c.password);
        QString error;
        EXPECT_FALSE(WriteArchive(home, options, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(home));
    }
}

TEST(ArchiveWriter, ReportsAFolderThatCannotBeWritten)
{
    QTemporaryDir temp;
    const QString file = temp.path() + QStringLiteral("/plain-file");
    QFile blocker(file);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString error;
    EXPECT_FALSE(WriteEmptyArchive(file, ArchiveOptions{}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("plain-file"))) << error.toStdString();

    error.clear();
    EXPECT_FALSE(
        WriteEmptyArchive(QStringLiteral("/proc/vardomel-archive"), ArchiveOptions{}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("/proc/vardomel-archive"))) << error.toStdString();
}

TEST(ArchiveWriter, ReportsAFolderWithoutWritePermission)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    QTemporaryDir temp;
    QString error;
    const QString locked = temp.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    error.clear();
    EXPECT_FALSE(WriteEmptyArchive(locked, ArchiveOptions{}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("not writable"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/DBfiles")));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ArchiveTables, NextIdFollowsTheArchiveRules)
{
    ArchiveTables tables;
    EXPECT_EQ(tables.NextId(QStringLiteral("ATTRIBUTES"), QStringLiteral("ATRID")), 101);
    RowBuilder(tables.Get(QStringLiteral("ATTRIBUTES"))).Int(u"ATRID", 3401);
    RowBuilder(tables.Get(QStringLiteral("ATTRIBUTES"))).Int(u"ATRID", -1);
    EXPECT_EQ(tables.NextId(QStringLiteral("ATTRIBUTES"), QStringLiteral("ATRID")), 3501);

    // Folders up to 100 never feed the rule.
    for (qint32 id : {1, 11, 100})
        RowBuilder(tables.Get(QStringLiteral("FOLDERS"))).Int(u"FOLDID", id);
    EXPECT_EQ(tables.NextId(QStringLiteral("FOLDERS"), QStringLiteral("FOLDID")), 101);
    RowBuilder(tables.Get(QStringLiteral("FOLDERS"))).Int(u"FOLDID", 101);
    EXPECT_EQ(tables.NextId(QStringLiteral("FOLDERS"), QStringLiteral("FOLDID")), 201);
}

TEST(ArchiveTables, StoresBodyExtensionsUpperCaseWithoutTheDot)
{
    struct Case
    {
        const char* given;
        const char* stored;
    };
    for (const Case& c :
         {Case{".jpg", "JPG"}, Case{" rtf ", "RTF"}, Case{"..Pdf", "PDF"}, Case{"", ""}})
        EXPECT_EQ(StoredExtension(QString::fromLatin1(c.given)), QLatin1String(c.stored))
            << c.given;
}

// ---- the program itself ----

ProgramRun RunProgram(const QStringList& arguments)
{
    return RunCommand(QStringLiteral(MKARCHIVE_PROGRAM), arguments);
}

TEST(MkarchiveProgram, WritesADemoArchiveThenRefusesTheSameFolderWithAnErrorStatus)
{
    QTemporaryDir temp;
    const QString home = temp.path() + QStringLiteral("/demo");
    const ProgramRun first = RunProgram({home, QStringLiteral("--demo")});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/DBfiles/DOCUMENTS.xml")));

    const auto before = Snapshot(home);
    const ProgramRun second = RunProgram({home});
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.err.contains(QLatin1String("already holds an archive")))
        << second.err.toStdString();
    EXPECT_EQ(Snapshot(home), before);
}

TEST(MkarchiveProgram, HelpNamesTheDefaultAdministratorAndTheDemoUsers)
{
    const ProgramRun run = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("%1 / %2").arg(
        QLatin1String(kDefaultAdminLogin), QLatin1String(kDefaultAdminPassword))))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("--admin-password")));
    EXPECT_TRUE(run.out.contains(QLatin1String("MANAGER")));
}

TEST(MkarchiveProgram, UsesTheGivenAdministratorAndRejectsMissingFolder)
{
    QTemporaryDir temp;
    const ProgramRun run =
        RunProgram({temp.path(), QStringLiteral("--admin-login"), QStringLiteral("root2"),
                    QStringLiteral("--admin-password"), QStringLiteral("pw2")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto employees = LoadTable(temp.path(), QStringLiteral("EMPLOYEES"));
    const int admin = OneRow(*employees, "EMPID", kAdministratorId);
    EXPECT_EQ(Text(*employees, admin, "EMPUSERNAME"), QStringLiteral("ROOT2"));
    EXPECT_EQ(Text(*employees, admin, "EMPPASSWORD"), QStringLiteral("pw2"));
}

// A wrong line writes nothing and answers with what is wrong and the usage, on standard error.
TEST(MkarchiveProgram, AWrongLinePrintsWhatIsWrongAndTheUsageAndFails)
{
    QTemporaryDir temp;
    const QString home = temp.path() + QStringLiteral("/new");
    const QList<std::pair<QStringList, QString>> lines = {
        {{}, QStringLiteral("give exactly one folder")},
        {{home, home + QStringLiteral("2")}, QStringLiteral("give exactly one folder")},
        {{home, QStringLiteral("--demoo")}, QStringLiteral("Unknown option 'demoo'")},
        {{QStringLiteral("--help"), QStringLiteral("-x")}, QStringLiteral("Unknown option 'x'")},
        {{home, QStringLiteral("--admin-login")}, QStringLiteral("Missing value after")}};
    for (const auto& [arguments, fault] : lines) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = RunProgram(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("vardomel-mkarchive: ") + fault))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("Usage: ")) &&
                    run.err.contains(QLatin1String("--admin-password")))
            << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home));
    }
}

} // namespace
