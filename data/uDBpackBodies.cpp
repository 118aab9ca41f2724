// Body files and the buffer file: copies between the buffer file and the body files, the
// body rows in TEXTDOCS, TXTHUMBS and TEMPLBODIES, and the storage used by a folder tree.

#include "data/uDBpack.h"

#include "data/uBodyFiles.h"
#include "data/uDmFiles.h"
#include "platform/core/atomicfile.h"
#include "platform/core/folderhandle.h"
#include "platform/core/ownfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using vardomel::ClientDataSet;
using vardomel::FileErrorText;
using vardomel::Table;

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Reset(int fd)
    {
        Close();
        fd_ = fd;
    }
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    bool Close()
    {
        if (fd_ < 0)
            return true;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// A source file opened read-only, with its size; not open when it is missing, unreadable or
// not a plain file (opening does not wait on a pipe). notPlain tells a file that is there
// but is a special file, or a symbolic link where links are not followed; error is the
// system's reason when the file could not be opened.
struct SourceFile
{
    FileDescriptor fd;
    qint64 size = 0;
    bool notPlain = false;
    int error = 0;
    struct stat info = {}; // of the file opened
};

enum class Links
{
    Follow,
    Refuse
};

void OpenSource(const QString& path, SourceFile& source, Links links = Links::Follow)
{
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | noFollow));
    if (!fd.IsOpen()) {
        source.error = errno;
        source.notPlain = errno == ELOOP;
        return;
    }
    struct stat info;
    if (::fstat(fd.Get(), &info) != 0) {
        source.error = errno;
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        source.notPlain = true;
        source.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return;
    }
    source.size = info.st_size;
    source.info = info;
    source.fd.Reset(fd.Release());
}

// The text that names a body file that is not the archive's own plain file.
QString NotPlainFileText(const QString& path)
{
    return QStringLiteral("The body file \"%1\" is a symbolic link or a special file; it is "
                          "not read")
        .arg(path);
}

// The new content of a file, written beside it in its folder (opened once, by the caller) and
// renamed over it by Replace, all through the folder's descriptor. Dropped before Replace or
// Take, it is removed and the target stays as it was.
class TemporaryTarget
{
public:
    static constexpr qint64 kWritebackFrom = 1 << 20;

    TemporaryTarget(vardomel::FolderHandle folder, const QString& target)
        : folderError_(folder.IsOpen() ? 0 : errno), folder_(std::move(folder)),
          name_(QFileInfo(target).fileName()), file_(folder_, name_)
    {
    }
    TemporaryTarget(const TemporaryTarget&) = delete;
    TemporaryTarget& operator=(const TemporaryTarget&) = delete;

    // Whether a folder or a special file holds the target's name. A link there is replaced
    // as a link by the rename, never written through.
    bool TargetIsNotAFile() const
    {
        struct stat info;
        return folder_.Stat(name_, &info) && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
    }
    bool Open()
    {
        if (!folder_.IsOpen()) {
            errno = folderError_;
            return false;
        }
        return file_.Create();
    }
    // Why Open failed, naming the target, or its folder when a link or a file holds its place.
    QString OpenProblem(const QString& target) const
    {
        if (folder_.IsOpen() || folderError_ == ENOENT)
            return FileErrorText(QStringLiteral("Cannot write"), target,
                                 folder_.IsOpen() ? errno : folderError_);
        return vardomel::FolderHandle::ProblemText(folder_.Path(), folderError_);
    }
    int Fd() const { return file_.Descriptor(); }
    bool FolderIsOpen() const { return folder_.IsOpen(); }
    // 0, or the errno the fault seam makes the writing of the copy fail with.
    int WriteFault() const
    {
        return vardomel::InjectedFileFault(vardomel::FileStep::Write,
                                           QFile::encodeName(file_.Path()));
    }
    // The flushed temporary file, now the caller's to put in place or remove.
    QString Take() { return file_.Take(); }

