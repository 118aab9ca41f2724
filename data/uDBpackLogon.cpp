// Logon, log-off and the logins of employees. Being logged on is a state of this object;
// users are EMPLOYEES rows whose login and plain password are checked here.

#include "data/uDBpack.h"

#include "data/About.h"
#include "data/uDmFiles.h"
#include "data/uTranslate.h"
#include "platform/core/messageseam.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

using vardomel::Clock;
using vardomel::DataSetError;
using vardomel::Table;
namespace MessageBoxSeam = vardomel::MessageBoxSeam;

namespace {

// Checks and changes how employees log on, using the EMPLOYEES table reached through files_. LogOn
// first clears the session and then reconnects it only when the login, category and password all
// match. While connected, CurrentEmployee holds the employee id and Disconnected is false.
// ClientLogin, ChangePassword and LogOff read or reset that state. CreateUser gives an employee a
// login, and that login also becomes the first password. Every table access is wrapped in try
// blocks, so table errors come back as codes rather than exceptions.
constexpr int kFirstLogonCategory = 1301;
constexpr int kLastLogonCategory = 1308;
constexpr char kLogonErrorText[] = "Clent Error: OrSession.LogOn";

// The range is inclusive at both ends, so kFirstLogonCategory and kLastLogonCategory both pass and
// one past either end fails.
bool MayLogOn(int category)
{
    return category >= kFirstLogonCategory && category <= kLastLogonCategory;
}

// Only these four categories of the logon range may hand out logins; CreateUser checks the session
// employee's EMPMGR against this.
bool MayGiveLogins(int category)
{
    return category == 1301 || category == 1305 || category == 1307 || category == 1308;
}

// Uppercases and then trims, so " ann " becomes "ANN"; CreateUser stores logins in this form and
// ChangePassword looks up a disconnected user by it.
QString LoginKey(const QString& userName)
{
    return userName.toUpper().trimmed();
}

// The columns of EMPLOYEES used here.
struct EmployeeColumns
{
    // Resolves each column index by name once, so the callers below read and write fields by
    // index.
    explicit EmployeeColumns(const Table& table)
        : id(table.RequireField(u"EMPID")), userName(table.RequireField(u"EMPUSERNAME")),
          password(table.RequireField(u"EMPPASSWORD")), category(table.RequireField(u"EMPMGR")),
          changeDate(table.RequireField(u"EMPCHANGEDATE")),
          changeWho(table.RequireField(u"EMPCHANGEWHO"))
    {
    }

    int id;
    int userName;
    int password;
    int category;
    int changeDate;
    int changeWho;
};

// How many characters a text column holds: the row record's capacity, or less when the
// table file declares a narrower column.
template <typename Text> int Capacity(const Table& table, int field)
{
    // A declared width of 20 with a record capacity of 30 gives 20; a width of 0 or less falls
    // back to the record's capacity.
    const int width = table.Fields().at(field).width;
    return width > 0 ? std::min(width, Text::capacity) : Text::capacity;
}

int LoginCapacity(const Table& table, const EmployeeColumns& columns)
{
    return Capacity<decltype(TEMPLOYEE::EMPUSERNAME)>(table, columns.userName);
}

int PasswordCapacity(const Table& table, const EmployeeColumns& columns)
{
    return Capacity<decltype(TEMPLOYEE::EMPPASSWORD)>(table, columns.password);
}

// The first live row that passes, or -1.
int FindRow(const Table& table, const std::function<bool(int)>& passes)
{
    // Walks only live slots, starting at 0 and resuming one past each hit, until NextLiveSlot runs
    // past SlotCount.
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1)) {
        if (passes(slot))
            return slot;
    }
    return -1;
}

// The row of a login. A blank login belongs to nobody: employees without login have one.
int FindLogin(const Table& table, const EmployeeColumns& columns, const QString& login)
{
    // Many rows carry a blank login, so a blank search returns -1 before scanning rather than
    // matching the first of them.
    if (login.trimmed().isEmpty())
        return -1;
    // The comparison is exact, so the caller must pass the login in the form it is stored.
    return FindRow(table, [&](int slot) { return table.AsText(slot, columns.userName) == login; });
}

int FindEmployee(const Table& table, const EmployeeColumns& columns, int employeeId)
{
    return table.FindFirst(columns.id, employeeId);
}

void ShowLogonError()
{
    // The text is translated before showing and offers only an Abort button.
    MessageBoxSeam::Show(Translate(QString::fromLatin1(kLogonErrorText)), MessageBoxSeam::Error,
                         MessageBoxSeam::Abort);
}

} // namespace

// Ignores the flag and always reports exactly one alias, kDatabaseName, with result 0.
int TDbpack::GetAliases(int /*flag*/, QStringList& aliases)
{
    aliases.clear();
    aliases.append(kDatabaseName);
    return 0;
}

