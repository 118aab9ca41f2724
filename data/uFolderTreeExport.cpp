/*
 * Copies a folder subtree of the archive, as held in the session cache, into directories of the
 * file system. Each directory gets one descriptor file that records the folder's and each
 * document's fields and names the version files of each main document. Run clears the log, stop
 * flag and visited set, walks the folders depth first from the given folder, and ends with one
 * syncfs of the target's file system instead of syncing file by file. Names are picked against the
 * entries already in each directory, compared case-folded, and fall back to numbered names. Bodies
 * are copied by copy_file_range, or by std::filesystem::copy_file when the kernel cannot copy
 * between the two file systems, and StopRequested is polled before each folder and document.
 */
#include "data/uFolderTreeExport.h"

#include "data/uArchParameters.h"
#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"
#include "platform/core/atomicfile.h"
#include "platform/ini/inibatch.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>
#include <utility>

using vardomel::FileErrorText;

namespace {

constexpr auto Quoted = &TTransferLog::Quoted;

constexpr int kOldVersionState = 1546;

QString Numbered(QChar letter, int number)
{
    // Example: Numbered(u'E', 42) gives E000042; a number of more than six digits is written in
    // full.
    return letter + QStringLiteral("%1").arg(number, 6, 10, QChar(u'0'));
}

// Trimmed, leading dots removed, made safe like a file name; "." in front when not empty.
QString SafeExtension(const QString& extension)
{
    // Example: " ..pdf " is trimmed and stripped to pdf before ValidFileName; a result of nothing
    // gives an empty extension, so no lone dot is written.
    QString bare = extension.trimmed();
    while (bare.startsWith(u'.'))
        bare.remove(0, 1);
    bare = TlpkgArch::ValidFileName(bare);
    return bare.isEmpty() ? QString() : u'.' + bare;
}

QString WithSlash(const QString& directory)
{
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

// Keys in the order given, each added to the end of its section.
void WriteKeys(vardomel::IniFile& descriptor, const QString& section,
               std::initializer_list<std::pair<const char*, QString>> keys)
{
    for (const auto& [key, value] : keys)
        descriptor.WriteString(section, QString::fromLatin1(key), value);
}

// Forces everything written to the file system that holds path to the disk, as sync -f.
bool SyncFileSystemOf(const QString& path)
{
    // The directory is opened read-only only to name its file system; a failed open or syncfs
    // makes Run log a write error.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

// Files from this size on start their way to the disk as soon as they are copied, so that
// the disk writes while the next files are copied.
constexpr qint64 kWritebackFrom = 64 * 1024;

enum class KernelCopy
{
    Done,
    Failed,
    // The file systems cannot copy between them: nothing is left, copy another way.
    Unavailable
};

// Copies source to a new file target with the kernel's copy, the bytes never passing through
// this process. *error says why a copy failed.
KernelCopy CopyInKernel(const QByteArray& source, const QByteArray& target, QString* error)
{
    // O_NOFOLLOW refuses a symbolic link as the source, and O_EXCL means an existing target is
    // never overwritten.
    const int from = ::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (from < 0) {
        *error = FileErrorText(QStringLiteral("Cannot read"), QFile::decodeName(source), errno);
        return KernelCopy::Failed;
    }
    const int to = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (to < 0) {
        *error = FileErrorText(QStringLiteral("Cannot write"), QFile::decodeName(target), errno);
        ::close(from);
        return KernelCopy::Failed;
    }
    KernelCopy result = KernelCopy::Done;
    qint64 copied = 0;
    for (;;) {
        // Asks for up to 1 GiB per call and loops until a call returns 0 at end of file;
        // interrupted calls are retried.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n > 0) {
            copied += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Only an error before the first byte, for one of these reasons, counts as
            // Unavailable; once bytes are copied, any error is a failure.
            result = copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                                     errno == EOPNOTSUPP)
                         ? KernelCopy::Unavailable
                         : KernelCopy::Failed;
            *error =
                FileErrorText(QStringLiteral("Cannot write"), QFile::decodeName(target), errno);
        }
        break;
    }
    // Writeback is started only for a complete copy of at least kWritebackFrom bytes.
    if (result == KernelCopy::Done && copied >= kWritebackFrom)
        vardomel::StartWriteback(to);
    // An error on close turns a copy that had succeeded into a failure.
    if (::close(to) != 0 && result == KernelCopy::Done) {
        result = KernelCopy::Failed;
        *error = FileErrorText(QStringLiteral("Cannot write"), QFile::decodeName(target), errno);
    }
    ::close(from);
    // Any result but Done removes the partial target, so the fallback copy in CopyOut finds the
    // name free.
    if (result != KernelCopy::Done)
        ::unlink(target.constData());
    return result;
}

} // namespace