    // Closes the file for the commit that takes it over and flushes it together with the
    // operation's other files. A large file starts on its way to the disk at once; small
    // ones go faster in the commit's one batch.
    bool CloseForCommit(qint64 size)
    {
        if (size >= kWritebackFrom)
            vardomel::StartWriteback(file_.Descriptor());
        return file_.Finish(vardomel::TemporaryFileIn::Flush::WithoutFlush);
    }
    // Flushes the new content to disk (a scratch file only closes); false when that fails.
    bool Flush(bool toDisk)
    {
        return file_.Finish(toDisk ? vardomel::TemporaryFileIn::Flush::ToDisk
                                   : vardomel::TemporaryFileIn::Flush::WithoutFlush);
    }
    // Fills from with what the file `name` beside the target is, not following a link, as
    // OpenSource does with Links::Refuse; true when it is a plain file.
    bool StatBeside(const QString& name, SourceFile& from) const
    {
        struct stat info;
        if (!folder_.IsOpen() || !folder_.Stat(name, &info)) {
            from.error = folder_.IsOpen() ? errno : folderError_;
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            from.notPlain = true;
            from.error = S_ISDIR(info.st_mode) ? EISDIR : S_ISLNK(info.st_mode) ? ELOOP : EINVAL;
            return false;
        }
        from.size = info.st_size;
        from.info = info;
        return true;
    }
    // Makes the temporary a second name of the file sourceName beside the target (see
    // TemporaryFileIn::LinkTo); false (errno set) when it cannot.
    bool LinkToFileBeside(const QString& sourceName, const struct stat& source)
    {
        if (!folder_.IsOpen()) {
            errno = folderError_;
            return false;
        }
        return file_.LinkTo(folder_, sourceName, source);
    }
    // Renames the file over the target; false when the target cannot be replaced.
    bool Replace() { return file_.PutInPlace(); }
    // Forces the rename to the disk; false when the folder's flush fails.
    bool SyncFolder() const { return folder_.Sync(); }

private:
    int folderError_;
    vardomel::FolderHandle folder_;
    QString name_;
    vardomel::TemporaryFileIn file_;
};

// Why a copy stopped: the system's reason, and whether writing (not reading) failed.
struct CopyFault
{
    int error = 0;
    bool writing = false;
};

// Copies up to length bytes through user memory, for file systems without copy_file_range.
ssize_t CopyThroughMemory(int from, int to, qint64 length, CopyFault& fault)
{
    static constexpr qint64 kBlock = 1 << 20;
    std::vector<char> block(static_cast<size_t>(std::min(length, kBlock)));
    ssize_t got;
    do {
        got = ::read(from, block.data(), block.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        fault = {errno, false};
        return -1;
    }
    for (ssize_t written = 0; written < got;) {
        const ssize_t n = ::write(to, block.data() + written, size_t(got - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            fault = {n < 0 ? errno : ENOSPC, true};
            return -1;
        }
        written += n;
    }
    return got;
}

// The next chunk of a copy: bytes copied, 0 at the source's end, -1 on failure. A kernel copy
// that fails goes on through memory, which also tells whether reading or writing failed.
ssize_t CopyChunk(int from, int to, qint64 length, bool& kernelCopy, CopyFault& fault)
{
    while (kernelCopy) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size_t(length), 0);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            kernelCopy = false;
    }
    return CopyThroughMemory(from, to, length, fault);
}

// Copies the whole source into fd. Returns the byte count or a negative result code.
qint64 CopyAll(int from, int to, qint64 expected, TDbpack::CopyProgress* progress, CopyFault& fault)
{
    bool kernelCopy = true;
    qint64 copied = 0;
    for (;;) {
        const ssize_t n = CopyChunk(from, to, TDbpack::kCopyChunk, kernelCopy, fault);
        if (n < 0)
            return TDbpack::kCopyFailed;
        if (n == 0)
            return copied;
        copied += n;
        if (copied > TDbpack::kLargestBody)
            return TDbpack::kBodyTooLarge;
        if (progress && !progress->Continue(copied, std::max(expected, copied)))
            return TDbpack::kCopyCancelled;
    }
}

// Checks the source of a copy (present: opened, or found where it is linked from) and the
// target before anything is written: 0, or a negative result code with *error naming the file
// and the reason.
qint64 CheckCopyEnds(const QString& source, Links links, bool present, const QString& target,
                     const TemporaryTarget& to, const SourceFile& from, QString* error)
{
    if (from.notPlain && links == Links::Refuse) {
        *error = NotPlainFileText(source);
        return TDbpack::kBodyNotPlainFile;
    }
    if (!present) {
        *error = FileErrorText(QStringLiteral("Cannot read"), source, from.error);
        return TDbpack::kMissingRecord;
    }
    if (from.size > TDbpack::kLargestBody) {
        *error = FileErrorText(QStringLiteral("Cannot read"), source, EFBIG);
        return TDbpack::kBodyTooLarge;
    }
    if (to.TargetIsNotAFile()) {
        *error = FileErrorText(QStringLiteral("Cannot replace"), target, EISDIR);
        return TDbpack::kTargetNotWritable;
    }
    return 0;
}

