#include "platform/core/filecommit.h"

#include "platform/core/atomicfile.h"
#include "platform/core/commitjournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vardomel {
namespace {

constexpr auto kRecordName = "commit.rec";
constexpr auto kRecordHeader = "vardomel commit 1";
constexpr auto kRecordEnd = "end";
constexpr auto kReplace = "replace";
constexpr auto kRemove = "remove";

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

QString AbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

using RecordEntries = FileCommit::Entries;

constexpr auto kJournalName = "commit.jrn";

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

enum class RecordState
{
    Valid,
    // Cut short by a crash while it was written: the commit was not decided.
    Torn,
    // Whole, but not a record this layer writes: never acted on.
    Invalid
};

RecordState ParseRecord(const QByteArray& bytes, const QDir& folder, RecordEntries& entries)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Header, entries, "end", and the empty text after the last line break.
    if (lines.size() < 3 || lines[lines.size() - 2] != QLatin1String(kRecordEnd) ||
        !lines.last().isEmpty())
        return RecordState::Torn;
    if (lines.first() != QLatin1String(kRecordHeader))
        return RecordState::Invalid;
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
            return RecordState::Invalid;
        }
    }
    return RecordState::Valid;
}

// Writes every byte to fd and flushes them (only the data with DataOnly), through the fault
// seam, and tells the recording seam; 0 or the errno of the failure.
enum class FlushKind
{
    Whole,
    DataOnly
};
int WriteAllAndFlush(int fd, const QByteArray& bytes, const QByteArray& name, FlushKind kind)
{
    int cause = InjectedFileFault(FileStep::Write, name);
    qsizetype written = 0;
    while (cause == 0 && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n == 0)
            cause = ENOSPC;
        else if (errno != EINTR)
            cause = errno;
    }
    if (written > 0 || cause == 0)
        ReportFileCall(FileCall::Write, name); // a failed write may have left some bytes
    if (cause == 0)
        cause = InjectedFileFault(FileStep::Flush, name);
    if (cause == 0 && (kind == FlushKind::DataOnly ? ::fdatasync(fd) : ::fsync(fd)) != 0)
        cause = errno;
    if (cause == 0)
        ReportFileCall(FileCall::FlushData, name);
    return cause;
}

// Writes the record in place and flushes it, then its folder (its name): once this returns
// true the commit is decided, and no rename can reach the disk before the record does. A crash
// before leaves a record cut short or none, which a start recognises as not decided.
bool WriteRecord(const QString& recordPath, const QByteArray& text, QString* error)
{
    const QByteArray path = QFile::encodeName(recordPath);
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0)
        ReportFileCall(FileCall::Create, path);
    int cause = fd < 0 ? errno : WriteAllAndFlush(fd, text, path, FlushKind::Whole);
    if (fd >= 0 && ::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0 && !SyncFolder(QFileInfo(recordPath).absolutePath()))
        cause = errno;
    if (cause == 0)
        return true;
    DiscardFile(path);
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(recordPath, SystemReason(cause));
    return false;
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

// Flushes each folder; false with errno set, and *failed naming the folder, when one fails.
bool SyncFolders(const QStringList& folders, QString* failed = nullptr)
{
    for (const QString& folder : folders) {
        if (!SyncFolder(folder)) {
            if (failed)
                *failed = folder;
            return false;
        }
    }
    return true;
}

void AddFolders(QStringList& folders, const QStringList& more)
{
    for (const QString& folder : more) {
        if (!folders.contains(folder))
            folders << folder;
    }
}