int TDbpack::LogOn(const QString& userName, const QString& password, const QString& databaseName)
{
    // The session is reset before any check, so every early return below leaves it disconnected
    // with CurrentEmployee at -1.
    if (SessionEmployee != nullptr)
        SessionEmployee->InitEmployee();
    DatabaseName.clear();
    Password.clear();
    UserName.clear();
    CurrentEmployee = -1;
    Disconnected = true;

    try {
        const Table& table = files_.TableOf(TdmFiles::EMPLOYEES_FILE);
        const EmployeeColumns columns(table);
        // The login is measured untrimmed and the password trimmed; anything longer than its
        // column gives kWrongParameters.
        if (userName.size() > LoginCapacity(table, columns) ||
            password.trimmed().size() > PasswordCapacity(table, columns))
            return kWrongParameters;

        const int slot = FindLogin(table, columns, userName);
        // An unknown login or a category outside the logon range still returns 0: callers tell
        // success by Disconnected and CurrentEmployee, not by the result.
        if (slot < 0 || !MayLogOn(table.AsInteger(slot, columns.category)))
            return 0;
        const QString stored = table.AsText(slot, columns.password);
        // The comparison ignores case and surrounding blanks, so a stored "abc " matches a typed
        // "ABC".
        if (stored.toUpper().trimmed() != password.toUpper().trimmed())
            return 0;

        // This is the only place the session becomes connected; the password is kept as typed,
        // untrimmed.
        CurrentEmployee = table.AsInteger(slot, columns.id);
        Disconnected = false;
        DatabaseName = databaseName;
        Password = password;
        UserName = userName;
        return 0;
    } catch (const DataSetError&) {
        return kOtherDbError;
    } catch (const std::exception&) {
        return kOtherDbError;
    }
}

int TDbpack::ClientLogin(const QString& /*hostName*/, int /*versionNumber*/, int& /*reservedFirst*/,
                         int& /*reservedSecond*/, QString& releaseTag)
{
    // The release tag is cut to its capacity; the result is CurrentEmployee, which is -1 when no
    // logon has succeeded.
    releaseTag = AboutBox().ReleaseTag.left(TAboutBox::ReleaseTagCapacity);
    return CurrentEmployee;
}

int TDbpack::LogOff()
{
    // Only the connection flag and credentials are cleared; CurrentEmployee keeps its value.
    Disconnected = true;
    DatabaseName.clear();
    Password.clear();
    UserName.clear();
    return 0;
}

int TDbpack::ChangePassword(const QString& userName, const QString& oldPassword,
                            const QString& /*databaseName*/, const QString& newPassword,
                            QString& /*output*/)
{
    // Every exit below goes through scope.Finish, so the operation is closed on success, refusal
    // and exception alike.
    OperationScope scope(*this);
    try {
        Table& table = files_.TableOf(TdmFiles::EMPLOYEES_FILE);
        const EmployeeColumns columns(table);
        // A disconnected caller is found by login; a connected one edits their own row, and the
        // userName argument is then ignored.
        const int slot = Disconnected ? FindLogin(table, columns, LoginKey(userName))
                                      : FindEmployee(table, columns, CurrentEmployee);
        // Unlike LogOn, this compares the stored text exactly and with case, against the trimmed
        // old password.
        if (slot < 0 || table.AsText(slot, columns.password) != oldPassword.trimmed()) {
            ShowLogonError();
            return scope.Finish(-1);
        }
        const QString password = newPassword.trimmed();
        // The new password is trimmed before its length is checked against the column.
        if (password.size() > PasswordCapacity(table, columns)) {
            ShowError(kWrongParameters);
            return scope.Finish(-1);
        }

        table.SetText(slot, columns.password, password);
        SaveTable(EMPLOYEES_CODE);
        // The save runs before Finish(0), and a negative result from Finish is reported as
        // kSaveFailed.
        if (scope.Finish(0) < 0) {
            ShowError(kSaveFailed);
            return -1;
        }
        return 0;
    } catch (const DataSetError&) {
    } catch (const std::exception&) {
    }
    // Both catch clauses fall through to here, so an exception finishes the scope with -1 and
    // shows the generic database error.
    scope.Finish(-1);
    ShowError(kOtherDbError);
    return -1;
}

int TDbpack::CreateUser(int who, int employeeId, const QString& userName, int category)
{
    const QString login = LoginKey(userName);
    // Employees below kFirstOrdinaryEmployee are refused before authority is checked and before
    // any scope is opened.
    if (employeeId < kFirstOrdinaryEmployee)
        return kSystemUserUnchangeable;
    // Authority comes from the logged-on session employee, not from `who`, which is only recorded
    // as the changer.
    if (SessionEmployee == nullptr || !MayGiveLogins(SessionEmployee->EMPMGR))
        return kNotEnoughAuthority;

    OperationScope scope(*this);
    try {
        Table& table = files_.TableOf(TdmFiles::EMPLOYEES_FILE);
        const EmployeeColumns columns(table);
        // The login also becomes the first password, so it must fit both columns; a blank name
        // trims to empty and is refused.
        if (login.isEmpty() || login.size() > LoginCapacity(table, columns) ||
            login.size() > PasswordCapacity(table, columns))
            return scope.Finish(kWrongParameters);
        // Rows of the same employee are excluded, so giving an employee the login they already
        // hold is not a clash.
        const bool takenByAnother = FindRow(table, [&](int s) {
                                        return table.AsText(s, columns.userName) == login &&
                                               table.AsInteger(s, columns.id) != employeeId;
                                    }) >= 0;
        if (takenByAnother)
            return scope.Finish(kNameNotUnique);
        const int slot = FindEmployee(table, columns, employeeId);
        if (slot < 0)
            return scope.Finish(kMissingRecord);

        table.SetText(slot, columns.userName, login);
        table.SetText(slot, columns.password, login);
        table.SetInteger(slot, columns.category, category);
        table.SetDateTime(slot, columns.changeDate, Clock::Now());
        // Each login change is stamped with the current time and the changer.
        table.SetInteger(slot, columns.changeWho, who);
        SaveTable(EMPLOYEES_CODE);
        // On success the result is the employee id, not 0.
        return scope.Finish(employeeId);
    } catch (const DataSetError&) {
    } catch (const std::exception&) {
    }
    // Exceptions fall through to here and finish the scope with kOtherDbError.
    return scope.Finish(kOtherDbError);
}