// Opens the source of a copy and checks both ends before anything is written: 0, or a
// negative result code with *error naming the file and the reason.
qint64 OpenCopySource(const QString& source, Links links, const QString& target,
                      const TemporaryTarget& to, SourceFile& from, QString* error)
{
    OpenSource(source, from, links);
    return CheckCopyEnds(source, links, from.fd.IsOpen(), target, to, from, error);
}

// Copies source into a new temporary file beside target (to, not yet opened). Returns the
// byte count, or a negative result code with *error naming the file and the reason (left
// empty when the progress observer stopped the copy).
qint64 CopyToTemporary(const QString& source, Links links, const QString& target,
                       TemporaryTarget& to, TDbpack::CopyProgress* progress, QString* error)
{
    SourceFile from;
    if (const qint64 refused = OpenCopySource(source, links, target, to, from, error); refused < 0)
        return refused;
    if (!to.Open()) {
        *error = to.OpenProblem(target);
        return TDbpack::kTargetNotWritable;
    }
    CopyFault fault;
    fault.error = to.WriteFault();
    fault.writing = true;
    const qint64 copied = fault.error != 0
                              ? qint64(TDbpack::kCopyFailed)
                              : CopyAll(from.fd.Get(), to.Fd(), from.size, progress, fault);
    if (copied == TDbpack::kCopyFailed)
        *error = fault.writing ? FileErrorText(QStringLiteral("Cannot write"), target, fault.error)
                               : FileErrorText(QStringLiteral("Cannot read"), source, fault.error);
    else if (copied == TDbpack::kBodyTooLarge)
        *error = FileErrorText(QStringLiteral("Cannot read"), source, EFBIG);
    return copied;
}

// What LinkToTemporary answers when no link can be made there: the bytes are copied instead.
constexpr qint64 kCopyTheBytes = std::numeric_limits<qint64>::min();

// Where the file system makes no second name for a file (a file system without hard links, a
// file with as many names as it may have) or the source changed under the link.
bool CopyInsteadOfLink(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV ||
           error == ENOSYS || error == EAGAIN;
}

// The copy of a body as a second name of the source's file, in the same folder: the byte
// count, kCopyTheBytes when no link can be made, or a negative result code with *error set as
// CopyToTemporary sets it. The content is then shared: every change of a body replaces its
// file, and a removal takes one name only, so the other keeps what it had.
qint64 LinkToTemporary(const QString& source, const QString& target, TemporaryTarget& to,
                       QString* error)
{
    // Only looked at, never opened: the link is checked against what was seen here.
    const QString sourceName = vardomel::SplitPath(source).name;
    SourceFile from;
    const bool present = to.StatBeside(sourceName, from);
    if (const qint64 refused =
            CheckCopyEnds(source, Links::Refuse, present, target, to, from, error);
        refused < 0)
        return refused;
    if (to.LinkToFileBeside(sourceName, from.info))
        return from.size;
    const int cause = errno;
    if (CopyInsteadOfLink(cause))
        return kCopyTheBytes;
    if (!to.FolderIsOpen()) {
        *error = to.OpenProblem(target);
        return TDbpack::kTargetNotWritable;
    }
    *error = FileErrorText(QStringLiteral("Cannot write"), target, cause);
    return TDbpack::kCopyFailed;
}

// What LinkInPlace answers when the copy is to be made as a temporary file after all.
constexpr qint64 kUseATemporary = kCopyTheBytes + 1;

// The copy of a body made at the target's own name, declared to the commit beforehand: the
// byte count, kUseATemporary when no second name can be made there (the name is taken, or
// the file system makes none), or a negative result code with *error set as LinkToTemporary
// sets it. The file is looked at once it has its new name, so what is checked is what was
// linked; one that is not the archive's plain file loses the name again.
qint64 LinkInPlace(const QString& source, const QString& target,
                   const vardomel::FolderHandle& folder, QString* error)
{
    if (!folder.IsOpen())
        return kUseATemporary; // which names the reason
    const QString targetName = vardomel::SplitPath(target).name;
    if (!folder.Link(vardomel::SplitPath(source).name, targetName)) {
        const int cause = errno;
        if (cause == EEXIST || CopyInsteadOfLink(cause))
            return kUseATemporary;
        if (cause == ENOENT) {
            *error = FileErrorText(QStringLiteral("Cannot read"), source, cause);
            return TDbpack::kMissingRecord;
        }
        *error = FileErrorText(QStringLiteral("Cannot write"), target, cause);
        return TDbpack::kCopyFailed;
    }
    struct stat info;
    qint64 refused = 0;
    if (!folder.Stat(targetName, &info)) {
        *error = FileErrorText(QStringLiteral("Cannot read"), source, errno);
        refused = TDbpack::kCopyFailed;
    } else if (!S_ISREG(info.st_mode)) {
        *error = NotPlainFileText(source);
        refused = TDbpack::kBodyNotPlainFile;
    } else if (info.st_size > TDbpack::kLargestBody) {
        *error = FileErrorText(QStringLiteral("Cannot read"), source, EFBIG);
        refused = TDbpack::kBodyTooLarge;
    }
    if (refused == 0)
        return info.st_size;
    folder.Discard(targetName);
    return refused;
}