// The steps after the decision: renames, a flush of their folders, removals, and for a record
// (a journal's record stays: recordPath is empty) a flush of the removals' folders and the
// record's deletion. The record must not be seen deleted after a power loss while a removal
// is not: no start would carry the removal out again (the journal's above all, whose records
// the renamed table files already hold). Each step can be repeated: a temporary file already
// renamed is gone, a removed file is missing. *unflushed (when given) receives the folders
// whose last changes are not yet on the disk. False with errno set when a step fails.
bool ApplyRecord(const QString& recordPath, const RecordEntries& entries,
                 QStringList* unflushed = nullptr)
{
    for (qsizetype i = 0; i < entries.targets.size(); ++i) {
        if (Exists(entries.temporaries[i]) && !RenameFile(QFile::encodeName(entries.temporaries[i]),
                                                          QFile::encodeName(entries.targets[i])))
            return false;
    }
    if (!SyncFolders(FoldersOf(entries.targets)))
        return false;
    for (const QString& removal : entries.removals) {
        if (!RemoveFile(QFile::encodeName(removal)) && errno != ENOENT)
            return false;
    }
    QStringList changed = FoldersOf(entries.removals);
    if (!recordPath.isEmpty()) {
        if (!SyncFolders(changed) ||
            (!RemoveFile(QFile::encodeName(recordPath)) && errno != ENOENT))
            return false;
        changed = FoldersOf({recordPath});
    }
    if (unflushed)
        AddFolders(*unflushed, changed);
    return true;
}

// A folder of the archive that a commit or the start's clean-up works in: a real folder (or
// none yet), never a link that leads elsewhere. False with *error naming it otherwise.
bool IsOwnFolder(const QString& folder, QString* error)
{
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        if (error)
            *error = QStringLiteral("Cannot read the folder \"%1\": %2")
                         .arg(folder, SystemReason(errno));
        return false;
    }
    if (S_ISDIR(info.st_mode))
        return true;
    if (error)
        *error = S_ISLNK(info.st_mode)
                     ? QStringLiteral("\"%1\" is a symbolic link where a folder of the archive "
                                      "belongs: nothing was changed")
                           .arg(folder)
                     : QStringLiteral("\"%1\" is not a folder: nothing was changed").arg(folder);
    return false;
}

bool AllOwnFolders(const QStringList& folders, QString* error)
{
    return std::all_of(folders.begin(), folders.end(),
                       [error](const QString& folder) { return IsOwnFolder(folder, error); });
}

// Every folder the entries touch, and the commit's own folder, are the archive's own.
bool InsideArchive(const QString& folder, const RecordEntries& entries, QString* error)
{
    QStringList folders{folder};
    AddFolders(folders, FoldersOf(entries.temporaries + entries.targets + entries.removals));
    return AllOwnFolders(folders, error);
}

// Finishes the record at recordPath when there is one; *finished tells whether it was a
// decided record, *unflushed receives what ApplyRecord leaves unflushed.
bool FinishRecord(const QString& recordPath, const QString& folder, QString* error,
                  bool* finished = nullptr, QStringList* unflushed = nullptr)
{
    if (finished)
        *finished = false;
    if (!Exists(recordPath))
        return true;
    QFile file(recordPath);
    RecordEntries entries;
    const RecordState state = file.open(QIODevice::ReadOnly)
                                  ? ParseRecord(file.readAll(), QDir(folder), entries)
                                  : RecordState::Invalid;
    if (state == RecordState::Torn)
        return RemoveFile(QFile::encodeName(recordPath)) || errno == ENOENT;
    if (state == RecordState::Invalid) {
        if (error)
            *error = QStringLiteral("The record of an interrupted save \"%1\" cannot be read")
                         .arg(recordPath);
        return false;
    }
    if (!InsideArchive(folder, entries, error))
        return false;
    if (!ApplyRecord(recordPath, entries, unflushed)) {
        if (error)
            *error = QStringLiteral("Cannot finish the interrupted save recorded in \"%1\": %2")
                         .arg(recordPath, SystemReason(errno));
        return false;
    }
    if (finished)
        *finished = true;
    return true;
}

RecordEntries AbsoluteEntries(const QDir& folder, const JournalRecord& record)
{
    RecordEntries entries;
    for (const QString& name : record.temporaries)
        entries.temporaries << folder.filePath(name);
    for (const QString& name : record.targets)
        entries.targets << folder.filePath(name);
    for (const QString& name : record.removals)
        entries.removals << folder.filePath(name);
    return entries;
}

enum class JournalRead
{
    None,
    Read,
    Failed
};