TFolderTreeExport::DirectoryNames::DirectoryNames(const QString& directory)
{
    // Hidden and system entries count too, so no chosen name can collide with any existing entry.
    const QStringList entries = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        Take(entry);
}

bool TFolderTreeExport::DirectoryNames::Taken(const QString& name) const
{
    // Names are compared case-folded, so Report and REPORT are the same name.
    return folded_.contains(name.toCaseFolded());
}

void TFolderTreeExport::DirectoryNames::Take(const QString& name)
{
    folded_.insert(name.toCaseFolded());
}

QString TFolderTreeExport::DocumentFileName::ThumbnailName() const
{
    return QStringLiteral("$TH") + Base + ThumbnailExtension;
}

TFolderTreeExport::TFolderTreeExport(TfrmArchParameters& cache, TDbpack& dbpack)
    : cache_(cache), dbpack_(dbpack)
{
}

void TFolderTreeExport::LoadTree(int folderId)
{
    // Fills the session cache with the subtree that SubFolders and Documents later read.
    cache_.LoadSubtree(folderId);
}

void TFolderTreeExport::Run(const TFOLDER& folder, const QString& targetDirectory)
{
    log_.Clear();
    stopped_ = false;
    log_.Header(QStringLiteral("Export (Downloading)"), cache_.CurrentEmployee.EMPSHRTNAME);
    log_.Line(QStringLiteral("From databank folder: ") + cache_.BuildFolderPath(folder.FOLDID));
    log_.Line(QStringLiteral("To file syystem folder: ") + targetDirectory);
    exported_.clear();
    ExportFolder(targetDirectory, folder);
    // The sync also runs after a stop, so whatever was written reaches the disk.
    if (!SyncFileSystemOf(targetDirectory))
        log_.Step(QStringLiteral(": Error while writing the files to disk: ") +
                  Quoted(targetDirectory));
    log_.Footer(QStringLiteral("Export (Downloading)"));
}

QString TFolderTreeExport::FreeFolderName(const QString& parentDirectory,
                                          const TFOLDER& folder) const
{
    // The parent is listed anew for each folder; the directories of earlier siblings already exist
    // by then, so their names count as taken.
    const DirectoryNames names(parentDirectory);
    // Example: folder 12345 whose code gives no valid name, or a taken one, tries E000123, then
    // E000124 and so on until a name is free.
    const int first = folder.FOLDID / 100;
    QString name = TlpkgArch::ValidFileName(folder.FOLDCODE);
    if (name.isEmpty())
        name = Numbered(u'E', first);
    for (int n = first; names.Taken(name); ++n)
        name = Numbered(u'E', n);
    return name;
}

void TFolderTreeExport::ExportFolder(const QString& parentDirectory, const TFOLDER& folder)
{
    if (ShouldStop(QStringLiteral("folder ") + Quoted(folder.FOLDCODE)))
        return;
    // The trailing slashes keep later concatenations of file names correct whether or not
    // parentDirectory ends in one.
    const QString directory =
        WithSlash(WithSlash(parentDirectory) + FreeFolderName(parentDirectory, folder));
    log_.Step(QStringLiteral(": Downloading folder ") + Quoted(folder.FOLDCODE) +
              QStringLiteral(".."));
    ExportFolderContents(directory, folder);
    // The folder is marked after its contents and before its children, so a chain leading back to
    // any exported folder is not entered again.
    exported_.insert(folder.FOLDID);
    for (const TFOLDER& child : SubFolders(folder.FOLDID)) {
        if (!exported_.contains(child.FOLDID)) // a parent chain that loops back
            ExportFolder(directory, child);
    }
}

