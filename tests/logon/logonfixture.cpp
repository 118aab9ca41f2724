#include "logonfixture.h"

#include "data/uTranslate.h"
#include "platform/core/messageseam.h"
#include "platform/dataset/table.h"

#include <QFile>

#include <csignal>

using vardomel::Table;
namespace MessageBoxSeam = vardomel::MessageBoxSeam;

void LogonTest::SetUp()
{
    ASSERT_TRUE(archive.IsValid());
    AddEmployee(kAdminId, "ADMIN", "Secret", 1307);
    AddEmployee(kWithoutLoginId, "", "", 1302);
    AddEmployee(kPendingLoginId, "", "NEW5", 0);
    AddEmployee(103, "GUEST", "guest", 1300);
    AddEmployee(104, "OUTSIDER", "outside", 1309);
    AddEmployee(kCyrillicId, QStringLiteral("ИВАНОВ"), QStringLiteral("пароль"), 1302);
    AddEmployee(kTrailingBlanksId, "TRAILING", "pass  ", 1303);
    AddEmployee(kFullWidthLoginId, QString(30, u'B'), "long", 1302);
    AddEmployee(108, "NOCAT", "nocat", QVariant());
    AddEmployee(kManagerId, "MANAGER", "keller1", 1301);
    AddEmployee(kClerkId, "", "", 0);
    for (int k = 0; k <= 8; ++k)
        AddEmployee(kCategoryRowBase + k, QStringLiteral("CAT%1").arg(1300 + k), "pw", 1300 + k);

    MessageBoxSeam::Install([this](const QString& text, int type, int buttons) {
        shown.push_back({text, type, buttons});
        return int(MessageBoxSeam::AnswerAbort);
    });
    Load();
}

void LogonTest::TearDown()
{
    MessageBoxSeam::Install(nullptr);
    InstallTranslator(nullptr);
}

void LogonTest::AddEmployee(int id, const QString& login, const QString& password,
                            const QVariant& category)
{
    QVariantMap row{{"EMPID", id},          {"EMPSHRTNAME", QStringLiteral("Employee %1").arg(id)},
                    {"EMPUSERNAME", login}, {"EMPPASSWORD", password},
                    {"EMPDEPTID", 10},      {"EMPCHANGEDATE", vardomel::EncodeDate(2020, 1, 2)},
                    {"EMPCHANGEWHO", 1}};
    if (category.isValid())
        row.insert("EMPMGR", category);
    archive.AddRow("EMPLOYEES", row);
}

void LogonTest::Load()
{
    pack.reset();
    files = std::make_unique<TdmFiles>(archive.ProgramFolder());
    QString error;
    ASSERT_TRUE(files->DataModuleCreate(&error)) << error.toStdString();
    pack = std::make_unique<TDbpack>(*files);
}

QVariantMap LogonTest::DiskEmployee(int employeeId) const
{
    Table table;
    QString error;
    EXPECT_TRUE(table.LoadFromFile(archive.TablePath("EMPLOYEES"), &error)) << error.toStdString();
    const int slot = table.FindFirst(table.RequireField(u"EMPID"), employeeId);
    if (slot < 0)
        return {};
    auto text = [&](const char* column) {
        return table.AsText(slot, table.RequireField(QString::fromLatin1(column)));
    };
    auto integer = [&](const char* column) {
        const int field = table.RequireField(QString::fromLatin1(column));
        return table.IsNull(slot, field) ? QVariant() : QVariant(table.AsInteger(slot, field));
    };
    return {{"EMPUSERNAME", text("EMPUSERNAME")},
            {"EMPPASSWORD", text("EMPPASSWORD")},
            {"EMPMGR", integer("EMPMGR")},
            {"EMPCHANGEWHO", integer("EMPCHANGEWHO")},
            {"EMPCHANGEDATE", vardomel::DateTimeToMilliseconds(
                                  table.AsDateTime(slot, table.RequireField(u"EMPCHANGEDATE")))}};
}

QByteArray LogonTest::EmployeesFile() const
{
    QFile file(archive.TablePath("EMPLOYEES"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}