// Reads the journal of folder; *wholeSize is the size of its whole records, *content (when
// given) the journal's bytes.
JournalRead ReadJournalFile(const QString& folder, std::vector<JournalRecord>* records,
                            qint64* wholeSize, QString* error, QByteArray* content = nullptr)
{
    const QString path = FileCommit::JournalPath(folder);
    if (!Exists(path))
        return JournalRead::None;
    QFile file(path);
    QString problem;
    if (!IsRegularFile(path) || !file.open(QIODevice::ReadOnly))
        problem = IsRegularFile(path) ? file.errorString() : QStringLiteral("not a file");
    else {
        const QByteArray bytes = file.readAll();
        if (DecodeJournal(std::string_view(bytes.constData(), std::size_t(bytes.size())), records,
                          wholeSize, &problem) != JournalState::Invalid) {
            if (content)
                *content = bytes;
            return JournalRead::Read;
        }
    }
    if (error)
        *error =
            QStringLiteral("The journal of saves \"%1\" cannot be read: %2").arg(path, problem);
    return JournalRead::Failed;
}

// Writes bytes to a file that must not exist yet and flushes it, with its folder entry; 0 or
// the errno of the failure (EEXIST when the name is taken).
int WriteNewFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    ReportFileCall(FileCall::Create, name);
    int cause = WriteAllAndFlush(fd, bytes, name, FlushKind::Whole);
    if (::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0 && !SyncFolder(QFileInfo(path).absolutePath()))
        cause = errno;
    if (cause != 0)
        DiscardFile(name);
    return cause;
}