// Reads the whole source into memory. Returns the byte count or a negative result code.
qint64 ReadAll(int from, qint64 expected, QByteArray& content, TDbpack::CopyProgress* progress)
{
    content.reserve(expected + TDbpack::kCopyChunk); // the last read looks one chunk further
    qint64 copied = 0;
    for (;;) {
        const qsizetype before = content.size();
        content.resize(before + TDbpack::kCopyChunk);
        ssize_t n;
        do {
            n = ::read(from, content.data() + before, size_t(TDbpack::kCopyChunk));
        } while (n < 0 && errno == EINTR);
        content.resize(before + std::max<ssize_t>(n, 0));
        if (n < 0)
            return TDbpack::kCopyFailed;
        if (n == 0)
            return copied;
        copied += n;
        if (copied > TDbpack::kLargestBody)
            return TDbpack::kBodyTooLarge;
        if (progress && !progress->Continue(copied, std::max(expected, copied)))
            return TDbpack::kCopyCancelled;
    }
}

// Where a body's row lives: the data set it is written through, its columns and the table
// code that saves it. A template body's row also names its template document.
struct BodyRowKind
{
    const char* dataSet;
    const char* keyColumn;
    const char* sizeColumn;
    const char* extensionColumn;
    int tableCode;
    const char* ownerColumn = nullptr;
};

constexpr BodyRowKind kDocumentBodyRow{"TEXTDOCSW", "TEXTDOCSID", "TEXTDOCSIZE", "TEXTEXTENT",
                                       TDbpack::DOCUMENTS_CODE};
constexpr BodyRowKind kThumbnailRow{"TXTHUMBS", "THMBID", "THMBSIZE", "THMBEXTENT",
                                    TDbpack::DOCUMENTS_CODE};
constexpr BodyRowKind kTemplateBodyRow{"TEMPLBODIES",           "TMBDID", "TMBDSIZE", "TMBDEXTENT",
                                       TDbpack::TEMPLDOCS_CODE, "TMDCID"};

// Updates the body row of id, or appends one, with the size and extension.
void WriteBodyRow(TdmFiles& files, const BodyRowKind& kind, int id, int size,
                  const QString& extension)
{
    ClientDataSet& rows = files.DataSet(QLatin1String(kind.dataSet));
    if (!rows.Active())
        rows.Open();
    if (rows.Locate(QLatin1String(kind.keyColumn), id)) {
        rows.Edit();
    } else {
        rows.Append();
        rows.SetInteger(QLatin1String(kind.keyColumn), id);
    }
    rows.SetInteger(QLatin1String(kind.sizeColumn), size);
    rows.SetText(QLatin1String(kind.extensionColumn), extension);
    if (kind.ownerColumn && rows.GetTable()->FieldIndex(QString::fromLatin1(kind.ownerColumn)) >= 0)
        rows.SetInteger(QLatin1String(kind.ownerColumn), id);
    rows.Post();
}

// The size of a body file, 0 when it is missing; -1 when it is a link or a special file.
qint64 BodyFileSize(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return S_ISREG(info.st_mode) ? qint64(info.st_size) : -1;
}

} // namespace

QString TDbpack::BufferFilePath() const
{
    return BodyFiles::BufferFile(BlobFolder);
}

namespace {

// Whether the file can be read as a body: a plain file that opens, or a missing one (no body).
TDbpack::FileProblem SourceBodyProblem(const QString& path)
{
    SourceFile source;
    OpenSource(path, source, Links::Refuse);
    if (source.notPlain)
        return {TDbpack::kBodyNotPlainFile, NotPlainFileText(path)};
    if (!source.fd.IsOpen() && source.error != ENOENT)
        return {TDbpack::kMissingRecord,
                FileErrorText(QStringLiteral("Cannot read"), path, source.error)};
    return {};
}

} // namespace

TDbpack::FileProblem TDbpack::BodiesToCopyProblem(std::initializer_list<QString> paths)
{
    std::vector<QString> present;
    for (const QString& path : paths) {
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            // A missing file is no body; any other failure is for the opening to tell.
            if (errno != ENOENT)
                present.push_back(path);
        } else if (!S_ISREG(info.st_mode)) {
            return {kBodyNotPlainFile, NotPlainFileText(path)};
        } else {
            present.push_back(path);
        }
    }
    for (const QString& path : present) {
        if (FileProblem problem = SourceBodyProblem(path); problem.code < 0)
            return problem;
    }
    return {};
}

