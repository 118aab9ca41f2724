#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vardomel {

// The archive home ("the program's folder"): everything the programs keep lives below it.
namespace ProgramFolder {

// The working folders below the archive home that the programs create when missing.
QStringList WorkingFolderNames(); // "Admin", "Atmp", "AWork", "Reports", "SnapShots"

// Chooses the archive home: the folder after "--home" (or "--home=DIR") in arguments, else
// homeFromEnvironment (VARDOMEL_HOME) when not empty, else executableFolder. The result is
// an absolute, clean path without a trailing separator (except for the root itself).
QString Resolve(const QStringList& arguments, const QString& homeFromEnvironment,
                const QString& executableFolder);

// Resolve() for the running program: its arguments, the environment and the folder of its
// executable. Needs a QCoreApplication.
QString ForRunningProgram();

// Creates the working folders that are missing below home, never through a link. Returns
// false and names the folder in *error when one cannot be created, or when a symbolic link
// or a file is in its place.
bool CreateWorkingFolders(const QString& home, QString* error);

// Every folder below home that the programs read, write or clean, relative to home:
// "DBfiles", "DBfiles/BLOBs" and the working folders.
QStringList ArchiveFolderNames();

// Checked before anything of the archive is touched: each folder of ArchiveFolderNames() is
// missing or a real folder. False with *error naming the first that is a symbolic link (to
// a folder, a file or nowhere) or anything else but a folder.
bool CheckArchiveFolders(const QString& home, QString* error);

// The data folder below home: home + "/DBfiles".
QString DataFolder(const QString& home);

} // namespace ProgramFolder

// The name of this computer, as the captions and the logon show it. Tests install a fixed
// name; with nothing installed the machine's host name is used.
namespace HostNameSeam {

using Handler = std::function<QString()>;
QString HostName();
void Install(Handler handler);

} // namespace HostNameSeam
} // namespace vardomel