// A body, a thumbnail, or an empty body that was stored as such (its file exists).
bool TFolderTreeExport::HasContent(const TDOCUMENT& document) const
{
    return document.BodySize >= 1 || document.ThumbSize >= 1 ||
           QFileInfo::exists(BodyFiles::DocumentBodyFile(dbpack_.BlobFolder, document.DOCID));
}

void TFolderTreeExport::ExportFolderContents(const QString& directory, const TFOLDER& folder)
{
    // mkpath succeeds for an existing directory, and isDir catches a path that exists but is not
    // one; on failure this folder's documents are skipped, but the walk still goes on to its
    // children.
    if (!QDir().mkpath(directory) || !QFileInfo(directory).isDir()) {
        log_.Step(QStringLiteral(": Error while creating directory: ") + Quoted(directory));
        return;
    }
    log_.Step(QStringLiteral(": Created directory: ") + Quoted(directory));

    DirectoryNames names(directory);
    // The descriptor's name is reserved first, so no document file can take it.
    names.Take(QString::fromLatin1(kDescriptorName));
    vardomel::IniFile descriptor(directory + QString::fromLatin1(kDescriptorName));
    descriptor.SetFolderSync(vardomel::FolderSync::WithFileSystem); // Run ends with a syncfs
    // The descriptor is written once, whole, when the folder is done.
    vardomel::IniBatch batch(descriptor);
    WriteFolderSection(descriptor, folder);

    const std::vector<TDOCUMENT> documents = Documents(folder.FOLDID);
    for (const TDOCUMENT& main : documents) {
        // Only documents with content that are not in the old-version state are main documents;
        // each main's versions are named and written right after it.
        if (!HasContent(main) || main.DOCLIFESTUS == kOldVersionState)
            continue;
        if (ShouldStop(QStringLiteral("document ") + Quoted(main.DOCCODELOCAL)))
            break;
        const DocumentFileName mainName = MakeDocumentFileName(names, main);
        ExportDocument(-1, directory, descriptor, main, mainName);
        int count = 0;
        // A version belongs to a main when its DOCSUCSORID is the main's DOCID; a version whose
        // main is not exported here is not exported at all.
        for (const TDOCUMENT& version : documents) {
            if (!HasContent(version) || version.DOCLIFESTUS != kOldVersionState ||
                version.DOCSUCSORID != main.DOCID)
                continue;
            ++count;
            const DocumentFileName versionName = MakeDocumentFileName(names, version);
            ExportDocument(1, directory, descriptor, version, versionName);
            // The main's section lists its versions as V1, V2 and so on in document order, and
            // VCNT gives their count, 0 when there are none.
            descriptor.WriteString(mainName.BodyName(), QStringLiteral("V%1").arg(count),
                                   versionName.BodyName());
        }
        descriptor.WriteInteger(mainName.BodyName(), QStringLiteral("VCNT"), count);
    }
    // The commit also runs after a stop has broken the loop, so the documents exported so far are
    // described.
    if (!batch.Commit())
        log_.Step(QStringLiteral(": Error while writing descriptor: ") +
                  Quoted(descriptor.FileName()));
}

void TFolderTreeExport::WriteFolderSection(vardomel::IniFile& descriptor, const TFOLDER& folder)
{
    WriteKeys(descriptor, QString::fromLatin1(kFolderSection),
              {{"FOLDLIFESTTUS", QString::number(folder.FOLDLIFESTTUS)},
               {"FOLDCODE", folder.FOLDCODE},
               {"FOLDNAME", folder.FOLDNAME},
               {"FOLDPAR3", folder.FOLDPAR3},
               {"FOLDPAR4", folder.FOLDPAR4},
               {"FOLDSUCSORID", QString::number(folder.FOLDSUCSORID)},
               {"FOLDLOCORDER", QString::number(folder.FOLDLOCORDER)},
               {"FOLDCATEGORY", QString::number(folder.FOLDCATEGORY)}});
}