int TDbpack::CheckBodiesToCopy(std::initializer_list<QString> paths)
{
    const FileProblem problem = BodiesToCopyProblem(paths);
    return problem.code < 0 ? NoteFileFailure(problem.code, problem.text) : 0;
}

void TDbpack::RemoveBufferFile() const
{
    vardomel::RemoveOwnFile(BufferFilePath());
}

bool TDbpack::RefusedBodyFile(const QString& path)
{
    if (BodyFileSize(path) >= 0)
        return false;
    NoteFileFailure(kBodyNotPlainFile, NotPlainFileText(path));
    return true;
}

int TDbpack::NoteFileFailure(int resultCode, const QString& text)
{
    const int explained = text.isEmpty() ? 0 : resultCode;
    if (std::this_thread::get_id() != windowThread_) {
        const std::lock_guard lock(workerFileErrorMutex_);
        workerFileError_ = FileFailure{explained, text};
        return resultCode;
    }
    lastFileError_ = text;
    lastFileErrorCode_ = explained;
    return resultCode;
}

QString TDbpack::LastFileError() const
{
    if (std::this_thread::get_id() == windowThread_)
        return lastFileError_;
    const std::lock_guard lock(workerFileErrorMutex_);
    return workerFileError_ ? workerFileError_->text : QString();
}

void TDbpack::TakeFileErrorOfWorker()
{
    std::optional<FileFailure> handedBack;
    {
        const std::lock_guard lock(workerFileErrorMutex_);
        handedBack.swap(workerFileError_);
    }
    if (handedBack)
        NoteFileFailure(handedBack->code, handedBack->text);
}

void TDbpack::ClearFileError()
{
    NoteFileFailure(0, {});
}

namespace {

// The folder a file's path names, absolute and clean; cheap for an absolute path, which every
// body's is.
QString CleanFolderOf(const QString& path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(vardomel::SplitPath(path).folder)
                                      : QDir::cleanPath(QFileInfo(path).absolutePath());
}

// A file of the body folder other than the buffer file, which is scratch, written again in
// place: what a second name may be made of, or made as.
bool IsBodyOtherThanBuffer(const QString& path, const QString& bodyFolder, const QString& buffer)
{
    return CleanFolderOf(path) == bodyFolder && QDir::cleanPath(path) != buffer;
}

} // namespace

bool TDbpack::InBodyFolder(const QString& path) const
{
    return CleanFolderOf(path) == BodyFolderPathsNow().folder;
}

bool TDbpack::InOwnFolder(const QString& path) const
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    return InBodyFolder(path) ||
           std::any_of(OwnFolders.begin(), OwnFolders.end(), [&](const QString& own) {
               return QDir::cleanPath(QFileInfo(own).absoluteFilePath()) == folder;
           });
}

vardomel::FolderHandle TDbpack::TargetFolderOf(const QString& path) const
{
    const QString folder = QFileInfo(path).absolutePath();
    return InOwnFolder(path) ? vardomel::FolderHandle(folder)
                             : vardomel::FolderHandle::Following(folder);
}

TDbpack::StagedCopy::StagedCopy(QString source, QString target, int newId, Row row,
                                QString extension)
    : source(std::move(source)), target(std::move(target)), newId(newId), row(row),
      extension(std::move(extension))
{
}

TDbpack::StagedCopy::~StagedCopy()
{
    if (temporary.isEmpty())
        return;
    const vardomel::SplitPath path(temporary);
    vardomel::FolderHandle(path.folder).Discard(path.name);
}

TDbpack::StagedCopy::StagedCopy(StagedCopy&& other) noexcept
    : source(std::move(other.source)), target(std::move(other.target)), newId(other.newId),
      row(other.row), extension(std::move(other.extension)), staged(other.staged),
      result(other.result), error(std::move(other.error)),
      temporary(std::exchange(other.temporary, {})), flushed(other.flushed), inPlace(other.inPlace)
{
}

TDbpack::BodyFolderPaths TDbpack::BodyFolderPathsNow() const
{
    const QString buffer = QDir::cleanPath(BufferFilePath());
    return {buffer, CleanFolderOf(buffer)};
}

