// The archive operations object as the program creates it: body folder, session holder,
// settings read again, and the error box.

#include "archivefixture.h"

#include "data/About.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uLocData.h"
#include "platform/core/messageseam.h"
#include "platform/ini/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

using vardomel::MessageBoxSeam::Install;

class DbpackObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.IsValid());
        // A fresh program folder: the body folder is not there yet.
        ASSERT_TRUE(QDir(archive.BlobFolder()).removeRecursively());
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
        locData.FormCreate();
        about.FormCreate(archive.ProgramFolder(), ProductIdentity::Client());
    }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    TfrmLocData locData{archive.ProgramFolder()};
    TAboutBox about;
    QString error;
};

TEST_F(DbpackObject, CreatesTheBodyFolderInsideTheTableFolder)
{
    TDbpack dbpack(files, locData, about);
    EXPECT_EQ(dbpack.BlobFolder, archive.TableFolder() + "BLOBs/");
    EXPECT_TRUE(QFileInfo(dbpack.BlobFolder).isDir());
    EXPECT_TRUE(dbpack.Disconnected);
    EXPECT_EQ(dbpack.CurrentEmployee, -1);
}

TEST_F(DbpackObject, WritesTheProductIdentityIntoTheSessionHolder)
{
    ASSERT_TRUE(about.DatabaseKind.isEmpty());
    TDbpack dbpack(files, locData, about);
    EXPECT_EQ(about.DatabaseKind, "XML");
    EXPECT_EQ(about.LastConnectionSection, "LocalFilesClient");
    EXPECT_EQ(about.ProductCaption, "Vardomel @ Orvelle");
    EXPECT_EQ(about.DomainManagerCaption, "Vardomel - Domain manager @ Orvelle");
    EXPECT_EQ(about.ReleaseTag, "RELC.303");
}

TEST_F(DbpackObject, ReadsTheLastConnectionAgainUnderTheFinalSection)
{
    QDir().mkpath(about.AdminFolder);
    vardomel::IniFile settings(about.SettingsFile);
    ASSERT_TRUE(settings.WriteString("LocalFilesClient", "username", "ANNA"));
    ASSERT_TRUE(settings.WriteString("LocalFilesClient", "DB", "Archive"));
    ASSERT_TRUE(settings.WriteString("LocalFilesAdmin", "username", "ADMIN"));
    about.LoadSettings(); // no section named yet: nothing read
    ASSERT_TRUE(about.SavedUserName.isEmpty());

    TDbpack dbpack(files, locData, about);
    EXPECT_EQ(about.SavedUserName, "ANNA");
    EXPECT_EQ(about.SavedAlias, "Archive");
}

TEST_F(DbpackObject, ShowErrorShowsTheStoredTextAsAnErrorWithAbort)
{
    TDbpack dbpack(files, locData, about);
    struct Shown
    {
        QString text;
        int type;
        int buttons;
    };
    std::vector<Shown> shown;
    Install([&](const QString& text, int type, int buttons) {
        shown.push_back({text, type, buttons});
        return int(vardomel::MessageBoxSeam::AnswerAbort);
    });
    dbpack.ShowError(-27004);
    dbpack.ShowError(-27146);
    dbpack.ShowError(27004);
    Install({});

    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Missing record");
    EXPECT_EQ(shown[0].type, vardomel::MessageBoxSeam::Error);
    EXPECT_EQ(shown[0].buttons, vardomel::MessageBoxSeam::Abort);
    EXPECT_EQ(shown[1].text, "Not connected");
    EXPECT_EQ(shown[2].text, "Error in ARCH_ERRORSTR #: 27004");
}

} // namespace
