#include "platform/core/filecommit.h"

#include "platform/core/atomicfile.h"
#include "platform/core/commitjournal.h"
#include "platform/core/folderhandle.h"
#include "platform/core/writerefusal.h"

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
#include <zlib.h>

namespace vardomel {
namespace {

constexpr auto kRecordName = "commit.rec";
constexpr auto kRecordHeader = "vardomel commit 2";
// The records of earlier versions carry no checksum; one left pending is still finished.
constexpr auto kUncheckedRecordHeader = "vardomel commit 1";
constexpr auto kChecksum = "checksum";
constexpr auto kRecordEnd = "end";
constexpr auto kReplace = "replace";
constexpr auto kRemove = "remove";

QString AbsolutePath(const QString& path)
{
    // An absolute path needs only cleaning: a QFileInfo costs more than the rest of a commit's
    // work on a name.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QFileInfo(path).absoluteFilePath());
}

// path relative to folder, as QDir::relativeFilePath gives it; the files of a commit lie in
// its folder or one below, and are named without walking QDir's general case.
QString RelativeTo(const QDir& folder, const QString& folderPath, const QString& path)
{
    if (path.size() > folderPath.size() + 1 && path.startsWith(folderPath) &&
        path[folderPath.size()] == QLatin1Char('/') && folderPath != QLatin1String("/"))
        return path.mid(folderPath.size() + 1);
    return folder.relativeFilePath(path);
}

using RecordEntries = FileCommit::Entries;

constexpr auto kJournalName = "commit.jrn";
constexpr auto kNewFilesName = "commit.new";

// The names of this layer's own files in its folder: records, journal, declarations.
bool IsCommitFileName(const QString& relativeName)
{
    return relativeName.startsWith(QLatin1String("commit."));
}

// The checksum line of a record whose text before it is `text`.
QByteArray ChecksumLine(const QByteArray& text)
{
    const quint32 crc = quint32(crc32(
        crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.constData()), uInt(text.size())));
    return QByteArray(kChecksum) + '\t' + QByteArray::number(crc, 16).rightJustified(8, '0');
}

QByteArray FormatRecord(const QDir& folder, const RecordEntries& entries)
{
    const QString folderPath = QDir::cleanPath(folder.absolutePath());
    const auto relative = [&](const QString& path) { return RelativeTo(folder, folderPath, path); };
    QString text = QLatin1String(kRecordHeader) + QLatin1Char('\n');
    for (qsizetype i = 0; i < entries.targets.size(); ++i)
        text += QLatin1String(kReplace) + QLatin1Char('\t') + relative(entries.temporaries[i]) +
                QLatin1Char('\t') + relative(entries.targets[i]) + QLatin1Char('\n');
    for (const QString& removal : entries.removals)
        text += QLatin1String(kRemove) + QLatin1Char('\t') + relative(removal) + QLatin1Char('\n');
    const QByteArray bytes = text.toUtf8();
    return bytes + ChecksumLine(bytes) + '\n' + kRecordEnd + '\n';
}

enum class RecordState
{
    Valid,
    // Cut short by a crash while it was written: the commit was not decided.
    Torn,
    // Whole, but not a record this layer writes: never acted on.
    Invalid,
    // Whole, but its checksum fails: never acted on, not even in part.
    Damaged
};

// Whether the line before "end" of a whole record is the checksum of every byte before it.
bool ChecksumHolds(const QByteArray& bytes)
{
    // The line break before "end".
    const qsizetype lineEnd = bytes.size() - qsizetype(std::strlen(kRecordEnd)) - 2;
    const qsizetype lineStart = bytes.lastIndexOf('\n', lineEnd - 1) + 1;
    return bytes.mid(lineStart, lineEnd - lineStart) == ChecksumLine(bytes.left(lineStart));
}

RecordState ParseRecord(const QByteArray& bytes, const QDir& folder, RecordEntries& entries)
{
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Header, entries, "end", and the empty text after the last line break.
    if (lines.size() < 3 || lines[lines.size() - 2] != QLatin1String(kRecordEnd) ||
        !lines.last().isEmpty())
        return RecordState::Torn;
    // Header, entries, then the checksum line (a record of an earlier version has none).
    qsizetype entriesEnd = lines.size() - 2;
    if (lines.first() == QLatin1String(kRecordHeader)) {
        if (!ChecksumHolds(bytes))
            return RecordState::Damaged;
        --entriesEnd;
    } else if (lines.first() != QLatin1String(kUncheckedRecordHeader)) {
        return RecordState::Invalid;
    }
    for (qsizetype i = 1; i < entriesEnd; ++i) {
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
// seam, and tells the recording seam; 0 or the errno of the failure. *allWritten (when given)
// tells whether every byte reached the file, flushed or not.
enum class FlushKind
{
    Whole,
    DataOnly
};
int WriteAllAndFlush(int fd, const QByteArray& bytes, const QByteArray& name, FlushKind kind,
                     bool* allWritten = nullptr)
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
    if (allWritten)
        *allWritten = written == bytes.size();
    if (cause == 0)
        cause = InjectedFileFault(FileStep::Flush, name);
    if (cause == 0 && (kind == FlushKind::DataOnly ? ::fdatasync(fd) : ::fsync(fd)) != 0)
        cause = errno;
    if (cause == 0)
        ReportFileCall(FileCall::FlushData, name);
    return cause;
}

// A record written whole may reach the disk whatever the calls after it answered: a save
// reported as failed must not come back after a power loss, so the record's deletion is
// flushed before the failure is reported. When that cannot be made sure, nothing more is
// written until the program is restarted.
void WithdrawRecord(FolderSet& at, const QString& recordPath, int cause)
{
    if (at.Discard(recordPath) && at.Sync(QFileInfo(recordPath).absolutePath()))
        return;
    WriteRefusal::Refuse(
        QStringLiteral("the record of a failed save \"%1\" cannot be removed for sure (%2)")
            .arg(recordPath, SystemReason(cause)));
}

// Writes the record in place and flushes it, then its folder (its name): once this returns
// true the commit is decided, and no rename can reach the disk before the record does. A crash
// before leaves a record cut short or none, which a start recognises as not decided.
bool WriteRecord(FolderSet& at, const QString& recordPath, const QByteArray& text, QString* error)
{
    const QByteArray path = QFile::encodeName(recordPath);
    const int fd = at.OpenFile(recordPath, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd >= 0)
        ReportFileCall(FileCall::Create, path);
    bool whole = false;
    int cause = fd < 0 ? errno : WriteAllAndFlush(fd, text, path, FlushKind::Whole, &whole);
    if (fd >= 0 && ::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0 && !at.Sync(QFileInfo(recordPath).absolutePath()))
        cause = errno;
    if (cause == 0)
        return true;
    if (whole)
        WithdrawRecord(at, recordPath, cause);
    else
        at.Discard(recordPath);
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(recordPath, SystemReason(cause));
    return false;
}

QStringList FoldersOf(const QStringList& paths)
{
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder =
            QDir::isAbsolutePath(path) ? SplitPath(path).folder : QFileInfo(path).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

// Flushes each folder; false with errno set, and *failed naming the folder, when one fails.
bool SyncFolders(FolderSet& at, const QStringList& folders, QString* failed = nullptr)
{
    for (const QString& folder : folders) {
        if (!at.Sync(folder)) {
            if (failed)
                *failed = folder;
            return false;
        }
    }
    return true;
}

// A folder flush that failed cannot be made good by another: a file system reports a
// write-back error once, and what it could not write is no longer waiting to be written, so a
// flush after it answers success without it. What the folder holds on the disk can no longer
// be made sure of, and nothing more is written until a start redoes what is recorded.
void RefuseAfterFailedFlush(const QString& folder, int cause)
{
    WriteRefusal::Refuse(QStringLiteral("the folder \"%1\" cannot be flushed to the disk (%2)")
                             .arg(folder, SystemReason(cause)));
    errno = cause;
}

// Flushes folders before a decision; when one fails, *error names it, and when it is one of
// `pending`, which hold decided changes of earlier commits, every later write is refused
// (RefuseAfterFailedFlush).
bool FlushFolders(FolderSet& at, const QStringList& folders, const QStringList& pending,
                  QString* error)
{
    QString failed;
    if (SyncFolders(at, folders, &failed))
        return true;
    const int cause = errno;
    if (pending.contains(failed))
        RefuseAfterFailedFlush(failed, cause);
    if (error)
        *error =
            QStringLiteral("Cannot flush the folder \"%1\": %2").arg(failed, SystemReason(cause));
    return false;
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
// whose last changes are not yet on the disk. False with errno set when a step fails, and
// *failedFlush (when given) naming the folder when what failed is a flush: that step cannot
// be tried again (RefuseAfterFailedFlush).
bool ApplyRecord(FolderSet& at, const QString& recordPath, const RecordEntries& entries,
                 QStringList* unflushed = nullptr, QString* failedFlush = nullptr)
{
    for (qsizetype i = 0; i < entries.targets.size(); ++i) {
        if (at.Exists(entries.temporaries[i]) &&
            !at.Rename(entries.temporaries[i], entries.targets[i]))
            return false;
    }
    if (!SyncFolders(at, FoldersOf(entries.targets), failedFlush))
        return false;
    for (const QString& removal : entries.removals) {
        if (!at.Remove(removal) && errno != ENOENT)
            return false;
    }
    QStringList changed = FoldersOf(entries.removals);
    if (!recordPath.isEmpty()) {
        if (!SyncFolders(at, changed, failedFlush) || (!at.Remove(recordPath) && errno != ENOENT))
            return false;
        changed = FoldersOf({recordPath});
    }
    if (unflushed)
        AddFolders(*unflushed, changed);
    return true;
}

// Every folder the entries touch, and the commit's own folder, are the archive's own.
// Each is opened once, without following a link, and every step after works through it.
bool InsideArchive(FolderSet& at, const QString& folder, const RecordEntries& entries,
                   QString* error)
{
    QStringList folders{folder};
    AddFolders(folders, FoldersOf(entries.temporaries + entries.targets + entries.removals));
    return at.OpenAll(folders, error);
}

// Writes bytes to a file that must not exist yet and flushes it, with its folder entry; 0 or
// the errno of the failure (EEXIST when the name is taken).
int WriteNewFile(FolderSet& at, const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = at.OpenFile(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0)
        return errno;
    ReportFileCall(FileCall::Create, name);
    int cause = WriteAllAndFlush(fd, bytes, name, FlushKind::Whole);
    if (::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0 && !at.Sync(QFileInfo(path).absolutePath()))
        cause = errno;
    if (cause != 0)
        at.Discard(path);
    return cause;
}

// What a start drops is kept beside the file it came from, in "<file>.torn-<date>-<time>"
// (never over an earlier one), and on the disk, before it is dropped: a record taken for cut
// short may yet be a decided one that was damaged. *kept (when given) receives the name.
// 0 or the errno of the failure.
int KeepAside(FolderSet& at, const QString& path, const QByteArray& bytes, QString* kept)
{
    const QString base = path + QStringLiteral(".torn-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base;
    int cause = EEXIST;
    for (int copy = 2; cause == EEXIST && copy < 1000; ++copy) {
        cause = WriteNewFile(at, name, bytes);
        if (cause == EEXIST)
            name = base + QLatin1Char('-') + QString::number(copy);
    }
    if (kept)
        *kept = name;
    return cause;
}

// A record cut short (no "end" line) was never decided: it is kept aside, then deleted.
bool KeepTornRecord(FolderSet& at, const QString& recordPath, const QByteArray& bytes,
                    QString* error, QStringList* keptAside)
{
    QString kept;
    int cause = bytes.isEmpty() ? 0 : KeepAside(at, recordPath, bytes, &kept);
    if (cause == 0 && !at.Remove(recordPath) && errno != ENOENT)
        cause = errno;
    if (cause == 0) {
        if (keptAside && !kept.isEmpty())
            *keptAside << kept;
        return true;
    }
    if (error)
        *error = QStringLiteral("The record of an interrupted save \"%1\" was cut short, and it "
                                "cannot be kept in \"%2\": %3")
                     .arg(recordPath, kept, SystemReason(cause));
    return false;
}

// Finishes the record at recordPath when there is one; *finished tells whether it was a
// decided record, *unflushed receives what ApplyRecord leaves unflushed, *keptAside the file
// a record cut short is kept in, *failedFlush the folder whose flush failed.
bool FinishRecord(FolderSet& at, const QString& recordPath, const QString& folder, QString* error,
                  bool* finished = nullptr, QStringList* unflushed = nullptr,
                  QStringList* keptAside = nullptr, QString* failedFlush = nullptr)
{
    if (finished)
        *finished = false;
    if (!at.Exists(recordPath))
        return true;
    RecordEntries entries;
    QByteArray bytes;
    const bool read = at.IsRegularFile(recordPath) && at.ReadFile(recordPath, &bytes);
    const RecordState state =
        read ? ParseRecord(bytes, QDir(folder), entries) : RecordState::Invalid;
    if (state == RecordState::Torn)
        return KeepTornRecord(at, recordPath, bytes, error, keptAside);
    if (state == RecordState::Invalid || state == RecordState::Damaged) {
        if (error)
            *error = state == RecordState::Damaged
                         ? QStringLiteral("The record of an interrupted save \"%1\" is damaged: "
                                          "its checksum does not match")
                               .arg(recordPath)
                         : QStringLiteral("The record of an interrupted save \"%1\" cannot be read")
                               .arg(recordPath);
        return false;
    }
    if (!InsideArchive(at, folder, entries, error))
        return false;
    if (!ApplyRecord(at, recordPath, entries, unflushed, failedFlush)) {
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
JournalRead ReadJournalFile(FolderSet& at, const QString& folder,
                            std::vector<JournalRecord>* records, qint64* wholeSize, QString* error,
                            QByteArray* content = nullptr)
{
    const QString path = FileCommit::JournalPath(folder);
    if (!at.Exists(path))
        return JournalRead::None;
    QString problem;
    QByteArray bytes;
    if (!at.IsRegularFile(path))
        problem = QStringLiteral("not a file");
    else if (!at.ReadFile(path, &bytes))
        problem = SystemReason(errno);
    else {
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

// Keeps the bytes a start cuts off the journal; *keptAside (when given) receives the file
// they are kept in. A header cut short holds nothing to keep.
bool KeepTornTail(FolderSet& at, const QString& journalPath, const QByteArray& bytes,
                  qint64 wholeSize, QString* error, QStringList* keptAside)
{
    const qsizetype from = std::max(qsizetype(wholeSize), JournalHeader().size());
    if (bytes.size() <= from)
        return true;
    QString kept;
    const int cause = KeepAside(at, journalPath, bytes.mid(from), &kept);
    if (cause == 0) {
        if (keptAside)
            *keptAside << kept;
        return true;
    }
    if (error)
        *error = QStringLiteral("The end of the journal of saves \"%1\" was cut short, and it "
                                "cannot be kept in \"%2\": %3")
                     .arg(journalPath, kept, SystemReason(cause));
    return false;
}

// Cuts the journal at path to size; false with errno set on failure.
bool CutJournal(FolderSet& at, const QString& path, qint64 size)
{
    const int fd = at.OpenFile(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool cut = ::ftruncate(fd, off_t(size)) == 0;
    const int cause = errno;
    ::close(fd);
    if (cut)
        ReportFileCall(FileCall::Truncate, QFile::encodeName(path));
    errno = cause;
    return cut;
}

// After a crash: cuts off a record cut short (keeping its bytes aside), and finishes the last
// record's renames and removals (only the last one can be unfinished: each commit finishes
// the one before it). `records` receives the whole records.
bool RecoverJournal(FolderSet& at, const QString& folder, bool lastRecordIsDone,
                    std::vector<JournalRecord>& records, QString* error, QStringList* keptAside)
{
    qint64 wholeSize = 0;
    QByteArray bytes;
    const JournalRead read = ReadJournalFile(at, folder, &records, &wholeSize, error, &bytes);
    if (read != JournalRead::Read)
        return read == JournalRead::None;
    if (!records.empty() && !lastRecordIsDone &&
        !InsideArchive(at, folder, AbsoluteEntries(QDir(folder), records.back()), error))
        return false;
    const QString path = FileCommit::JournalPath(folder);
    if (!KeepTornTail(at, path, bytes, wholeSize, error, keptAside))
        return false;
    bool cut = true;
    if (records.empty())
        cut = at.Remove(path) || errno == ENOENT;
    else if (bytes.size() != wholeSize)
        cut = CutJournal(at, path, wholeSize);
    if (cut && !records.empty() && !lastRecordIsDone)
        cut = ApplyRecord(at, {}, AbsoluteEntries(QDir(folder), records.back()));
    if (!cut && error)
        *error = QStringLiteral("Cannot finish the interrupted save recorded in \"%1\": %2")
                     .arg(path, SystemReason(errno));
    return cut;
}

// A declaration of new files that no decided commit removed: its commit was never decided, so
// the files it names go, and their removals reach the disk before the declaration's. One cut
// short or damaged is kept aside: it was flushed before any file it names was made, so a cut
// one names none yet, and a damaged one leaves at most files that no row names.
bool UndoDeclaration(FolderSet& at, const QString& folder, const QString& path, QString* error,
                     QStringList* keptAside)
{
    QByteArray bytes;
    std::vector<JournalRecord> records;
    qint64 wholeSize = 0;
    const bool read = at.IsRegularFile(path) && at.ReadFile(path, &bytes);
    const JournalState state =
        read ? DecodeJournal(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                             &records, &wholeSize, nullptr)
             : JournalState::Invalid;
    // Never one of this layer's own files: only something else can have written such a name.
    if (state != JournalState::Whole || records.size() != 1 ||
        std::any_of(records.front().removals.cbegin(), records.front().removals.cend(),
                    IsCommitFileName))
        return KeepTornRecord(at, path, bytes, error, keptAside);
    const RecordEntries entries = AbsoluteEntries(QDir(folder), records.front());
    if (!InsideArchive(at, folder, entries, error))
        return false;
    bool removed = true;
    for (const QString& file : entries.removals)
        removed = removed && (at.Remove(file) || errno == ENOENT);
    QString failed;
    if (removed && SyncFolders(at, FoldersOf(entries.removals), &failed) &&
        (at.Remove(path) || errno == ENOENT))
        return true;
    if (error)
        *error = QStringLiteral("Cannot remove the files of an interrupted save named in \"%1\": "
                                "%2")
                     .arg(path, SystemReason(errno));
    return false;
}

bool RemoveUndecidedNewFiles(FolderSet& at, const QString& folder, QString* error,
                             QStringList* keptAside)
{
    for (const QString& name : at.Names(folder)) {
        if (FileCommit::IsDeclarationName(name) &&
            !UndoDeclaration(at, folder, QDir(folder).filePath(name), error, keptAside))
            return false;
    }
    return true;
}

void RemoveStrayTemporaries(FolderSet& at, const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : at.Names(folder)) {
        const QString path = dir.filePath(name);
        if (FileCommit::IsTemporaryName(name) && at.IsRegularFile(path))
            at.Remove(path);
    }
}

// Flushes a written file's data to the disk; 0 or the errno of the failure.
int FlushFile(FolderSet& at, const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    if (const int fault = InjectedFileFault(FileStep::Flush, path))
        return fault;
    const int fd = at.OpenFile(file, O_RDONLY);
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

// Flushes written files to the disk, all together. 0, or the errno of the first failure with
// *failedFile set. *wholeFolders receives the folders whose whole file system was flushed:
// their entries are on the disk too.
int FlushTogether(FolderSet& at, const QStringList& files, QString* failedFile,
                  QStringList* wholeFolders)
{
    const bool wholeFileSystem = files.size() >= kFileSystemFlushFrom;
    for (const QString& file : files) {
        const int cause = wholeFileSystem
                              ? InjectedFileFault(FileStep::Flush, QFile::encodeName(file))
                              : FlushFile(at, file);
        if (cause != 0) {
            *failedFile = file;
            return cause;
        }
    }
    if (!wholeFileSystem)
        return 0;
    for (const QString& folder : FoldersOf(files)) {
        if (!at.SyncFileSystem(folder)) {
            *failedFile = folder;
            return errno;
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
    DiscardNewFiles();
    Forget();
}

bool FileCommit::IsDeclarationName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^commit\\.new\\.[A-Za-z0-9]{6}$"));
    return pattern.match(fileName).hasMatch();
}

FileCommit::Declaration FileCommit::DeclareNewFiles(const QStringList& paths, QString* error)
{
    if (!newFiles_.isEmpty())
        return Declaration::Busy;
    if (paths.isEmpty())
        return Declaration::Declared;
    if (WriteRefusal::IsRefused()) {
        if (error)
            *error = WriteRefusal::Message();
        return Declaration::Failed;
    }
    const QDir folder(folder_);
    QStringList files;
    JournalRecord declaration;
    for (const QString& given : paths) {
        files << AbsolutePath(given);
        const QString name = RelativeTo(folder, folder_, files.back());
        if (!IsSafeRelativeName(name) || IsCommitFileName(name)) {
            if (error)
                *error = QStringLiteral("Cannot write \"%1\": it is not a file of the archive")
                             .arg(files.back());
            return Declaration::Failed;
        }
        declaration.removals << name;
    }
    QString path;
    if (const int cause =
            WriteDeclaration(JournalHeader() + EncodeJournalRecord(declaration), &path)) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, SystemReason(cause));
        return Declaration::Failed;
    }
    newFiles_ = files;
    declarationPath_ = path;
    AddRemoval(path);
    return Declaration::Declared;
}

// Each declaration has a name of its own: a start redoing the removals of the last decided
// commit must not take a later, undecided declaration for that commit's. Written and flushed
// with its folder: 0, or the errno of the failure (*path names the file either way).
int FileCommit::WriteDeclaration(const QByteArray& bytes, QString* path)
{
    FolderSet at(folder_);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        *path = QDir(folder_).filePath(TemporaryNameFor(QLatin1String(kNewFilesName)));
        fd = at.OpenFile(*path, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return errno;
    const QByteArray name = QFile::encodeName(*path);
    ReportFileCall(FileCall::Create, name);
    int cause = WriteAllAndFlush(fd, bytes, name, FlushKind::Whole);
    if (::close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0 && !at.Sync(folder_)) {
        cause = errno;
        RefuseAfterFailedFlush(folder_, cause);
    }
    if (cause != 0) {
        // Gone before anything else is decided: a start must not remove files made later
        // under the names it holds.
        at.Discard(*path);
        AddFolders(unflushedFolders_, {folder_});
    }
    return cause;
}

// The declared files go before their declaration, each removal on the disk first: a start
// after a power loss removes whatever the declaration still names. When that cannot be made
// sure, the declaration stays for the next start, and nothing more is written.
void FileCommit::DiscardNewFiles()
{
    if (newFiles_.isEmpty())
        return;
    FolderSet at(folder_);
    for (const QString& file : newFiles_)
        at.Discard(file);
    QString failed;
    if (SyncFolders(at, FoldersOf(newFiles_), &failed)) {
        at.Discard(declarationPath_);
        AddFolders(unflushedFolders_, {folder_});
    } else {
        RefuseAfterFailedFlush(failed, errno);
    }
    newFiles_.clear();
    declarationPath_.clear();
}

void FileCommit::Forget()
{
    replacements_.clear();
    replacementOf_.clear();
    removals_.clear();
    removalSet_.clear();
    newFiles_.clear();
    declarationPath_.clear();
}

// Once the program can no longer be sure of what memory or the disk holds, nothing is written.
bool FileCommit::RefusedByLatch(QString* error)
{
    if (!WriteRefusal::IsRefused())
        return false;
    Discard();
    if (error)
        *error = WriteRefusal::Message();
    return true;
}

FileCommit::Result FileCommit::Commit(QString* error)
{
    if (IsEmpty())
        return Result::Done;
    if (RefusedByLatch(error))
        return Result::Failed;
    at_ = FolderSet(folder_);
    if (IsSingleReplacement())
        return ReplaceSingleFile(error);
    const QString recordPath = RecordPath(folder_);
    const RecordEntries entries = Collect();
    if (!Prepare(entries, error) ||
        !WriteRecord(at_, recordPath, FormatRecord(QDir(folder_), entries), error)) {
        Discard();
        return Result::Failed;
    }
    // Decided: from here on the temporary files belong to the record.
    if (removalSet_.contains(JournalPath(folder_))) {
        journalSize_ = 0;
        journalAppendable_ = true;
    }
    Forget();
    if (ApplyDecided(recordPath, entries))
        return Result::Done;
    if (error)
        *error = QStringLiteral("The save recorded in \"%1\" is decided but not finished: %2")
                     .arg(recordPath, SystemReason(errno));
    return Result::Unfinished;
}

// One file replaced and nothing removed, in a folder without a journal: the rename puts the
// new file in place whole or not at all, so no record is needed (the journal's records would
// have to come before it).
bool FileCommit::IsSingleReplacement()
{
    return replacements_.size() == 1 && removals_.isEmpty() &&
           unfinishedJournalRecord_.targets.isEmpty() &&
           unfinishedJournalRecord_.removals.isEmpty() && JournalSize() == 0;
}

// The temporary file flushed, renamed over its target, and the folder flushed: two flushes.
FileCommit::Result FileCommit::ReplaceSingleFile(QString* error)
{
    const RecordEntries entries = Collect();
    const QString folder = QFileInfo(entries.targets.first()).absolutePath();
    if (!CheckAndFlushFiles(entries, nullptr, error) || !SyncEarlierChangesOutside(folder, error)) {
        Discard();
        return Result::Failed;
    }
    if (!at_.Rename(entries.temporaries.first(), entries.targets.first())) {
        if (error)
            *error =
                FileErrorText(QStringLiteral("Cannot replace"), entries.targets.first(), errno);
        Discard();
        return Result::Failed;
    }
    Forget();
    if (at_.Sync(folder)) {
        unflushedFolders_.removeAll(folder);
        return Result::Done;
    }
    const int cause = errno;
    AddFolders(unflushedFolders_, {folder});
    RefuseAfterFailedFlush(folder, cause);
    if (error)
        *error = QStringLiteral("\"%1\" is saved, but not yet on the disk: cannot flush the "
                                "folder \"%2\": %3")
                     .arg(entries.targets.first(), folder, SystemReason(errno));
    return Result::Unfinished;
}

// What earlier commits left unflushed in other folders than the one about to be flushed
// reaches the disk first: a record deleted there must not come back after this save.
bool FileCommit::SyncEarlierChangesOutside(const QString& folder, QString* error)
{
    const bool pendingHere = unflushedFolders_.contains(folder);
    QStringList others = unflushedFolders_;
    others.removeAll(folder);
    if (!FlushFolders(at_, others, unflushedFolders_, error))
        return false;
    unflushedFolders_.clear();
    if (pendingHere)
        unflushedFolders_ << folder;
    return true;
}

FileCommit::Result
FileCommit::CommitToJournal(const std::vector<JournalRecord::TableChanges>& tables, QString* error)
{
    if (IsEmpty() && tables.empty())
        return Result::Done;
    if (RefusedByLatch(error))
        return Result::Failed;
    at_ = FolderSet(folder_);
    const RecordEntries entries = Collect();
    JournalRecord record;
    record.tables = tables;
    const QDir folder(folder_);
    for (qsizetype i = 0; i < entries.targets.size(); ++i) {
        record.temporaries << RelativeTo(folder, folder_, entries.temporaries[i]);
        record.targets << RelativeTo(folder, folder_, entries.targets[i]);
    }
    for (const QString& removal : entries.removals)
        record.removals << RelativeTo(folder, folder_, removal);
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
    if (ApplyDecided({}, entries))
        return Result::Done;
    unfinishedJournalRecord_ = entries;
    if (error)
        *error = QStringLiteral("The save recorded in \"%1\" is decided but not finished: %2")
                     .arg(JournalPath(folder_), SystemReason(errno));
    return Result::Unfinished;
}

// The steps after a decision. One that fails is tried once more, to get past a passing fault,
// unless it is a flush: a flush that answers success after a failed one proves nothing.
bool FileCommit::ApplyDecided(const QString& recordPath, const Entries& entries)
{
    QString failedFlush;
    if (ApplyRecord(at_, recordPath, entries, &unflushedFolders_, &failedFlush) ||
        (failedFlush.isEmpty() &&
         ApplyRecord(at_, recordPath, entries, &unflushedFolders_, &failedFlush)))
        return true;
    if (!failedFlush.isEmpty()) {
        const int cause = errno;
        AddFolders(unflushedFolders_, {failedFlush});
        RefuseAfterFailedFlush(failedFlush, cause);
    }
    return false;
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
    return CheckAndFlushFiles(entries, &flushedWhole, error) &&
           SyncFoldersBeforeDecision(entries, flushedWhole, error);
}

// The checks before a decision, and the temporary files' flushes; *flushedWhole (when given)
// receives the folders whose whole file system was flushed.
bool FileCommit::CheckAndFlushFiles(const Entries& entries, QStringList* flushedWhole,
                                    QString* error)
{
    QStringList wholeFolders;
    QString failedFlush;
    const bool recordFinished = FinishRecord(at_, RecordPath(folder_), folder_, error, nullptr,
                                             &unflushedFolders_, nullptr, &failedFlush);
    if (!failedFlush.isEmpty())
        RefuseAfterFailedFlush(failedFlush, errno);
    const bool ready = recordFinished && FinishJournalRecord(error) &&
                       InsideArchive(at_, folder_, entries, error) && TargetsReplaceable(error) &&
                       FlushUnflushed(&wholeFolders, error);
    if (flushedWhole)
        *flushedWhole = wholeFolders;
    return ready;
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
    AddFolders(folders, FoldersOf(newFiles_));
    for (const QString& folder : flushedWhole)
        folders.removeAll(folder);
    if (!FlushFolders(at_, folders, unflushedFolders_, error))
        return false;
    unflushedFolders_.clear();
    return true;
}

bool FileCommit::FinishJournalRecord(QString* error)
{
    const RecordEntries& entries = unfinishedJournalRecord_;
    if (entries.targets.isEmpty() && entries.removals.isEmpty())
        return true;
    if (!ApplyDecided({}, entries)) {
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
    const bool existed = at_.Exists(path);
    const int fd = at_.OpenFile(path, O_WRONLY | O_CREAT);
    if (fd >= 0 && !existed)
        ReportFileCall(FileCall::Create, encoded);
    const off_t size = fd < 0 ? 0 : ::lseek(fd, 0, SEEK_END);
    const QByteArray bytes = size == 0 ? JournalHeader() + record : record;
    bool whole = false;
    int cause = fd < 0 || size < 0
                    ? errno
                    : WriteAllAndFlush(fd, bytes, encoded, FlushKind::DataOnly, &whole);
    // A new journal's name reaches the disk before its first record counts as decided; so
    // does the name of an empty one a crash left.
    if (cause == 0 && size == 0 && !at_.Sync(folder_))
        cause = errno;
    if (cause != 0 && fd >= 0 && size >= 0)
        CutOffFailedAppend(fd, size, whole, cause);
    // A record written and flushed is decided: a close that fails after it changes nothing on
    // the disk, and must not report as failed a save that a restart would carry out.
    if (fd >= 0)
        ::close(fd);
    if (cause == 0) {
        journalSize_ = qint64(size) + bytes.size();
        return true;
    }
    // A journal this append made goes again: left empty, the next append would take a flush of
    // a folder whose failed flush it follows as proof that the journal's name is on the disk.
    if (!existed)
        at_.Remove(path);
    journalSize_ = -1;
    if (error)
        *error = QStringLiteral("Cannot write \"%1\": %2").arg(path, SystemReason(cause));
    return false;
}

// A failed append is cut off again, so that the journal never holds half a record before a
// whole one. A record written whole may reach the disk whatever the flush answered: then the
// cut is flushed before the failure is reported, so that the failed save cannot come back
// after a power loss; when that cannot be made sure, nothing more is written.
void FileCommit::CutOffFailedAppend(int fd, off_t size, bool recordWhole, int cause)
{
    const QByteArray path = QFile::encodeName(JournalPath(folder_));
    if (::ftruncate(fd, size) != 0) {
        journalAppendable_ = false;
    } else {
        ReportFileCall(FileCall::Truncate, path);
        if (InjectedFileFault(FileStep::Flush, path) == 0 && ::fsync(fd) == 0) {
            ReportFileCall(FileCall::FlushData, path);
            return;
        }
    }
    if (recordWhole)
        WriteRefusal::Refuse(QStringLiteral("a failed save in \"%1\" cannot be cut off the "
                                            "journal for sure (%2)")
                                 .arg(JournalPath(folder_), SystemReason(cause)));
}

// A target that is a folder or another non-file cannot be renamed over: found out before
// anything is decided.
bool FileCommit::TargetsReplaceable(QString* error)
{
    for (const Replacement& replacement : replacements_) {
        struct stat info;
        if (at_.Stat(replacement.target, &info) && !S_ISREG(info.st_mode)) {
            if (error)
                *error = QStringLiteral("Cannot replace \"%1\": %2")
                             .arg(replacement.target, SystemReason(EISDIR));
            return false;
        }
    }
    return true;
}

// The files handed over unflushed reach the disk before the record that names them.
bool FileCommit::FlushUnflushed(QStringList* flushedWhole, QString* error)
{
    QStringList unflushed;
    for (const Replacement& replacement : replacements_) {
        if (replacement.flushed == Flushed::No)
            unflushed << replacement.temporary;
    }
    QString failedFile;
    const int cause = FlushTogether(at_, unflushed, &failedFile, flushedWhole);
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

bool FileCommit::Recover(const QString& givenFolder, const QStringList& subfolders, QString* error,
                         std::vector<JournalRecord>* journal, QStringList* keptAside)
{
    const QString folder = AbsolutePath(givenFolder);
    QStringList folders{folder};
    for (const QString& subfolder : subfolders)
        folders << AbsolutePath(QDir(folder).filePath(subfolder));
    // Each folder is opened once, not through a link, and worked in through that from here on.
    FolderSet at(folder);
    if (!at.OpenAll(folders, error))
        return false;
    std::vector<JournalRecord> records;
    // A decided record comes after every journal record: the commits before it were finished.
    bool recordFinished = false;
    if (!FinishRecord(at, RecordPath(folder), folder, error, &recordFinished, nullptr, keptAside) ||
        !RecoverJournal(at, folder, recordFinished, records, error, keptAside) ||
        !RemoveUndecidedNewFiles(at, folder, error, keptAside))
        return false;
    if (journal)
        *journal = std::move(records);
    for (const QString& each : folders)
        RemoveStrayTemporaries(at, each);
    // What this start and the last program did without a flush (removals, a record's deletion)
    // reaches the disk before anything new is decided: a start that cannot flush it stops.
    for (const QString& each : folders) {
        if (at.Folder(each) != nullptr && !at.Sync(each)) {
            if (error)
                *error = QStringLiteral("Cannot flush the folder \"%1\": %2")
                             .arg(each, SystemReason(errno));
            return false;
        }
    }
    return true;
}

QString FileCommit::SetAsideNotice(const QStringList& keptAside)
{
    QString text;
    for (const QString& file : keptAside)
        text += QStringLiteral("A save cut short by a crash was set aside in \"%1\".\n").arg(file);
    return text.trimmed();
}

bool FileCommit::ReadJournal(const QString& folder, std::vector<JournalRecord>* records,
                             QString* error)
{
    qint64 wholeSize = 0;
    FolderSet at(AbsolutePath(folder));
    return ReadJournalFile(at, AbsolutePath(folder), records, &wholeSize, error) !=
           JournalRead::Failed;
}

} // namespace vardomel