TFolderTreeExport::DocumentFileName
TFolderTreeExport::MakeDocumentFileName(DirectoryNames& names, const TDOCUMENT& document) const
{
    DocumentFileName name;
    name.BodyExtension = SafeExtension(document.BodyExtension);
    name.ThumbnailExtension = SafeExtension(document.ThumbExtension);
    const bool withThumbnail = document.ThumbSize >= 1;
    const auto isFree = [&] {
        return !name.Base.isEmpty() && !names.Taken(name.BodyName()) &&
               !(withThumbnail && names.Taken(name.ThumbnailName()));
    };
    name.Base = TlpkgArch::ValidFileName(document.DOCCODELOCAL);
    // Example: document 4567 whose code is empty or taken tries D000045, D000046 and so on; with a
    // thumbnail, both the body name and the thumbnail name must be free.
    for (int n = document.DOCID / 100; !isFree(); ++n)
        name.Base = Numbered(u'D', n);
    // Both names are reserved at once, so later documents in the same directory avoid them.
    names.Take(name.BodyName());
    if (withThumbnail)
        names.Take(name.ThumbnailName());
    return name;
}

void TFolderTreeExport::ExportDocument(int isVersion, const QString& directory,
                                       vardomel::IniFile& descriptor, const TDOCUMENT& document,
                                       const DocumentFileName& name)
{
    const QString section = name.BodyName();
    // isVersion is -1 for a main and 1 for a version. The body section always gets ISTHUMB -1; a
    // thumbnail gets a section of its own under its file name with ISTHUMB 1, linked from the body
    // section by THUMBNAME.
    WriteKeys(descriptor, section,
              {{"ISVERSION", QString::number(isVersion)},
               {"ISTHUMB", QStringLiteral("-1")},
               {"DOCCODELOCAL", document.DOCCODELOCAL},
               {"DCKINDID", QString::number(document.DOCKINDID)},
               {"DCEXTNID", QString::number(document.DOCEXTNID)},
               {"DLOCORDER", QString::number(document.DOCLOCORDER)},
               {"DLIFESTUS", QString::number(document.DOCLIFESTUS)},
               {"DSUCSORID", QString::number(document.DOCSUCSORID)},
               {"DCCODELOCAL", document.DOCCODELOCAL},
               {"DCNAMELOCAL", document.DOCNAMELOCAL}});
    const bool withThumbnail = document.ThumbSize >= 1;
    if (withThumbnail) {
        descriptor.WriteInteger(name.ThumbnailName(), QStringLiteral("ISTHUMB"), 1);
        descriptor.WriteString(section, QStringLiteral("THUMBNAME"), name.ThumbnailName());
    }

    log_.Step(QStringLiteral(": Downloading document ") + Quoted(document.DOCCODELOCAL) +
              QStringLiteral(".."));
    // Called even for an empty body, so the document still gets its file.
    CopyBody(BodyFiles::DocumentBodyFile(dbpack_.BlobFolder, document.DOCID),
             directory + name.BodyName(), document.BodySize, "file");
    if (withThumbnail)
        CopyBody(BodyFiles::ThumbnailFile(dbpack_.BlobFolder, document.DOCID),
                 directory + name.ThumbnailName(), document.ThumbSize, "thumb");
}

void TFolderTreeExport::CopyBody(const QString& source, const QString& target, qint64 size,
                                 const char* what)
{
    QString error;
    // A negative result is an error code and is logged with the reason; otherwise it is the number
    // of bytes copied.
    const int result = CopyOut(source, target, size, &error);
    if (result < 0) {
        log_.Step(QStringLiteral(": CError while DownLoadDoc # %1 (%2): ")
                      .arg(result)
                      .arg(QString::fromLatin1(what)) +
                  error);
        return;
    }
    log_.Step(QStringLiteral(": Created %1 ").arg(QString::fromLatin1(what)) + Quoted(target) +
              QStringLiteral("; size=%1").arg(result));
}