// A record taken for cut short may yet be a decided one whose length was damaged: the bytes a
// start cuts off the journal are first kept beside it, in "commit.jrn.torn-<date>-<time>"
// (never over an earlier one), and on the disk. A header cut short holds nothing to keep.
bool KeepTornTail(const QString& journalPath, const QByteArray& bytes, qint64 wholeSize,
                  QString* error)
{
    const qsizetype from = std::max(qsizetype(wholeSize), JournalHeader().size());
    if (bytes.size() <= from)
        return true;
    const QString base = journalPath + QStringLiteral(".torn-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString kept = base;
    int cause = EEXIST;
    for (int copy = 2; cause == EEXIST && copy < 1000; ++copy) {
        cause = WriteNewFile(kept, bytes.mid(from));
        if (cause == EEXIST)
            kept = base + QLatin1Char('-') + QString::number(copy);
    }
    if (cause == 0)
        return true;
    if (error)
        *error = QStringLiteral("The end of the journal of saves \"%1\" was cut short, and it "
                                "cannot be kept in \"%2\": %3")
                     .arg(journalPath, kept, SystemReason(cause));
    return false;
}

// After a crash: cuts off a record cut short (keeping its bytes aside), and finishes the last
// record's renames and removals (only the last one can be unfinished: each commit finishes
// the one before it). `records` receives the whole records.
bool RecoverJournal(const QString& folder, bool lastRecordIsDone,
                    std::vector<JournalRecord>& records, QString* error)
{
    qint64 wholeSize = 0;
    QByteArray bytes;
    const JournalRead read = ReadJournalFile(folder, &records, &wholeSize, error, &bytes);
    if (read != JournalRead::Read)
        return read == JournalRead::None;
    if (!records.empty() && !lastRecordIsDone &&
        !InsideArchive(folder, AbsoluteEntries(QDir(folder), records.back()), error))
        return false;
    const QString path = FileCommit::JournalPath(folder);
    const QByteArray encoded = QFile::encodeName(path);
    if (!KeepTornTail(path, bytes, wholeSize, error))
        return false;
    bool cut = true;
    if (records.empty())
        cut = RemoveFile(encoded) || errno == ENOENT;
    else if (bytes.size() != wholeSize) {
        cut = ::truncate(encoded.constData(), wholeSize) == 0;
        if (cut)
            ReportFileCall(FileCall::Truncate, encoded);
    }
    if (cut && !records.empty() && !lastRecordIsDone)
        cut = ApplyRecord({}, AbsoluteEntries(QDir(folder), records.back()));
    if (!cut && error)
        *error = QStringLiteral("Cannot finish the interrupted save recorded in \"%1\": %2")
                     .arg(path, SystemReason(errno));
    return cut;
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

// Flushes a written file's data to the disk; 0 or the errno of the failure.
int FlushFile(const QByteArray& path)
{
    if (const int fault = InjectedFileFault(FileStep::Flush, path))
        return fault;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    const int cause = ::fdatasync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (cause == 0)
        ReportFileCall(FileCall::FlushData, path);
    return cause;
}

// From this many files on, one flush of their whole file system is faster than one flush
// each: it writes them out in large batches and waits for the disk once.
constexpr qsizetype kFileSystemFlushFrom = 16;

// Forces everything written to the file system that holds folder to the disk; 0 or errno.
int FlushFileSystemOf(const QString& folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int cause = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (cause == 0)
        ReportFileCall(FileCall::FlushFileSystem, QFile::encodeName(folder));
    return cause;
}

// Flushes written files to the disk, all together. 0, or the errno of the first failure with
// *failedFile set. *wholeFolders receives the folders whose whole file system was flushed:
// their entries are on the disk too.
int FlushTogether(const QStringList& files, QString* failedFile, QStringList* wholeFolders)
{
    const bool wholeFileSystem = files.size() >= kFileSystemFlushFrom;
    for (const QString& file : files) {
        const QByteArray path = QFile::encodeName(file);
        const int cause =
            wholeFileSystem ? InjectedFileFault(FileStep::Flush, path) : FlushFile(path);
        if (cause != 0) {
            *failedFile = file;
            return cause;
        }
    }
    if (!wholeFileSystem)
        return 0;
    for (const QString& folder : FoldersOf(files)) {
        if (const int cause = FlushFileSystemOf(folder)) {
            *failedFile = folder;
            return cause;
        }
        *wholeFolders << folder;
    }
    return 0;
}

} // namespace

// The record names its files relative to its folder, which only works out for paths of one
// kind: every path is made absolute (against the working folder) as it is handed over.
FileCommit::FileCommit(QString folder) : folder_(AbsolutePath(folder)) {}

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

void FileCommit::AddReplacement(const QString& givenTemporary, const QString& givenTarget,
                                Flushed flushed)
{
    const QString temporary = AbsolutePath(givenTemporary);
    const QString target = AbsolutePath(givenTarget);
    DropReplacementOf(target);
    // A file removed earlier in the same commit and written again (a reused id) is the new file.
    if (removalSet_.remove(target))
        removals_.removeAll(target);
    replacementOf_.insert(target, replacements_.size());
    replacements_.push_back({temporary, target, flushed});
}

void FileCommit::AddRemoval(const QString& givenPath)
{
    const QString path = AbsolutePath(givenPath);
    DropReplacementOf(path);
    if (!removalSet_.contains(path)) {
        removalSet_.insert(path);
        removals_ << path;
    }
}

void FileCommit::DropReplacementOf(const QString& target)
{
    const auto found = replacementOf_.constFind(target);
    if (found == replacementOf_.cend())
        return;
    const qsizetype index = found.value();
    RemoveFile(QFile::encodeName(replacements_[size_t(index)].temporary));
    replacements_.erase(replacements_.begin() + index);
    replacementOf_.erase(found);
    for (auto it = replacementOf_.begin(); it != replacementOf_.end(); ++it) {
        if (it.value() > index)
            --it.value();
    }
}

void FileCommit::Discard()
{
    for (const Replacement& replacement : replacements_)
        DiscardFile(QFile::encodeName(replacement.temporary));
    Forget();
}

void FileCommit::Forget()
{
    replacements_.clear();
    replacementOf_.clear();
    removals_.clear();
    removalSet_.clear();
}

FileCommit::Result FileCommit::Commit(QString* error)
{
    if (IsEmpty())
        return Result::Done;
    const QString recordPath = RecordPath(folder_);
    const RecordEntries entries = Collect();
    if (!Prepare(entries, error) ||
        !WriteRecord(recordPath, FormatRecord(QDir(folder_), entries).toUtf8(), error)) {
        Discard();
        return Result::Failed;
    }
    // Decided: from here on the temporary files belong to the record.
    if (removalSet_.contains(JournalPath(folder_))) {
        journalSize_ = 0;
        journalAppendable_ = true;
    }
    Forget();
    // A second try gets past a passing fault.
    if (ApplyRecord(recordPath, entries, &unflushedFolders_) ||
        ApplyRecord(recordPath, entries, &unflushedFolders_))
        return Result::Done;
    if (error)
        *error = QStringLiteral("The save recorded in \"%1\" is decided but not finished: %2")
                     .arg(recordPath, SystemReason(errno));
    return Result::Unfinished;
}

FileCommit::Result
FileCommit::CommitToJournal(const std::vector<JournalRecord::TableChanges>& tables, QString* error)
{
    if (IsEmpty() && tables.empty())
        return Result::Done;
    const RecordEntries entries = Collect();
    JournalRecord record;
    record.tables = tables;
    const QDir folder(folder_);
    for (qsizetype i = 0; i < entries.targets.size(); ++i) {
        record.temporaries << folder.relativeFilePath(entries.temporaries[i]);
        record.targets << folder.relativeFilePath(entries.targets[i]);
    }
    for (const QString& removal : entries.removals)
        record.removals << folder.relativeFilePath(removal);
    const QByteArray encoded = EncodeJournalRecord(record);
    if (encoded.size() > JournalRecordLimit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": the save is too large for one record")
                         .arg(JournalPath(folder_));
        Discard();
        return Result::Failed;
    }
    if (!Prepare(entries, error) || !AppendToJournal(encoded, error)) {
        Discard();
        return Result::Failed;
    }
    Forget();
    if (ApplyRecord({}, entries, &unflushedFolders_) ||
        ApplyRecord({}, entries, &unflushedFolders_))
        return Result::Done;
    unfinishedJournalRecord_ = entries;
    if (error)
        *error = QStringLiteral("The save recorded in \"%1\" is decided but not finished: %2")
                     .arg(JournalPath(folder_), SystemReason(errno));
    return Result::Unfinished;
}

