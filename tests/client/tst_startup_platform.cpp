/*
 * Tests the platform pieces a program start relies on: choosing the home folder from the
 * arguments, the environment or the executable's folder; making and checking the working folders,
 * refusing a symbolic link in a folder's place; the host-name seam; and the archive lock in
 * DBfiles. The lock tests share a fixture that makes a home holding an empty DBfiles. They cover a
 * second holder, a lock left by a process that is gone, and lock writes that fail, either through
 * the file fault hook or through real permissions. Each test that installs a hook or changes
 * permissions undoes it before it ends, so later tests run unaffected.
 */
#include "platform/core/archivelock.h"
#include "platform/core/atomicfile.h"
#include "platform/core/ownfolders.h"
#include "platform/core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace vardomel;

namespace {

// arguments begins with the program's name; environment is the value of the home variable as
// given, blanks included; expected is the folder Resolve must return.
struct HomeCase
{
    const char* name;
    QStringList arguments;
    QString environment;
    QString expected;
};

class ProgramFolderResolve : public ::testing::TestWithParam<HomeCase>
{
};

TEST_P(ProgramFolderResolve, ChoosesArgumentThenEnvironmentThenExecutableFolder)
{
    const HomeCase& c = GetParam();
    // The third argument plays the executable's folder. A blank environment value counts as unset,
    // a trailing "--home" with no value is ignored, and "/data/./c/../d//" is cleaned to
    // "/data/d".
    EXPECT_EQ(ProgramFolder::Resolve(c.arguments, c.environment, "/opt/vardomel/bin"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFolderResolve,
    ::testing::Values(
        HomeCase{"NothingGiven", {"VardomelClient"}, "", "/opt/vardomel/bin"},
        HomeCase{"BlankEnvironment", {"VardomelClient"}, "  ", "/opt/vardomel/bin"},
        HomeCase{"Environment", {"VardomelClient"}, "/srv/archive", "/srv/archive"},
        HomeCase{"ArgumentBeatsEnvironment",
                 {"VardomelClient", "--home", "/data/a"},
                 "/srv/archive",
                 "/data/a"},
        HomeCase{"ArgumentWithEquals", {"VardomelClient", "--home=/data/b/"}, "", "/data/b"},
        HomeCase{"LastArgumentWins", {"x", "--home", "/one", "--home", "/two"}, "", "/two"},
        HomeCase{
            "DanglingOptionIgnored", {"VardomelClient", "--home"}, "/srv/archive", "/srv/archive"},
        HomeCase{"PathIsCleaned", {"x", "--home", "/data/./c/../d//"}, "", "/data/d"},
        HomeCase{"RootStaysRoot", {"x", "--home", "/"}, "", "/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFolder, RelativeHomeIsMadeAbsoluteFromCurrentDirectory)
{
    // A relative "archive" is joined to the test process's current directory and cleaned, so the
    // result does not depend on where the program lies.
    const QString resolved = ProgramFolder::Resolve({"x", "--home", "archive"}, "", "/bin");
    EXPECT_EQ(resolved, QDir::cleanPath(QDir::current().absoluteFilePath("archive")));
}

TEST(ProgramFolder, CreatesOnlyTheMissingWorkingFolders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Reports exists already with a file in it; creating the folders must add the other four and
    // keep that file.
    QDir(home.path()).mkdir("Reports");
    QFile kept(home.filePath("Reports/kept.html"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("report");
    kept.close();

    QString error;
    ASSERT_TRUE(ProgramFolder::CreateWorkingFolders(home.path(), &error)) << error.toStdString();
    for (const char* name : {"Admin", "Atmp", "AWork", "Reports", "SnapShots"})
        EXPECT_TRUE(QFileInfo(home.filePath(name)).isDir()) << name;
    EXPECT_TRUE(QFileInfo::exists(home.filePath("Reports/kept.html")));
}

TEST(ProgramFolder, ReportsAWorkingFolderThatCannotBeCreated)
{
    QTemporaryDir home;
    // A plain file named Atmp stands where a folder must go, so making that folder fails.
    QFile blocker(home.filePath("Atmp")); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString error;
    EXPECT_FALSE(ProgramFolder::CreateWorkingFolders(home.path(), &error));
    // The error names the folder that could not be made.
    EXPECT_TRUE(error.contains("Atmp")) << error.toStdString();
}

// A link in place of a working folder is never created through nor taken for the folder,
// whatever it leads to and however the folder's name ends.
TEST(ProgramFolder, RefusesALinkInPlaceOfAWorkingFolder)
{
    QTemporaryDir home;
    const QString outside = home.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile file(outside + "/notes.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The link leads in turn to a folder, to a file and to a path that does not exist, a dangling
    // link; each pass makes Reports as a link and removes it at the end, so the next pass can make
    // it again.
    for (const QString& target : {outside, outside + "/notes.txt", home.filePath("nowhere")}) {
        SCOPED_TRACE(target.toStdString());
        const QString link = home.filePath("Reports");
        ASSERT_TRUE(QFile::link(target, link));

        QString error;
        EXPECT_FALSE(ProgramFolder::CheckArchiveFolders(home.path(), &error));
        EXPECT_TRUE(error.contains("\"" + link + "\" is a symbolic link")) << error.toStdString();
        error.clear();
        EXPECT_FALSE(ProgramFolder::CreateWorkingFolders(home.path(), &error));
        EXPECT_TRUE(error.contains("\"" + link + "\" is a symbolic link")) << error.toStdString();
        // With a trailing slash the system would resolve the link to its target, so both spellings
        // are checked.
        for (const QString& given : {link, link + "/"})
            EXPECT_FALSE(vardomel::EnsureOwnFolder(given)) << given.toStdString();
        // Nothing was created through the link: the outside folder still holds only its own file.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"notes.txt"});
        ASSERT_TRUE(QFile::remove(link));
    }
}

TEST(HostNameSeam, InstalledNameReplacesTheMachineName)
{
    HostNameSeam::Install([] { return QStringLiteral("WS-042"); });
    EXPECT_EQ(HostNameSeam::HostName(), "WS-042");
    HostNameSeam::Install({});
    // Installing an empty function falls back to the machine's own name, which is not empty.
    EXPECT_FALSE(HostNameSeam::HostName().isEmpty());
}

class ArchiveLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each lock test starts with a home holding an empty DBfiles, which is the folder handed
        // to ArchiveLock.
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkdir("DBfiles"));
        dataFolder = home.filePath("DBfiles");
    }

    // A lock file as a program leaves it when it is killed: its process (deadPid) no longer
    // runs.
    void LeaveLockOfAProgramThatIsGone()
    {
        QProcess shell;
        // The shell prints its own process id and exits, so once it has finished the id belongs to
        // a process that no longer runs.
        shell.start("/bin/sh", {"-c", "echo $$"});
        ASSERT_TRUE(shell.waitForFinished(5000));
        deadPid = shell.readAllStandardOutput().trimmed();
        ASSERT_FALSE(deadPid.isEmpty());

        QFile stale(QDir(dataFolder).filePath(".lock"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // The stale lock holds three lines, the gone process's id, the program name VardomelClient
        // and this machine's host name; the full-disk test expects the first two in its message.
        stale.write(deadPid + "\nVardomelClient\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }

    // Expects a Failed result, a message naming the data folder and the system's reason exactly,
    // and no lock held afterwards.
    void ExpectCannotBeWritten(const char* reason) const
    {
        ArchiveLock lock(dataFolder);
        QString message;
        EXPECT_EQ(lock.TryLock(&message), ArchiveLock::Result::Failed);
        EXPECT_EQ(message, QString("Cannot lock the archive: the folder \"%1\" cannot be written "
                                   "(%2).")
                               .arg(dataFolder, reason));
        EXPECT_FALSE(lock.IsLocked());
    }

    // The file system's immutable flag, which binds root too; false where it cannot be set.
    static bool SetUnchangeable(const QString& folder, bool on)
    {
        // The folder is opened as a directory so the flag ioctls act on the folder itself; setting
        // the immutable flag needs root, and a file system without the flag makes the calls fail.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The flags are written back only if reading them succeeded, and the descriptor is closed
        // either way.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QTemporaryDir home;
    QString dataFolder;
    QByteArray deadPid;
};

TEST_F(ArchiveLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    ArchiveLock first(dataFolder);
    ASSERT_EQ(first.TryLock(nullptr), ArchiveLock::Result::Taken);

    ArchiveLock second(dataFolder);
    QString message;
    // Both locks live in this process, so the message must name this process's id as the holder.
    EXPECT_EQ(second.TryLock(&message), ArchiveLock::Result::HeldByOther);
    EXPECT_TRUE(message.contains("in use by another Vardomel program")) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::number(QCoreApplication::applicationPid())))
        << message.toStdString();
    EXPECT_FALSE(second.IsLocked());

    first.Unlock();
    EXPECT_EQ(second.TryLock(nullptr), ArchiveLock::Result::Taken);
}

TEST_F(ArchiveLockTest, LockEndsWithItsHolder)
{
    {
        ArchiveLock first(dataFolder);
        // The lock is released when first goes out of scope, with no Unlock call.
        ASSERT_EQ(first.TryLock(nullptr), ArchiveLock::Result::Taken);
    }
    ArchiveLock second(dataFolder);
    EXPECT_EQ(second.TryLock(nullptr), ArchiveLock::Result::Taken);
}

TEST_F(ArchiveLockTest, LockLeftByAProgramThatIsGoneIsTakenOver)
{
    LeaveLockOfAProgramThatIsGone();
    ArchiveLock lock(dataFolder);
    EXPECT_EQ(lock.TryLock(nullptr), ArchiveLock::Result::Taken);
}

// On a full disk the lock file cannot be written: a lock left by a program that is gone is
// then named as such, with the reason and what to do, never as in use; a lock whose program
// runs is still in use. With room on the disk again the stale lock is taken over.
TEST_F(ArchiveLockTest, OnAFullDiskAStaleLockIsNamedAsStaleNeverAsInUse)
{
    const QByteArray lockFile = QFile::encodeName(QDir(dataFolder).filePath(".lock"));
    // The hook fails only writes to the lock file itself, with ENOSPC; returning 0 lets every
    // other step through.
    const auto fullDisk = [&lockFile](FileStep step, const QByteArray& path) {
        return step == FileStep::Write && path == lockFile ? ENOSPC : 0;
    };
    {
        // A lock whose process runs, this test's own, must still be reported as held by another
        // even while the lock file cannot be written; the hook is cleared before running releases
        // its lock.
        ArchiveLock running(dataFolder);
        ASSERT_EQ(running.TryLock(nullptr), ArchiveLock::Result::Taken);
        SetFileFaultHook(fullDisk);
        ArchiveLock second(dataFolder);
        EXPECT_EQ(second.TryLock(nullptr), ArchiveLock::Result::HeldByOther);
        SetFileFaultHook({});
    }

    LeaveLockOfAProgramThatIsGone();
    ArchiveLock lock(dataFolder);
    QString message;
    SetFileFaultHook(fullDisk);
    EXPECT_EQ(lock.TryLock(&message), ArchiveLock::Result::Failed);
    SetFileFaultHook({});
    // The stale lock must not be called in use; the message names the gone process, the system's
    // reason and the lock file to remove.
    EXPECT_FALSE(message.contains("in use")) << message.toStdString();
    const QStringList parts{"VardomelClient (process " + QString::fromLatin1(deadPid) +
                                "), which no longer runs",
                            "(No space left on device)",
                            "remove the file \"" + QDir(dataFolder).filePath(".lock") + '"'};
    for (const QString& part : parts)
        EXPECT_TRUE(message.contains(part)) << message.toStdString();
    EXPECT_FALSE(lock.IsLocked());

    // With the hook gone, the same object takes over the stale lock.
    EXPECT_EQ(lock.TryLock(nullptr), ArchiveLock::Result::Taken);
}

// A lock file left by a program that is gone, in a folder that cannot be written: the message
// says so, and does not name the gone program as the archive's user.
TEST_F(ArchiveLockTest, AReadOnlyFileSystemIsSaidSoWhateverLockFileLiesThere)
{
    LeaveLockOfAProgramThatIsGone();
    SetFileFaultHook([this](FileStep step, const QByteArray& path) {
        // Here the failing write is compared with the data folder's own path, not with the lock
        // file.
        return step == FileStep::Write && path == QFile::encodeName(dataFolder) ? EROFS : 0;
    });
    ExpectCannotBeWritten("Read-only file system");
    SetFileFaultHook({});
}

// The same with a folder the system really refuses to write to: without the write right, or,
// for root whom mode bits do not bind, marked unchangeable.
TEST_F(ArchiveLockTest, AFolderThatCannotBeWrittenIsSaidSoWhateverLockFileLiesThere)
{
    LeaveLockOfAProgramThatIsGone();
    // Without root, taking away the write right is enough; the right is restored afterwards so the
    // temporary folder can be removed.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::ExeOwner));
        ExpectCannotBeWritten("Permission denied");
        QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return;
    }
    // Root ignores mode bits, so the immutable flag is used instead, and the test is skipped where
    // it cannot be set; the flag is cleared at the end so cleanup can remove the folder.
    if (!SetUnchangeable(dataFolder, true))
        GTEST_SKIP() << "this file system cannot mark a folder unchangeable";
    ExpectCannotBeWritten("Operation not permitted");
    EXPECT_TRUE(SetUnchangeable(dataFolder, false));
}

TEST(ArchiveLock, MissingDataFolderFailsWithAMessageNamingIt)
{
    QTemporaryDir home;
    ArchiveLock lock(home.filePath("DBfiles"));
    QString message;
    EXPECT_EQ(lock.TryLock(&message), ArchiveLock::Result::Failed);
    EXPECT_TRUE(message.contains("DBfiles")) << message.toStdString();
    // Trying the lock must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("DBfiles")));
}

} // namespace

int main(int argc, char** argv)
{
    // An application object exists for the whole run, before any test starts.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
