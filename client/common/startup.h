#pragma once

#include "data/uLocData.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class TfrmPics;
class TdmXdb;
class TdmFiles;
class TDbpack;
class TfrmArchParameters;
class TlpkgArch;

namespace vardomel {

class ArchiveLock;

// Exit statuses of a program that stops during start-up.
enum StartupExitStatus
{
    StartupOk = 0,
    StartupTableFileFailed = 1, // a table file is missing or unreadable
    StartupBadCommandLine = 2,  // an unknown option, or an option without its value
    StartupFolderFailed = 3,    // the data folder is missing, a working folder cannot be made,
                                // or a folder of the archive is a link
    StartupArchiveInUse = 4,    // another program works on the archive
    StartupNoDisplay = 5,       // no display to show the windows on
};

// What a program's command line asks for.
struct CommandLine
{
    bool usage = false;          // "--help", "-h" or "-?"
    bool platformChosen = false; // "-platform NAME" or "-display NAME", left to Qt
    QString home;                // the folder "--home" names, as given; empty without one
    QString error;               // what is wrong with the line; empty when nothing is
};

// Reads the arguments, the program's name first. The programs know "--home DIR",
// "--home=DIR" and the usage options; Qt's own options ("-platform NAME", "-style NAME", ...)
// are left to Qt. Anything else is an error, and so is "--home" without a folder.
CommandLine ReadCommandLine(const QStringList& arguments);
// What a program prints for "--help": its options and how to make an archive.
QString UsageText(const QString& programName);
// Why the application object would have nowhere to show its windows, such as "no display
// answers at DISPLAY=:99"; empty when it has somewhere. The platform the caller chose
// (QT_QPA_PLATFORM, such as offscreen for tests, or -platform on the command line) is taken as
// it stands; otherwise, on Linux, the X display DISPLAY names or the Wayland one
// WAYLAND_DISPLAY names must answer.
QString DisplayProblem(const CommandLine& line, const QProcessEnvironment& environment);
// The one line a program prints when it has no display: the problem and the command that runs
// the program on a virtual display, with the home it was given (none: the demo archive).
QString NoDisplayMessage(const QString& programName, const QString& problem, const QString& home);
// Run before the application object, which aborts without a display. Asked for the usage:
// prints it to standard output and returns StartupOk. A wrong line: prints what is wrong and
// the usage to standard error and returns StartupBadCommandLine. No display: prints
// the NoDisplayMessage to standard error and returns StartupNoDisplay. Otherwise returns -1: the
// program goes on.
int HandleCommandLine(int argc, char** argv, const QString& programName);
// The message when home holds no archive: how to make one and how to point the program at it.
QString NoArchiveMessage(const QString& home);

// The start-up steps both programs share, up to and including the splash window, and the
// owner of the objects they create. The objects are published in Program() as they are
// created and withdrawn when this object ends. Failures are shown through the shared message
// box; nothing is written to the archive on failure.
class ProgramStartup
{
public:
    ProgramStartup(QString programFolder, ProductIdentity identity);
    ~ProgramStartup();
    ProgramStartup(const ProgramStartup&) = delete;
    ProgramStartup& operator=(const ProgramStartup&) = delete;

    // In this order: the image lists, the local data, the second data module, the check that
    // no folder of the archive is a symbolic link, the archive lock, the table files (all
    // loaded), the working folders. Returns StartupOk or the exit
    // status to end with, after the message has been shown.
    int CreateProgramObjects();

    // Creates the splash window, shows and paints it.
    void ShowSplash();

    // After the main window: the session holder (version values, folders, settings) and the
    // program-wide archive operations object, which completes the holder's identity; then the
    // session cache and the archive package facade (which empties the temporary folder).
    void CreateSessionHolderAndDbpack();

    // The version line the splash and About windows print.
    QString VersionText() const;

private:
    int Fail(int exitStatus, const QString& message);
    void CreateLocalObjects();
    int TakeArchiveLock();
    int LoadTables();
    void CreateSessionCacheAndPackage();

    QString programFolder_;
    ProductIdentity identity_;
    std::unique_ptr<TfrmPics> frmPics_;
    std::unique_ptr<TfrmLocData> frmLocData_;
    std::unique_ptr<TdmXdb> dmXdb_;
    std::unique_ptr<ArchiveLock> archiveLock_;
    std::unique_ptr<TdmFiles> dmFiles_;
    std::unique_ptr<TDbpack> dbpack_;
    std::unique_ptr<TfrmArchParameters> frmArchParameters_;
    std::unique_ptr<TlpkgArch> lpkgArch_;
};

} // namespace vardomel
