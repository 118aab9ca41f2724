#include "platform/core/filecommit.h"

#include "platform/core/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vardomel {
namespace {

constexpr auto kRecordName = "commit.rec";
constexpr auto kRecordHeader = "vardomel commit 1";
constexpr auto kRecordEnd = "end";
constexpr auto kReplace = "replace";
constexpr auto kRemove = "remove";

QString SystemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool Exists(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool IsRegularFile(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// A name read from a record: a file of the folder or of one of its direct subfolders, never
// a way out of it.
bool IsSafeRelativeName(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.size() > 2)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// What a record asks for, as absolute paths.
struct RecordEntries
{
    QStringList temporaries;
    QStringList targets;
    QStringList removals;
};

QString FormatRecord(const QDir& folder, const RecordEntries& entries)
{
    QString text = QLatin1String(kRecordHeader) + QLatin1Char('\n');
    for (qsizetype i = 0; i < entries.targets.size(); ++i)
        text += QLatin1String(kReplace) + QLatin1Char('\t') +
                folder.relativeFilePath(entries.temporaries[i]) + QLatin1Char('\t') +
                folder.relativeFilePath(entries.targets[i]) + QLatin1Char('\n');
    for (const QString& removal : entries.removals)
        text += QLatin1String(kRemove) + QLatin1Char('\t') + folder.relativeFilePath(removal) +
                QLatin1Char('\n');
    return text + QLatin1String(kRecordEnd) + QLatin1Char('\n');
}

// Reads a record; false when it is not one this layer wrote whole.
bool ParseRecord(const QByteArray& bytes, const QDir& folder, RecordEntries& entries)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Header, entries, "end", and the empty text after the last line break.
    if (lines.size() < 3 || lines.first() != QLatin1String(kRecordHeader) ||
        lines[lines.size() - 2] != QLatin1String(kRecordEnd) || !lines.last().isEmpty())
        return false;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        if (fields.size() == 3 && fields[0] == QLatin1String(kReplace) &&
            IsSafeRelativeName(fields[1]) && IsSafeRelativeName(fields[2]) &&
            fields[1].startsWith(fields[2] + QLatin1Char('.')) &&
            FileCommit::IsTemporaryName(QFileInfo(fields[1]).fileName())) {
            entries.temporaries << folder.filePath(fields[1]);
            entries.targets << folder.filePath(fields[2]);
        } else if (fields.size() == 2 && fields[0] == QLatin1String(kRemove) &&
                   IsSafeRelativeName(fields[1])) {
            entries.removals << folder.filePath(fields[1]);
        } else {
            return false;
        }
    }
    return true;
}

QStringList FoldersOf(const QStringList& paths)
{
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

// The steps after the decision: renames, folder flushes, removals, the record's deletion.
// Each step can be repeated: a temporary file already renamed is gone, a removed file is
// missing. False with errno set when a step fails.
bool ApplyRecord(const QString& recordPath, const RecordEntries& entries)
{
    for (qsizetype i = 0; i < entries.targets.size(); ++i) {
        if (Exists(entries.temporaries[i]) && !RenameFile(QFile::encodeName(entries.temporaries[i]),
                                                          QFile::encodeName(entries.targets[i])))
            return false;
    }
    for (const QString& folder : FoldersOf(entries.targets)) {
        if (!SyncFolder(folder))
            return false;
    }
    for (const QString& removal : entries.removals) {
        if (!RemoveFile(QFile::encodeName(removal)) && errno != ENOENT)
            return false;
    }
    return RemoveFile(QFile::encodeName(recordPath)) || errno == ENOENT;
}

// Finishes the record at recordPath when there is one.
bool FinishRecord(const QString& recordPath, const QString& folder, QString* error)
{
    if (!Exists(recordPath))
        return true;
    QFile file(recordPath);
    RecordEntries entries;
    if (!file.open(QIODevice::ReadOnly) || !ParseRecord(file.readAll(), QDir(folder), entries)) {
        if (error)
            *error = QStringLiteral("The record of an interrupted save \"%1\" cannot be read")
                         .arg(recordPath);
        return false;
    }
    if (!ApplyRecord(recordPath, entries)) {
        if (error)
            *error = QStringLiteral("Cannot finish the interrupted save recorded in \"%1\": %2")
                         .arg(recordPath, SystemReason(errno));
        return false;
    }
    return true;
}

void RemoveStrayTemporaries(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (FileCommit::IsTemporaryName(name) && IsRegularFile(path))
            RemoveFile(QFile::encodeName(path));
    }
}

} // namespace