qint64 FileCommit::JournalSize()
{
    if (journalSize_ < 0) {
        struct stat info;
        journalSize_ = ::lstat(QFile::encodeName(JournalPath(folder_)).constData(), &info) == 0
                           ? qint64(info.st_size)
                           : 0;
    }
    return journalSize_;
}

// What any commit does before it is decided: an earlier commit that is not finished is
// finished first (its record must not be overwritten), the folders are checked, and the
// temporary files and every folder entry the decision depends on are flushed.
bool FileCommit::Prepare(const Entries& entries, QString* error)
{
    QStringList flushedWhole;
    return FinishRecord(RecordPath(folder_), folder_, error, nullptr, &unflushedFolders_) &&
           FinishJournalRecord(error) && InsideArchive(folder_, entries, error) &&
           TargetsReplaceable(error) && FlushUnflushed(&flushedWhole, error) &&
           SyncFoldersBeforeDecision(entries, flushedWhole, error);
}

FileCommit::Entries FileCommit::Collect() const
{
    RecordEntries entries;
    for (const Replacement& replacement : replacements_) {
        entries.temporaries << replacement.temporary;
        entries.targets << replacement.target;
    }
    entries.removals = removals_;
    return entries;
}

// Before a decision, on the disk: the temporary files' entries (the record or journal record
// names them), and what the commits before left unflushed (their removals, which a start
// redoes only for the last record, and a deleted record, which must not come back after a
// later journal record). The record's folder is flushed again after the record is written:
// one flush for both would let the record's name reach the disk before a temporary's.
bool FileCommit::SyncFoldersBeforeDecision(const Entries& entries, const QStringList& flushedWhole,
                                           QString* error)
{
    QStringList folders = unflushedFolders_;
    AddFolders(folders, FoldersOf(entries.temporaries));
    for (const QString& folder : flushedWhole)
        folders.removeAll(folder);
    QString failed;
    if (!SyncFolders(folders, &failed)) {
        if (error)
            *error = QStringLiteral("Cannot flush the folder \"%1\": %2")
                         .arg(failed, SystemReason(errno));
        return false;
    }
    unflushedFolders_.clear();
    return true;
}