bool TDbpack::StageCopyInPlace(StagedCopy& copy, const vardomel::FolderHandle& bodyFolder) const
{
    copy.staged = true;
    try {
        const qint64 linked = LinkInPlace(copy.source, copy.target, bodyFolder, &copy.error);
        if (linked == kUseATemporary) {
            copy.inPlace = false;
            return false;
        }
        copy.result = linked;
        if (linked >= 0)
            copy.temporary = copy.target;
    } catch (...) {
        copy.result = kCopyFailed;
    }
    return true;
}

void TDbpack::StageCopyOnCommit(StagedCopy& copy, const BodyFolderPaths& paths,
                                CopyProgress* progress) const
{
    copy.staged = true;
    try {
        const bool sourceInBodies = CleanFolderOf(copy.source) == paths.folder;
        TemporaryTarget to(vardomel::FolderHandle(paths.folder), copy.target);
        // A body copied to a body is a second name of the same file, which is on the disk
        // already: the commit has only its name to flush. Never from the buffer file: it is
        // scratch, written again in place.
        if (sourceInBodies && IsBodyOtherThanBuffer(copy.source, paths.folder, paths.buffer)) {
            const qint64 linked = LinkToTemporary(copy.source, copy.target, to, &copy.error);
            if (linked != kCopyTheBytes) {
                copy.result = linked;
                if (linked >= 0) {
                    copy.temporary = to.Take();
                    copy.flushed = vardomel::FileCommit::Flushed::Yes;
                }
                return;
            }
        }
        copy.result = CopyToTemporary(copy.source, sourceInBodies ? Links::Refuse : Links::Follow,
                                      copy.target, to, progress, &copy.error);
        if (copy.result < 0)
            return;
        // Flushed by the commit together with the operation's other bodies.
        if (!to.CloseForCommit(copy.result)) {
            copy.error = FileErrorText(QStringLiteral("Cannot write"), copy.target, errno);
            copy.result = kCopyFailed;
            return;
        }
        copy.temporary = to.Take();
        copy.flushed = vardomel::FileCommit::Flushed::No;
    } catch (...) {
        copy.result = kCopyFailed;
    }
}

int TDbpack::DeclareCopiesInPlace(std::vector<StagedCopy>& copies, QString& error)
{
    const BodyFolderPaths paths = BodyFolderPathsNow();
    QStringList targets;
    std::vector<StagedCopy*> linkable;
    for (StagedCopy& copy : copies) {
        if (IsBodyOtherThanBuffer(copy.source, paths.folder, paths.buffer) &&
            IsBodyOtherThanBuffer(copy.target, paths.folder, paths.buffer)) {
            targets << copy.target;
            linkable.push_back(&copy);
        }
    }
    if (targets.isEmpty())
        return 0;
    switch (pendingFiles_.DeclareNewFiles(targets, &error)) {
    case vardomel::FileCommit::Declaration::Declared:
        for (StagedCopy* copy : linkable)
            copy->inPlace = true;
        return 0;
    case vardomel::FileCommit::Declaration::Busy:
        return 0;
    case vardomel::FileCommit::Declaration::Failed:
        break;
    }
    return kCopyFailed;
}

int TDbpack::ClaimStagedCopy(StagedCopy& copy)
{
    if (copy.result < 0)
        return copy.error.isEmpty() && copy.result == kCopyFailed
                   ? kCopyFailed
                   : NoteFileFailure(int(copy.result), copy.error);
    const QString temporary = std::exchange(copy.temporary, {});
    // A copy made in place was declared to the commit: it is the commit's already.
    if (!copy.inPlace && ReplaceFileOnCommit(temporary, copy.target, copy.flushed) < 0)
        return kSaveFailed;
    return int(copy.result);
}

int TDbpack::CopyBlobFile(const QString& source, const QString& target, CopyProgress* progress)
{
    try {
        ClearFileError();
        const BodyFolderPaths paths = BodyFolderPathsNow();
        const bool isBuffer = QDir::cleanPath(target) == paths.buffer;
        const bool targetInBodies = CleanFolderOf(target) == paths.folder;
        // A body copied inside an operation is put in place with the operation's tables.
        if (!isBuffer && scopeDepth_ > 0 && targetInBodies) {
            StagedCopy copy(source, target);
            StageCopyOnCommit(copy, paths, progress);
            return ClaimStagedCopy(copy);
        }
        const bool sourceInBodies = CleanFolderOf(source) == paths.folder;
        TemporaryTarget to(
            targetInBodies ? vardomel::FolderHandle(paths.folder) : TargetFolderOf(target), target);
        QString error;
        const qint64 copied = CopyToTemporary(
            source, sourceInBodies ? Links::Refuse : Links::Follow, target, to, progress, &error);
        if (copied < 0)
            return NoteFileFailure(int(copied), error);
        // The buffer file is scratch between two copies: it need not survive a crash, so it
        // is not forced to the disk. Bodies and downloaded files are.
        if (!to.Flush(!isBuffer))
            return NoteFileFailure(kCopyFailed,
                                   FileErrorText(QStringLiteral("Cannot flush"), target, errno));
        if (!to.Replace())
            return NoteFileFailure(kTargetNotWritable,
                                   FileErrorText(QStringLiteral("Cannot replace"), target, errno));
        if (!isBuffer && !to.SyncFolder())
            return NoteFileFailure(
                kCopyFailed,
                FileErrorText(QStringLiteral("Cannot flush the folder of"), target, errno));
        return int(copied);
    } catch (...) {
        return kCopyFailed;
    }
}

