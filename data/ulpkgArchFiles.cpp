// The facade's file and process utilities.

#include "data/ulpkgArch.h"

#include "platform/core/ownfolders.h"
#include "platform/core/programstartseam.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// System error codes RunCommand reports, with the texts of ShellErrorText.
constexpr int kIncorrectFunction = 1;
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;

bool IsAsciiLetter(QChar c)
{
    // These are plain ASCII ranges, so letters of other scripts count only through
    // IsUpperCodePageLetter.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The letters that code page 1251 places at 192 .. 255: Cyrillic А .. я.
bool IsUpperCodePageLetter(QChar c)
{
    return c.unicode() >= 0x0410 && c.unicode() <= 0x044F;
}

// A name may start with a letter of either set or an underscore. Digits may follow but never lead,
// so "1abc" becomes "_1abc".
bool MayStartName(QChar c)
{
    return IsAsciiLetter(c) || c == u'_' || IsUpperCodePageLetter(c);
}

bool MayStandInName(QChar c)
{
    return MayStartName(c) || (c >= u'0' && c <= u'9');
}

// Removes the first directory of a directory part ("\a\b\" gives "\...\b\").
QString CutFirstDirectory(QString directory)
{
    const bool rooted = directory.startsWith(u'\\');
    if (rooted)
        directory.remove(0, 1);
    // Dropping the ellipsis left by an earlier pass lets each pass remove one real directory:
    // "...\b\c\" gives "...\c\".
    if (directory.startsWith(QStringLiteral("...\\")))
        directory.remove(0, 4); // left by an earlier pass
    // With no delimiter left, the directory part becomes empty, or just "\" when rooted.
    const qsizetype delimiter = directory.indexOf(u'\\');
    if (delimiter >= 0)
        directory = QStringLiteral("...\\") + directory.mid(delimiter + 1);
    else
        directory.clear();
    return rooted ? QStringLiteral("\\") + directory : directory;
}

// The program to start: an existing path as given, else a name looked up in PATH. Sets
// *error to the system code when it cannot be started.
QString ResolveProgram(const QString& program, int* error)
{
    QString path = program;
    // Only a name without "/" is looked up in PATH; anything with a slash, relative or absolute,
    // is used as it stands.
    if (!program.contains(u'/')) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) {
            *error = kFileNotFound;
            return {};
        }
    }
    const QFileInfo info(path);
    // A directory, or a file without execute permission, gives kAccessDenied; a missing file gives
    // kFileNotFound.
    if (!info.exists())
        *error = kFileNotFound;
    else if (info.isDir() || !info.isExecutable())
        *error = kAccessDenied;
    else
        *error = 0;
    return path;
}

int StartErrorCode(QProcess::ProcessError error)
{
    // FailedToStart is reported as access denied, since ResolveProgram has just checked that the
    // file exists; every other process error gives 1.
    return error == QProcess::FailedToStart ? kAccessDenied : kIncorrectFunction;
}

} // namespace

qint64 TlpkgArch::FileSize(const QString& path)
{
    const QFileInfo info(path);
    // A directory and a missing path both give 0, the same as an empty file.
    return info.isFile() ? info.size() : 0;
}

QString TlpkgArch::ValidFileName(const QString& text)
{
    QString name = text.trimmed();
    if (name.isEmpty())
        return name;
    // "_" is prepended rather than replacing the first character, and the loop starts at 1, so "1
    // a" gives "_1_a".
    if (!MayStartName(name.front()))
        name.prepend(u'_');
    for (qsizetype i = 1; i < name.size(); ++i) {
        if (!MayStandInName(name.at(i)))
            name[i] = u'_';
    }
    return name;
}

QString TlpkgArch::ShortenPath(const QString& path, int maximumLength)
{
    // Worked on with "\" as the delimiter; a path written with "/" comes back with "/".
    const bool slashes = path.contains(u'/') && !path.contains(u'\\');
    QString work = path;
    work.replace(u'/', u'\\');

    // Without a delimiter, lastIndexOf gives -1, so the whole path is the file name and a bare
    // name comes back unchanged however long.
    const qsizetype lastDelimiter = work.lastIndexOf(u'\\');
    const QString fileName = work.mid(lastDelimiter + 1);
    QString directory = work.left(lastDelimiter + 1);
    QString drive;
    // A drive such as "C:" is split off so that it survives while directories are cut and is
    // dropped only at the end.
    if (directory.size() > 1 && directory.at(1) == u':') {
        drive = directory.left(2);
        directory.remove(0, 2);
    }

    QString result = work;
    // For example, "C:\a\b\file.txt" with a maximum of 12 goes to "C:\...\b\file.txt" (17), then
    // "C:\...\file.txt" (15), then "...\file.txt" (12). The result can stay longer than the
    // maximum when the file name alone is.
    while ((!directory.isEmpty() || !drive.isEmpty()) && result.size() > maximumLength) {
        if (directory == QStringLiteral("\\...\\")) {
            drive.clear();
            directory = QStringLiteral("...\\");
        } else if (directory.isEmpty()) {
            drive.clear();
        } else if (directory == QStringLiteral("\\")) {
            directory.clear();
        } else {
            directory = CutFirstDirectory(directory);
        }
        result = drive + directory + fileName;
    }
    // Mixed delimiters come back as backslashes.
    if (slashes)
        result.replace(u'\\', u'/');
    return result;
}

QString TlpkgArch::ShellErrorText(int code, int table)
{
    // Only table 1 is known; any other table, or a code not listed, gives an empty string.
    if (table != 1)
        return {};
    switch (code) {
    case 0:
        return QStringLiteral("Ok");
    case 1:
        return QStringLiteral("Incorrect function");
    case 2:
        return QStringLiteral("The system cannot find the file specified");
    case 3:
        return QStringLiteral("The system cannot find the path specified");
    case 4:
        return QStringLiteral("The system cannot open the file");
    case 5:
        return QStringLiteral("Access is denied");
    case 11:
        return QStringLiteral("An attempt was made to load a program with an incorrect format");
    default:
        return {};
    }
}

int TlpkgArch::RunCommand(const QStringList& arguments, int /*showCommand*/, bool wait)
{
    if (arguments.isEmpty() || arguments.front().isEmpty())
        return kFileNotFound;
    // An installed start handler replaces the whole launch, resolution included, and its result is
    // returned unchanged.
    if (const vardomel::ProgramStartSeam::Handler& start = vardomel::ProgramStartSeam::Current())
        return start(arguments, wait);
    int error = 0;
    const QString program = ResolveProgram(arguments.front(), &error);
    if (error != 0)
        return error;
    const QStringList programArguments = arguments.mid(1);

    // Without wait the program is left running on its own; a failed detached start cannot be told
    // apart from others, so it gives 1.
    if (!wait)
        return QProcess::startDetached(program, programArguments) ? 0 : kIncorrectFunction;

    QProcess process;
    // ForwardedChannels passes the program's output to this process's own stdout and stderr, so
    // nothing builds up unread in pipes while waiting.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, programArguments);
    // -1 waits without a timeout. The exit code and any crash are not looked at, so 0 means the
    // program started, not that it succeeded.
    if (!process.waitForStarted(-1))
        return StartErrorCode(process.error());
    process.waitForFinished(-1);
    return 0;
}

void TlpkgArch::DeleteFolderTree(const QString& folder)
{
    if (folder.isEmpty())
        return; // never the root or the current directory by accident
    vardomel::RemoveOwnFolderTree(folder);
}