bool FileCommit::FinishJournalRecord(QString* error)
{
    const RecordEntries& entries = unfinishedJournalRecord_;
    if (entries.targets.isEmpty() && entries.removals.isEmpty())
        return true;
    if (!ApplyRecord({}, entries, &unflushedFolders_)) {
        if (error)
            *error = QStringLiteral("The save recorded in \"%1\" is decided but not finished: %2")
                         .arg(JournalPath(folder_), SystemReason(errno));
        return false;
    }
    unfinishedJournalRecord_ = {};
    return true;
}

// Appends the record and flushes it: once this returns true the commit is decided. A record
// that fails is cut off again, so the journal never holds half a record before a whole one.
bool FileCommit::AppendToJournal(const QByteArray& record, QString* error)
{
    const QString path = JournalPath(folder_);
    const QByteArray encoded = QFile::encodeName(path);
    if (!journalAppendable_) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": an earlier save could not be cut off")
                         .arg(path);
        return false;
    }
    const bool existed = Exists(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 && !existed)
        ReportFileCall(FileCall::Create, encoded);
    const off_t size = fd < 0 ? 0 : ::lseek(fd, 0, SEEK_END);
    const QByteArray bytes = size == 0 ? JournalHeader() + record : record;
    int cause =
        fd < 0 || size < 0 ? errno : WriteAllAndFlush(fd, bytes, encoded, FlushKind::DataOnly);
    // A new journal's name reaches the disk before its first record counts as decided; so
    // does the name of one that an earlier failed first append left empty.
    if (cause == 0 && size == 0 && !SyncFolder(folder_))
        cause = errno;
    if (cause != 0 && fd >= 0 && size >= 0) {
        if (::ftruncate(fd, size) != 0)
            journalAppendable_ = false;
        else
            ReportFileCall(FileCall::Truncate, encoded);
    }
    if (fd >= 0 && ::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0) {
        journalSize_ = qint64(size) + bytes.size();
        return true;
    }
    journalSize_ = -1;
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, SystemReason(cause));
    return false;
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

// The files handed over unflushed reach the disk before the record that names them.
bool FileCommit::FlushUnflushed(QStringList* flushedWhole, QString* error) const
{
    QStringList unflushed;
    for (const Replacement& replacement : replacements_) {
        if (replacement.flushed == Flushed::No)
            unflushed << replacement.temporary;
    }
    QString failedFile;
    const int cause = FlushTogether(unflushed, &failedFile, flushedWhole);
    if (cause == 0)
        return true;
    if (error)
        *error = QStringLiteral("Cannot flush \"%1\": %2").arg(failedFile, SystemReason(cause));
    return false;
}

QString FileCommit::JournalPath(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(kJournalName));
}

bool FileCommit::Recover(const QString& folder, const QStringList& subfolders, QString* error,
                         std::vector<JournalRecord>* journal)
{
    QStringList folders{folder};
    for (const QString& subfolder : subfolders)
        folders << QDir(folder).filePath(subfolder);
    if (!AllOwnFolders(folders, error))
        return false;
    std::vector<JournalRecord> records;
    // A decided record comes after every journal record: the commits before it were finished.
    bool recordFinished = false;
    if (!FinishRecord(RecordPath(folder), folder, error, &recordFinished) ||
        !RecoverJournal(folder, recordFinished, records, error))
        return false;
    if (journal)
        *journal = std::move(records);
    for (const QString& each : folders)
        RemoveStrayTemporaries(each);
    // What this start and the last program did without a flush (removals, a record's deletion)
    // reaches the disk before anything new is decided: a start that cannot flush it stops.
    for (const QString& each : folders) {
        if (Exists(each) && !SyncFolder(each)) {
            if (error)
                *error = QStringLiteral("Cannot flush the folder \"%1\": %2")
                             .arg(each, SystemReason(errno));
            return false;
        }
    }
    return true;
}

bool FileCommit::ReadJournal(const QString& folder, std::vector<JournalRecord>* records,
                             QString* error)
{
    qint64 wholeSize = 0;
    return ReadJournalFile(folder, records, &wholeSize, error) != JournalRead::Failed;
}

} // namespace vardomel