int TDbpack::BufferToStream(int /*who*/, QByteArray& target, CopyProgress* progress)
{
    try {
        ClearFileError();
        SourceFile buffer;
        OpenSource(BufferFilePath(), buffer);
        if (!buffer.fd.IsOpen())
            return kBufferMissing;
        if (buffer.size > kLargestBody)
            return kBodyTooLarge;
        QByteArray content;
        const qint64 copied = ReadAll(buffer.fd.Get(), buffer.size, content, progress);
        if (copied < 0)
            return int(copied);
        target = std::move(content);
        return int(copied);
    } catch (...) {
        return kCopyFailed;
    }
}

int TDbpack::DocumentBodyToBuffer(int /*who*/, int documentId, CopyProgress* progress)
{
    return CopyBlobFile(BodyFiles::DocumentBodyFile(BlobFolder, documentId), BufferFilePath(),
                        progress);
}

int TDbpack::ThumbnailToBuffer(int /*who*/, int documentId, CopyProgress* progress)
{
    return CopyBlobFile(BodyFiles::ThumbnailFile(BlobFolder, documentId), BufferFilePath(),
                        progress);
}

int TDbpack::PlainBlobToBuffer(int /*who*/, int id, CopyProgress* progress)
{
    return CopyBlobFile(BodyFiles::PlainBlobFile(BlobFolder, id), BufferFilePath(), progress);
}

namespace {

int FileToBody(TDbpack& pack, const QString& source, const QString& bodyFile,
               const BodyRowKind& kind, int id, const QString& extension)
{
    TDbpack::OperationScope scope(pack);
    try {
        const int copied = pack.CopyBlobFile(source, bodyFile);
        if (copied < 0)
            return scope.Finish(copied);
        WriteBodyRow(pack.Files(), kind, id, copied, extension);
        const int saved = pack.SaveTable(kind.tableCode);
        return scope.Finish(saved < 0 ? saved : copied);
    } catch (...) {
        return scope.Finish(TDbpack::kOtherDbError);
    }
}

} // namespace

int TDbpack::BufferToDocumentBody(int who, int documentId, const QString& extension)
{
    return FileToDocumentBody(who, documentId, BufferFilePath(), extension);
}

int TDbpack::BufferToThumbnail(int who, int documentId, const QString& extension)
{
    return FileToThumbnail(who, documentId, BufferFilePath(), extension);
}

int TDbpack::BufferToTemplateBody(int /*who*/, int templateDocumentId, const QString& extension)
{
    return FileToBody(*this, BufferFilePath(),
                      BodyFiles::TemplateBodyFile(BlobFolder, templateDocumentId), kTemplateBodyRow,
                      templateDocumentId, extension);
}

int TDbpack::FileToDocumentBody(int /*who*/, int documentId, const QString& source,
                                const QString& extension)
{
    return FileToBody(*this, source, BodyFiles::DocumentBodyFile(BlobFolder, documentId),
                      kDocumentBodyRow, documentId, extension);
}

int TDbpack::FileToThumbnail(int /*who*/, int documentId, const QString& source,
                             const QString& extension)
{
    return FileToBody(*this, source, BodyFiles::ThumbnailFile(BlobFolder, documentId),
                      kThumbnailRow, documentId, extension);
}

int TDbpack::BufferToPlainBlob(int /*who*/, int id)
{
    return CopyBlobFile(BufferFilePath(), BodyFiles::PlainBlobFile(BlobFolder, id));
}

// ---- uploads from a disk file in one copy ----

namespace {

// The row kind of an upload's transfer type; nullptr for a plain body, which has no row.
const BodyRowKind* RowKindOfUpload(int type)
{
    switch (type) {
    case 1:
        return &kDocumentBodyRow;
    case 2:
        return &kThumbnailRow;
    case 3:
        return &kTemplateBodyRow;
    default:
        return nullptr;
    }
}

} // namespace

