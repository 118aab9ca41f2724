#include "data/About.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ProductIdentity ClientVersion()
{
    ProductIdentity identity;
    identity.releasePrefix = QStringLiteral("RELC");
    identity.versionMajor = 17;
    identity.versionMinor = 303;
    identity.buildNumber = 5;
    return identity;
}

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void WriteText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

class AboutSettingsTest : public ::testing::Test
{
protected:
    QString Home() const { return home.path(); }
    QString SettingsPath() const { return Home() + "/Admin/LumiClient.ini"; }

    // A holder as it stands after start-up: created, then named its section by TDbpack.
    TAboutBox StartedHolder(const QString& section = QStringLiteral("LocalFilesClient")) const
    {
        TAboutBox holder;
        holder.FormCreate(Home(), ClientVersion());
        holder.LastConnectionSection = section;
        holder.LoadSettings();
        return holder;
    }

    QTemporaryDir home;
};

TEST_F(AboutSettingsTest, FormCreateSetsVersionFoldersAndSectionNames)
{
    TAboutBox holder;
    holder.FormCreate(Home(), ClientVersion());

    EXPECT_EQ(holder.VersionNumber, 17303005);
    EXPECT_EQ(holder.ReleaseTag, "RELC.303");
    EXPECT_EQ(holder.VersionLabel, "v.303/5");
    EXPECT_EQ(holder.BuildNumber, 5);
    EXPECT_EQ(holder.SetCaptionWord, "Set \"");
    EXPECT_EQ(holder.SkinFileName, "Skins/steel.xskn");
    EXPECT_EQ(holder.AdminFolder, Home() + "/Admin/");
    EXPECT_EQ(holder.TempFolder, Home() + "/Atmp/");
    EXPECT_EQ(holder.WorkFolder, Home() + "/AWork/");
    EXPECT_EQ(holder.ReportsFolder, Home() + "/Reports/");
    EXPECT_EQ(holder.SnapshotsFolder, Home() + "/SnapShots/");
    EXPECT_EQ(holder.SettingsFile, Home() + "/Admin/LumiClient.ini");
    EXPECT_EQ(holder.SearchGridSection, "GridSettings");
    EXPECT_EQ(holder.PaymentGridSection, "GridQuotSettings");
    EXPECT_EQ(holder.LayoutListSection, "clientMRU");
    EXPECT_EQ(holder.LayoutListKey, "MRUlayout");
    // Set later by TDbpack from the product identity.
    EXPECT_TRUE(holder.ProductCaption.isEmpty());
    EXPECT_TRUE(holder.LastConnectionSection.isEmpty());
    EXPECT_TRUE(holder.DatabaseKind.isEmpty());
    // Creating the holder writes nothing.
    EXPECT_FALSE(QFile::exists(holder.AdminFolder));
}

TEST(AboutFormCreate, FoldersFollowTheProgramFolderWithoutDoubledSeparators)
{
    struct Case
    {
        QString programFolder;
        QString adminFolder;
    };
    const Case cases[] = {
        {"/archive", "/archive/Admin/"},
        {"/archive/", "/archive/Admin/"},
        {"/archive//", "/archive/Admin/"},
        {"/", "/Admin/"},
    };
    for (const Case& c : cases) {
        TAboutBox holder;
        holder.FormCreate(c.programFolder, ClientVersion());
        EXPECT_EQ(holder.AdminFolder, c.adminFolder) << c.programFolder.toStdString();
        EXPECT_EQ(holder.SettingsFile, c.adminFolder + "LumiClient.ini");
    }
}

TEST(AboutFormCreate, ReleaseTagIsCutToTwelveCharacters)
{
    ProductIdentity identity = ClientVersion();
    identity.releasePrefix = QStringLiteral("RELEASECAND");
    TAboutBox holder;
    holder.FormCreate(QStringLiteral("/nowhere"), identity);
    EXPECT_EQ(holder.ReleaseTag, "RELEASECAND.");
}

TEST_F(AboutSettingsTest, WithoutSettingsFileEverythingStartsEmptyAndInEnglish)
{
    TAboutBox holder = StartedHolder();
    holder.SavedAlias = "stale";
    holder.SavedUserName = "STALE";
    holder.SavedPassword = "stale";
    holder.LanguageIndex = 4;

    holder.LoadSettings();

    EXPECT_TRUE(holder.SavedAlias.isEmpty());
    EXPECT_TRUE(holder.SavedUserName.isEmpty());
    EXPECT_TRUE(holder.SavedPassword.isEmpty());
    EXPECT_EQ(holder.LanguageIndex, 0);
}

