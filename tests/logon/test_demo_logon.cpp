#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "tools/mkarchive/demousers.h"
#include "tools/mkarchive/mkarchive.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mk = vardomel::mkarchive;

TEST(DemoArchiveLogon, EveryDemoUserAndTheAdministratorLogOnWithTheirPasswords)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    mk::ArchiveOptions options;
    options.demo = true;
    QString error;
    ASSERT_TRUE(mk::WriteArchive(home.path(), options, &error)) << error.toStdString();
    TdmFiles files(home.path());
    ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
    TDbpack pack(files);

    for (const mk::DemoUser& user : mk::kDemoUsers) {
        SCOPED_TRACE(user.login);
        pack.LogOn(QString::fromUtf8(user.login), QString::fromUtf8(user.password),
                   TDbpack::kDatabaseName);
        EXPECT_EQ(pack.CurrentEmployee, user.employeeId);
        EXPECT_FALSE(pack.Disconnected);
    }
    pack.LogOn(mk::kDefaultAdminLogin, mk::kDefaultAdminPassword, TDbpack::kDatabaseName);
    EXPECT_EQ(pack.CurrentEmployee, mk::kAdministratorId);

    pack.LogOn("", "", TDbpack::kDatabaseName);
    EXPECT_EQ(pack.CurrentEmployee, -1) << "the demo employee without login never logs on";
}