QString TDbpack::TransferBodyFile(int type, int id) const
{
    switch (type) {
    case 1:
        return BodyFiles::DocumentBodyFile(BlobFolder, id);
    case 2:
        return BodyFiles::ThumbnailFile(BlobFolder, id);
    case 3:
        return BodyFiles::TemplateBodyFile(BlobFolder, id);
    case 4:
        return BodyFiles::PlainBlobFile(BlobFolder, id);
    default:
        return {};
    }
}

int TDbpack::StageBodyFile(const QString& source, const QString& bodyFile, CopyProgress* progress,
                           QString* staged)
{
    try {
        ClearFileError();
        TemporaryTarget to(TargetFolderOf(bodyFile), bodyFile);
        QString error;
        const qint64 copied =
            CopyToTemporary(source, InBodyFolder(source) ? Links::Refuse : Links::Follow, bodyFile,
                            to, progress, &error);
        if (copied < 0)
            return NoteFileFailure(int(copied), error);
        // Flushed here, on the copying thread, so that the commit has only to rename it.
        if (!to.Flush(true))
            return NoteFileFailure(kCopyFailed,
                                   FileErrorText(QStringLiteral("Cannot flush"), bodyFile, errno));
        *staged = to.Take();
        return int(copied);
    } catch (...) {
        return kCopyFailed;
    }
}

int TDbpack::StoreStagedBody(int type, int id, const QString& extension, const QString& staged,
                             int size)
{
    const QString bodyFile = TransferBodyFile(type, id);
    if (bodyFile.isEmpty() || staged.isEmpty()) {
        vardomel::RemoveOwnFile(staged);
        return kWrongParameters;
    }
    const BodyRowKind* kind = RowKindOfUpload(type);
    OperationScope scope(*this);
    try {
        if (kind != nullptr)
            WriteBodyRow(files_, *kind, id, size, extension);
    } catch (...) {
        vardomel::RemoveOwnFile(staged);
        return scope.Finish(kOtherDbError);
    }
    ReplaceFileOnCommit(staged, bodyFile); // the commit removes it when it fails
    const int saved = kind != nullptr ? SaveTable(kind->tableCode) : 0;
    return scope.Finish(saved < 0 ? saved : size);
}

qint64 TDbpack::FolderBlobSize(int folderId, qint64 runningTotal)
{
    ClearFileError();
    bool failed = false;
    const QStringList files = FolderBodyFiles(folderId, &failed);
    if (failed)
        return kOtherDbError;
    return AcceptBodySizes(MeasureBodyFiles(files, runningTotal));
}

QStringList TDbpack::FolderBodyFiles(int folderId, bool* failed)
{
    *failed = false;
    try {
        const Table& documents = files_.TableOf(TdmFiles::DOCUMENTS_FILE);
        const Table& folders = files_.TableOf(TdmFiles::FOLDERS_FILE);
        const int documentFolder = documents.RequireField(u"DOCFOLDID");
        const int documentId = documents.RequireField(u"DOCID");
        const int folderIdField = folders.RequireField(u"FOLDID");
        const int folderMaster = folders.RequireField(u"FOLDMASTERID");

        QStringList bodies;
        std::set<int> visited{folderId};
        std::vector<int> pending{folderId};
        while (!pending.empty()) {
            const int folder = pending.back();
            pending.pop_back();
            for (int slot : documents.Find(documentFolder, folder)) {
                const int id = documents.AsInteger(slot, documentId);
                bodies << BodyFiles::DocumentBodyFile(BlobFolder, id)
                       << BodyFiles::ThumbnailFile(BlobFolder, id);
            }
            for (int slot : folders.Find(folderMaster, folder)) {
                const int child = folders.AsInteger(slot, folderIdField);
                if (child > 0 && visited.insert(child).second)
                    pending.push_back(child);
            }
        }
        return bodies;
    } catch (...) {
        *failed = true;
        return {};
    }
}

TDbpack::BodySizes TDbpack::MeasureBodyFiles(const QStringList& files, qint64 runningTotal)
{
    BodySizes sizes{runningTotal, {}};
    for (const QString& file : files) {
        const qint64 size = BodyFileSize(file);
        if (size < 0) {
            sizes.refusedFile = file;
            break;
        }
        sizes.total += size;
    }
    return sizes;
}

qint64 TDbpack::AcceptBodySizes(const BodySizes& sizes)
{
    if (sizes.refusedFile.isEmpty())
        return sizes.total;
    return NoteFileFailure(kBodyNotPlainFile, NotPlainFileText(sizes.refusedFile));
}