TEST_F(AboutSettingsTest, LoadSettingsReadsTheNamedSectionOnlyWithAHandWrittenPassword)
{
    WriteText(SettingsPath(), "[LocalFilesAdmin]\r\nusername=ADMIN\r\nDB=admindb\r\n"
                              "[localfilesclient]\r\nDB=archive\r\nUserName=JSMITH\r\n"
                              "userpas=secret\r\n[NLS]\r\nNlsID=2\r\n");
    const TAboutBox client = StartedHolder();
    EXPECT_EQ(client.SavedAlias, "archive");
    EXPECT_EQ(client.SavedUserName, "JSMITH");
    EXPECT_EQ(client.SavedPassword, "secret");
    EXPECT_EQ(client.LanguageIndex, 2);

    const TAboutBox admin = StartedHolder("LocalFilesAdmin");
    EXPECT_EQ(admin.SavedUserName, "ADMIN");
    EXPECT_EQ(admin.SavedAlias, "admindb");
    EXPECT_TRUE(admin.SavedPassword.isEmpty());
}

TEST_F(AboutSettingsTest, UnreadableLanguageFallsBackToEnglish)
{
    WriteText(SettingsPath(), "[NLS]\r\nNlsID=French\r\n");
    EXPECT_EQ(StartedHolder().LanguageIndex, 0);
}

TEST_F(AboutSettingsTest, FirstSaveCreatesTheAdminFolderAndFile)
{
    TAboutBox holder = StartedHolder();
    holder.LoginAlias = "archive";
    holder.LoginName = "JSMITH";

    ASSERT_TRUE(holder.SaveLastConnection());

    TAboutBox reread = StartedHolder();
    EXPECT_EQ(reread.SavedAlias, "archive");
    EXPECT_EQ(reread.SavedUserName, "JSMITH");
    EXPECT_TRUE(reread.SavedPassword.isEmpty());
}

TEST_F(AboutSettingsTest, SaveLastConnectionDropsThePasswordAndLeavesOtherSectionsAlone)
{
    const QString before = "[GridSettings]\r\nLayout=1\r\n"
                           "[LocalFilesClient]\r\nDB=old\r\nusername=OLD\r\nUSERPAS=secret\r\n"
                           "[LocalFilesAdmin]\r\nusername=ADMIN\r\nuserpas=adminpw\r\n";
    WriteText(SettingsPath(), before);
    TAboutBox holder = StartedHolder();
    ASSERT_EQ(holder.SavedPassword, "secret");
    holder.LoginAlias = "archive";
    holder.LoginName = "JSMITH";
    holder.LoginPassword = "typed";

    ASSERT_TRUE(holder.SaveLastConnection());

    const QString after = ReadText(SettingsPath());
    EXPECT_TRUE(after.startsWith("[GridSettings]\r\nLayout=1\r\n[LocalFilesClient]\r\n"));
    EXPECT_TRUE(after.contains("[LocalFilesAdmin]\r\nusername=ADMIN\r\nuserpas=adminpw\r\n"));
    EXPECT_FALSE(after.contains("secret"));
    EXPECT_FALSE(after.contains("typed")) << "the password must never be stored";
    EXPECT_FALSE(after.contains("old"));
    EXPECT_EQ(after.count("DB=", Qt::CaseInsensitive), 1);

    holder.LoadSettings();
    EXPECT_EQ(holder.SavedAlias, "archive");
    EXPECT_EQ(holder.SavedUserName, "JSMITH");
    EXPECT_TRUE(holder.SavedPassword.isEmpty());
}

TEST_F(AboutSettingsTest, SaveLanguageReplacesTheStoredIndex)
{
    WriteText(SettingsPath(), "[NLS]\r\nNlsID=1\r\n[LocalFilesClient]\r\nusername=JSMITH\r\n");
    TAboutBox holder = StartedHolder();
    holder.LanguageIndex = 3;

    ASSERT_TRUE(holder.SaveLanguage());

    const QString after = ReadText(SettingsPath());
    EXPECT_TRUE(after.contains("[NLS]\r\nNlsID=3\r\n"));
    EXPECT_EQ(after.count("NlsID"), 1);
    EXPECT_TRUE(after.contains("username=JSMITH"));
    EXPECT_EQ(StartedHolder().LanguageIndex, 3);
}

TEST_F(AboutSettingsTest, SavesReportFailureWhenNothingCanBeWritten)
{
    // The program folder is a plain file, so "Admin" cannot be made below it.
    const QString blocked = Home() + "/not-a-folder";
    WriteText(blocked, "x");
    TAboutBox holder;
    holder.FormCreate(blocked, ClientVersion());
    holder.LastConnectionSection = "LocalFilesClient";
    holder.LoginName = "JSMITH";

    EXPECT_FALSE(holder.SaveLastConnection());
    EXPECT_FALSE(holder.SaveLanguage());
}

TEST_F(AboutSettingsTest, SaveLastConnectionNeedsANamedSection)
{
    TAboutBox holder;
    holder.FormCreate(Home(), ClientVersion());
    holder.LoginName = "JSMITH";

    EXPECT_FALSE(holder.SaveLastConnection());
    EXPECT_FALSE(QFile::exists(SettingsPath()));
}

} // namespace
