/*
 * TAboutBox holds the program's version values and working folder paths, and keeps the last
 * connection and the language in an INI file in the Admin folder. FormCreate derives the paths and
 * then calls LoadSettings, so it must run before loading or saving, which use SettingsFile and
 * AdminFolder. Each save first ensures the Admin folder exists. It then deletes and rewrites its
 * keys inside an IniBatch and reports true only when every step and the commit succeed. AboutBox
 * hands out one shared instance.
 */
#include "data/About.h"

#include "platform/core/ownfolders.h"
#include "platform/ini/inibatch.h"
#include "platform/ini/inifile.h"

namespace {

const QString LanguageSection = QStringLiteral("NLS");
const QString LanguageKey = QStringLiteral("NlsID");
const QString AliasKey = QStringLiteral("DB");
const QString UserNameKey = QStringLiteral("username");
const QString PasswordKey = QStringLiteral("userpas");

QString WithoutTrailingSeparators(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString SubFolder(const QString& programFolder, const char* name)
{
    return programFolder + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/');
}

} // namespace

void TAboutBox::FormCreate(const QString& programFolder, const ProductIdentity& identity)
{
    // Packs the version as major, minor and build in steps of 1000: 3.12 build 456 gives 3012456.
    // Minor and build above 999 would run into the next field.
    VersionNumber =
        identity.versionMajor * 1000000 + identity.versionMinor * 1000 + identity.buildNumber;
    ReleaseTag =
        (identity.releasePrefix + QLatin1Char('.') + QString::number(identity.versionMinor))
            .left(ReleaseTagCapacity);
    VersionLabel = QStringLiteral("v.") + QString::number(identity.versionMinor) +
                   QLatin1Char('/') + QString::number(identity.buildNumber);
    BuildNumber = identity.buildNumber;
    SetCaptionWord = QStringLiteral("Set \"");
    SkinFileName = QStringLiteral("Skins/steel.xskn");

    // Trailing slashes are stripped so each sub-folder gets exactly one separator: "/prog//" gives
    // "/prog/Admin/".
    const QString home = WithoutTrailingSeparators(programFolder);
    AdminFolder = SubFolder(home, "Admin");
    TempFolder = SubFolder(home, "Atmp");
    WorkFolder = SubFolder(home, "AWork");
    ReportsFolder = SubFolder(home, "Reports");
    SnapshotsFolder = SubFolder(home, "SnapShots");
    SettingsFile = AdminFolder + QStringLiteral("LumiClient.ini");

    SearchGridSection = QStringLiteral("GridSettings");
    PaymentGridSection = QStringLiteral("GridQuotSettings");
    LayoutListSection = QStringLiteral("clientMRU");
    LayoutListKey = QStringLiteral("MRUlayout");
    LanguageIndex = 0;

    LoadSettings();
}

void TAboutBox::LoadSettings()
{
    auto ini = vardomel::IniFile::InOwnFolder(SettingsFile);
    // Without a section name, the saved alias, user name and password are cleared rather than
    // read. The language index defaults to 0 when the key is absent.
    if (LastConnectionSection.isEmpty()) {
        SavedAlias.clear();
        SavedUserName.clear();
        SavedPassword.clear();
    } else {
        SavedAlias = ini.ReadString(LastConnectionSection, AliasKey, QString());
        SavedUserName = ini.ReadString(LastConnectionSection, UserNameKey, QString());
        SavedPassword = ini.ReadString(LastConnectionSection, PasswordKey, QString());
    }
    LanguageIndex = ini.ReadInteger(LanguageSection, LanguageKey, 0);
}

bool TAboutBox::SaveLastConnection()
{
    // With no section named the keys would land in a nameless section no one reads.
    if (LastConnectionSection.isEmpty() || !CreateAdminFolder())
        return false;
    auto ini = vardomel::IniFile::InOwnFolder(SettingsFile);
    vardomel::IniBatch batch(ini);
    // Each step runs before its result is ANDed in, so a failure does not skip the remaining
    // writes. The password key is deleted but never rewritten, so saving removes any stored
    // password.
    bool allApplied = ini.DeleteKey(LastConnectionSection, AliasKey).ok;
    allApplied = ini.DeleteKey(LastConnectionSection, UserNameKey).ok && allApplied;
    allApplied = ini.DeleteKey(LastConnectionSection, PasswordKey).ok && allApplied;
    allApplied = ini.WriteString(LastConnectionSection, AliasKey, LoginAlias).ok && allApplied;
    allApplied = ini.WriteString(LastConnectionSection, UserNameKey, LoginName).ok && allApplied;
    return batch.Commit().ok && allApplied;
}

bool TAboutBox::SaveLanguage()
{
    if (!CreateAdminFolder())
        return false;
    auto ini = vardomel::IniFile::InOwnFolder(SettingsFile);
    vardomel::IniBatch batch(ini);
    // Deletes then rewrites the language key in one batch. The result is false if either step or
    // the commit fails.
    bool allApplied = ini.DeleteKey(LanguageSection, LanguageKey).ok;
    allApplied = ini.WriteInteger(LanguageSection, LanguageKey, LanguageIndex).ok && allApplied;
    return batch.Commit().ok && allApplied;
}

bool TAboutBox::CreateAdminFolder() const
{
    return vardomel::EnsureOwnFolder(AdminFolder); // never through a link out of the archive
}

// A function-local static, built on the first call and shared afterwards; FormCreate still has to
// be called on it.
TAboutBox& AboutBox()
{
    static TAboutBox holder;
    return holder;
}