// The copies are made durable together at the end of the run (as cp and sync would), not
// one by one: the export's files are copies, and the archive itself is never written.
int TFolderTreeExport::CopyOut(const QString& source, const QString& target, qint64 size,
                               QString* error)
{
    // Example: a recorded size of 0 creates an empty target with NewOnly, failing if the name
    // exists, and the source is never looked at.
    if (size < 1) {
        // A document without a body still gets its (empty) file, so the import finds it.
        QFile empty(target);
        if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return 0;
        *error = FileErrorText(QStringLiteral("Cannot write"), target, empty.errorString());
        return TDbpack::kTargetNotWritable;
    }
    const QFileInfo info(source);
    // A symbolic link, or anything but a plain file, is refused; a name that does not exist at all
    // gives kMissingRecord.
    if (info.isSymLink() || !info.isFile()) {
        const bool there = info.exists() || info.isSymLink();
        *error = FileErrorText(QStringLiteral("Cannot read"), source,
                               there ? QStringLiteral("not a plain file")
                                     : vardomel::SystemReason(ENOENT));
        return there ? TDbpack::kBodyNotPlainFile : TDbpack::kMissingRecord;
    }
    // The check and the returned size both use the file's own size, not the recorded size.
    if (info.size() > TDbpack::kLargestBody) {
        *error = FileErrorText(QStringLiteral("Cannot read"), source, EFBIG);
        return TDbpack::kBodyTooLarge;
    }
    switch (CopyInKernel(QFile::encodeName(source), QFile::encodeName(target), error)) {
    case KernelCopy::Done:
        return int(info.size());
    case KernelCopy::Failed:
        return TDbpack::kCopyFailed;
    case KernelCopy::Unavailable:
        break;
    }
    std::error_code failure;
    const std::filesystem::path to(QFile::encodeName(target).toStdString());
    // copy_file without options fails if the target exists; on failure the partial target is
    // removed.
    if (!std::filesystem::copy_file(QFile::encodeName(source).toStdString(), to, failure)) {
        *error = FileErrorText(QStringLiteral("Cannot write"), target,
                               QString::fromStdString(failure.message()));
        std::filesystem::remove(to, failure);
        return TDbpack::kCopyFailed;
    }
    return int(info.size());
}

std::vector<TFOLDER> TFolderTreeExport::SubFolders(int folderId) const
{
    std::vector<TFOLDER> children;
    for (const auto& folder : cache_.FolderCache) {
        // A folder that names itself as its master is not its own child, so the walk cannot
        // recurse into it.
        if (folder->FOLDMASTERID == folderId && folder->FOLDID != folderId)
            children.push_back(*folder);
    }
    // stable_sort keeps the cache's order among folders of equal FOLDLOCORDER.
    std::stable_sort(children.begin(), children.end(), [](const TFOLDER& a, const TFOLDER& b) {
        return a.FOLDLOCORDER < b.FOLDLOCORDER;
    });
    return children;
}

std::vector<TDOCUMENT> TFolderTreeExport::Documents(int folderId) const
{
    std::vector<TDOCUMENT> documents;
    for (const auto& document : cache_.DocumentCache) {
        if (document->DOCFOLDID == folderId)
            documents.push_back(*document);
    }
    // Mains and versions alike are sorted stably by DOCLOCORDER, and the V1, V2 numbering follows
    // this order.
    std::stable_sort(
        documents.begin(), documents.end(),
        [](const TDOCUMENT& a, const TDOCUMENT& b) { return a.DOCLOCORDER < b.DOCLOCORDER; });
    return documents;
}

bool TFolderTreeExport::ShouldStop(const QString& where)
{
    // StopRequested may be empty; once a stop is seen it holds for the rest of the run, and its
    // log line is written only once.
    if (!stopped_ && StopRequested && StopRequested()) {
        stopped_ = true;
        log_.Step(QStringLiteral(": Export stopped before ") + where);
    }
    return stopped_;
}