FileCommit::FileCommit(QString folder) : folder_(std::move(folder)) {}

FileCommit::~FileCommit()
{
    Discard();
}

QString FileCommit::RecordPath(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(kRecordName));
}

bool FileCommit::IsTemporaryName(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^.+\\.(xml|blb|rec)\\.[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

void FileCommit::AddReplacement(const QString& temporary, const QString& target)
{
    for (auto it = replacements_.begin(); it != replacements_.end(); ++it) {
        if (it->target == target) {
            RemoveFile(QFile::encodeName(it->temporary));
            replacements_.erase(it);
            break;
        }
    }
    replacements_.push_back({temporary, target});
}

void FileCommit::AddRemoval(const QString& path)
{
    for (auto it = replacements_.begin(); it != replacements_.end(); ++it) {
        if (it->target == path) {
            RemoveFile(QFile::encodeName(it->temporary));
            replacements_.erase(it);
            break;
        }
    }
    if (!removals_.contains(path))
        removals_ << path;
}

void FileCommit::Discard()
{
    for (const Replacement& replacement : replacements_)
        ::unlink(QFile::encodeName(replacement.temporary).constData());
    replacements_.clear();
    removals_.clear();
}

FileCommit::Result FileCommit::Commit(QString* error)
{
    if (IsEmpty())
        return Result::Done;
    const QString recordPath = RecordPath(folder_);
    // A record left by an earlier commit is finished first: it must not be overwritten.
    if (!FinishRecord(recordPath, folder_, error) || !TargetsReplaceable(error)) {
        Discard();
        return Result::Failed;
    }

    RecordEntries entries;
    for (const Replacement& replacement : replacements_) {
        entries.temporaries << replacement.temporary;
        entries.targets << replacement.target;
    }
    entries.removals = removals_;

    // The temporary files' entries reach the disk before the record that names them.
    for (const QString& folder : FoldersOf(entries.temporaries)) {
        if (!SyncFolder(folder)) {
            if (error)
                *error = QStringLiteral("Cannot flush the folder \"%1\": %2")
                             .arg(folder, SystemReason(errno));
            Discard();
            return Result::Failed;
        }
    }

    AtomicFileWriter record(recordPath);
    const QByteArray text = FormatRecord(QDir(folder_), entries).toUtf8();
    if (!record.Open() || !record.Write(text.constData(), text.size()) ||
        !record.Commit(FolderSync::ByCaller)) {
        if (error)
            *error = record.ErrorText();
        Discard();
        return Result::Failed;
    }
    // Decided: from here on the temporary files belong to the record.
    replacements_.clear();
    removals_.clear();
    SyncFolder(folder_);
    // A second try gets past a passing fault.
    if (ApplyRecord(recordPath, entries) || ApplyRecord(recordPath, entries))
        return Result::Done;
    if (error)
        *error = QStringLiteral("The save recorded in \"%1\" is decided but not finished: %2")
                     .arg(recordPath, SystemReason(errno));
    return Result::Unfinished;
}

// A target that is a folder or another non-file cannot be renamed over: found out before
// anything is decided.
bool FileCommit::TargetsReplaceable(QString* error) const
{
    for (const Replacement& replacement : replacements_) {
        if (Exists(replacement.target) && !IsRegularFile(replacement.target)) {
            if (error)
                *error = QStringLiteral("Cannot replace \"%1\": %2")
                             .arg(replacement.target, SystemReason(EISDIR));
            return false;
        }
    }
    return true;
}

bool FileCommit::Recover(const QString& folder, const QStringList& subfolders, QString* error)
{
    if (!FinishRecord(RecordPath(folder), folder, error))
        return false;
    RemoveStrayTemporaries(folder);
    for (const QString& subfolder : subfolders)
        RemoveStrayTemporaries(QDir(folder).filePath(subfolder));
    return true;
}

} // namespace vardomel
