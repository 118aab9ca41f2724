#include "platform/core/programfolder.h"

#include "platform/core/ownfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/stat.h>

namespace vardomel {
namespace ProgramFolder {
namespace {

const QString kHomeOption = QStringLiteral("--home");

// The value of "--home DIR" or "--home=DIR"; empty when absent. The last one given wins.
QString HomeArgument(const QStringList& arguments)
{
    QString home;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == kHomeOption && i + 1 < arguments.size())
            home = arguments.at(++i);
        else if (argument.startsWith(kHomeOption + QLatin1Char('=')))
            home = argument.mid(kHomeOption.size() + 1);
    }
    return home;
}

QString CleanAbsolute(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

} // namespace

QStringList WorkingFolderNames()
{
    return {QStringLiteral("Admin"), QStringLiteral("Atmp"), QStringLiteral("AWork"),
            QStringLiteral("Reports"), QStringLiteral("SnapShots")};
}

QString Resolve(const QStringList& arguments, const QString& homeFromEnvironment,
                const QString& executableFolder)
{
    if (const QString fromArgument = HomeArgument(arguments); !fromArgument.isEmpty())
        return CleanAbsolute(fromArgument);
    if (!homeFromEnvironment.trimmed().isEmpty())
        return CleanAbsolute(homeFromEnvironment);
    return CleanAbsolute(executableFolder);
}

QString ForRunningProgram()
{
    return Resolve(QCoreApplication::arguments(), qEnvironmentVariable("VARDOMEL_HOME"),
                   QCoreApplication::applicationDirPath());
}

bool CreateWorkingFolders(const QString& home, QString* error)
{
    const QDir homeDir(home);
    for (const QString& name : WorkingFolderNames()) {
        if (!EnsureOwnFolder(homeDir.filePath(name), error))
            return false;
    }
    return true;
}

QStringList ArchiveFolderNames()
{
    return QStringList{QStringLiteral("DBfiles"), QStringLiteral("DBfiles/BLOBs")} +
           WorkingFolderNames();
}

bool CheckArchiveFolders(const QString& home, QString* error)
{
    const QDir homeDir(home);
    for (const QString& name : ArchiveFolderNames()) {
        const QString folder = homeDir.filePath(name);
        struct stat info;
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || S_ISDIR(info.st_mode))
            continue; // a missing folder is made (or reported) later, never through a link
        if (error)
            *error = S_ISLNK(info.st_mode) ? LinkInPlaceOfFolderMessage(folder)
                                           : NotAFolderMessage(folder);
        return false;
    }
    return true;
}

QString DataFolder(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("DBfiles"));
}

} // namespace ProgramFolder

namespace HostNameSeam {
namespace {

Handler& CurrentHandler()
{
    static Handler handler;
    return handler;
}

} // namespace

QString HostName()
{
    if (const Handler& handler = CurrentHandler())
        return handler();
    return QSysInfo::machineHostName();
}

void Install(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

} // namespace HostNameSeam
} // namespace vardomel
