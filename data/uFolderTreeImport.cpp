/*
 * Imports dropped files and directories from disk into the archive below a target folder, reading
 * back the "$Folder$.fdc" descriptor of each directory to restore folder and document fields, or
 * deriving them from disk names when a directory has none. Run sorts the drop, imports the loose
 * files into the target folder itself, then turns each directory into a new sub-folder and
 * recurses into it in name order. All writes go through one open unit of work, committed whenever
 * CommitIntervalMs has passed and once at the end. A document whose body cannot be stored is
 * deleted again, and a failed delete or commit drops everything since the last commit and stops
 * the import. The log, stop flag, imported count and list of uncommitted paths are shared by all
 * steps and reset by Run.
 */
#include "data/uFolderTreeImport.h"

#include "data/uArchParameters.h"
#include "data/uArchiveErrors.h"
#include "data/uFolderTreeExport.h"
#include "data/ulpkgArch.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// Points to the static TTransferLog::Quoted, so calls here read as a free function.
constexpr auto Quoted = &TTransferLog::Quoted;
// A document entry with this life state is an old version; ImportFile skips it before clamping the
// state.
constexpr int kOldVersionState = 1546;
// Local order used when the descriptor gives none or the directory has no descriptor.
constexpr int kDefaultOrder = 999;

// The descriptor is never imported as a document: SortDropped and ImportFiles both skip a file of
// this name.
QString DescriptorName()
{
    return QString::fromLatin1(TFolderTreeExport::kDescriptorName);
}

// Paths are built as directory + name, so the directory must end in a slash: "/a" becomes "/a/",
// "/a/" stays as it is.
QString WithSlash(const QString& directory)
{
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

// "." and the last suffix of the name; empty when it has none.
QString ExtensionOf(const QString& fileName)
{
    // A dot at position 0 does not count, so ".profile" has no extension, while "a.tar.gz" gives
    // ".gz" and "README" gives "".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot <= 0 ? QString() : fileName.mid(dot);
}

QString WithoutExtension(const QString& fileName)
{
    // "report.pdf" gives "report"; ".profile" stays whole because ExtensionOf finds nothing.
    return fileName.left(fileName.size() - ExtensionOf(fileName).size());
}

// The extension as uploads store it in the body rows: upper case, without the dot.
QString StoredExtension(const QString& fileName)
{
    // "scan.pdf" gives "PDF"; a name without an extension gives "".
    return ExtensionOf(fileName).mid(1).trimmed().toUpper();
}

// A name the descriptor may give for a thumbnail: one file name, no directory part.
bool PlainFileName(const QString& name)
{
    // Rejects "." and "..", either kind of separator and NUL, so a thumbnail name cannot reach
    // outside the descriptor's directory.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

// Real directories go to Directories; everything else, including links to directories, goes to
// Files, where ImportFile later skips links. Both lists are sorted by the last path part only, and
// the sort is stable, so equal names keep their drop order.
TFolderTreeImport::DroppedItems TFolderTreeImport::SortDropped(const QStringList& paths)
{
    DroppedItems items;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.fileName() == DescriptorName())
            continue;
        if (info.isDir() && !info.isSymLink())
            items.Directories.append(info.absoluteFilePath());
        else
            items.Files.append(info.absoluteFilePath());
    }
    const auto byName = [](const QString& a, const QString& b) {
        // Plain QString comparison is case-sensitive by code unit, so "B" sorts before "a".
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    };
    std::stable_sort(items.Directories.begin(), items.Directories.end(), byName);
    std::stable_sort(items.Files.begin(), items.Files.end(), byName);
    return items;
}

TFolderTreeImport::TFolderTreeImport(TfrmArchParameters& cache, TDbpack& dbpack)
    : cache_(cache), dbpack_(dbpack)
{
}

TFolderTreeImport::~TFolderTreeImport() = default;

// The employee every archive call of the import is made for.
int TFolderTreeImport::Who() const
{
    return cache_.CurrentEmployee.EMPID;
}

// Resets stopped_, imported_ and the log first, so one object can run several imports.
void TFolderTreeImport::Run(const TFOLDER& target, const QStringList& droppedPaths)
{
    log_.Clear();
    stopped_ = false;
    imported_ = 0;
    const DroppedItems items = SortDropped(droppedPaths);
    log_.Header(QStringLiteral("Import (Uploading)"), cache_.CurrentEmployee.EMPSHRTNAME);
    // The source line shows the parent of the last dropped path, or is empty when only a
    // descriptor was dropped.
    const QString source = items.Files.isEmpty() && items.Directories.isEmpty()
                               ? QString()
                               : QFileInfo(droppedPaths.back()).absolutePath() + u'/';
    log_.Line(QStringLiteral("From file syystem folder: ") + source);
    log_.Line(QStringLiteral("To databank folder: ") + cache_.BuildFolderPath(target.FOLDID));
    // When another operation holds the cache busy, nothing is written, but the header and footer
    // are still logged.
    if (cache_.Busy) {
        log_.Step(QStringLiteral(": Busy: nothing imported"));
    } else {
        BusyScope busy(cache_.Busy);
        OpenUnitOfWork();
        // Each dropped file is read with the descriptor of its own directory.
        for (const QString& file : items.Files) {
            const QFileInfo info(file);
            const auto descriptor = OpenDescriptor(info.absolutePath());
            ImportFiles(target.FOLDID, WithSlash(info.absolutePath()), {info.fileName()},
                        descriptor.get());
        }
        // Each dropped directory becomes a new sub-folder of the target.
        for (const QString& directory : items.Directories) {
            if (stopped_)
                break;
            ImportDirectory(WithSlash(directory), target.FOLDID);
        }
        // The last commit opens no new unit of work.
        Commit(false);
    }
    log_.Footer(QStringLiteral("Import (Uploading)"));
}

// Returns null when the descriptor is missing or is a link, which makes the callers derive fields
// from disk names. The caller owns the result.
std::unique_ptr<vardomel::IniFile> TFolderTreeImport::OpenDescriptor(const QString& directory) const
{
    const QString path = WithSlash(directory) + DescriptorName();
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return nullptr;
    return std::make_unique<vardomel::IniFile>(path);
}

// Returns the new folder's id or an error code below 1; callers here ignore it. A folder that
// cannot be created skips its whole subtree, and the folder is created before its files so they
// have an id to go into.
int TFolderTreeImport::ImportDirectory(const QString& directory, int parentId)
{
    if (ShouldStop(QStringLiteral("directory ") + Quoted(directory)))
        return TDbpack::kNotConnected;
    const auto descriptor = OpenDescriptor(directory);
    const FolderFields fields = ReadFolderFields(directory, descriptor.get());
    log_.Step(QStringLiteral(": Uploading folder ") + Quoted(directory) + QStringLiteral(".."));
    const int folderId = CreateFolder(parentId, fields);
    if (folderId < 1) {
        log_.Step(QStringLiteral("Error while creating new db folder:  %1").arg(folderId));
        return folderId;
    }
    log_.Step(QStringLiteral(": New db folder created:  ") + fields.Code);
    QStringList files;
    QStringList directories;
    ListDirectory(directory, files, directories);
    ImportFiles(folderId, directory, files, descriptor.get());
    for (const QString& name : directories) {
        if (stopped_)
            break;
        // The trailing slash keeps the directory + name form that ImportFiles and ImportDirectory
        // expect.
        ImportDirectory(directory + name + u'/', folderId);
    }
    return folderId;
}

// Without a descriptor, the code is the directory's own name shortened to 30 and the name is the
// full directory path cut to 80. With one, each text key defaults to a single blank, and every
// text is cut to its column size with a log line.
TFolderTreeImport::FolderFields
TFolderTreeImport::ReadFolderFields(const QString& directory, const vardomel::IniFile* descriptor)
{
    FolderFields fields;
    const QString ownName = QDir(directory).dirName();
    if (!descriptor) {
        fields.Code =
            Checked(TlpkgArch::ShortenPath(ownName, 30), 30, QStringLiteral("Folder code"));
        fields.Name = Checked(directory, 80, QStringLiteral("Folder name"));
        fields.Par3 = fields.Par4 = QStringLiteral(" ");
        return fields;
    }
    const QString section = QString::fromLatin1(TFolderTreeExport::kFolderSection);
    const QString blank = QStringLiteral(" ");
    fields.LifeState =
        LifeState(descriptor->ReadInteger(section, QStringLiteral("FOLDLIFESTTUS"), 1503));
    fields.Order = descriptor->ReadInteger(section, QStringLiteral("FOLDLOCORDER"), kDefaultOrder);
    fields.Category = descriptor->ReadInteger(section, QStringLiteral("FOLDCATEGORY"), -1);
    // A folder from disk is never made a library.
    if (fields.Category == TDbpack::kLibraryCategory)
        fields.Category = -1;
    const auto text = [&](const char* key, int capacity) {
        return Checked(descriptor->ReadString(section, QString::fromLatin1(key), blank), capacity,
                       QString::fromLatin1(key));
    };
    fields.Code = text("FOLDCODE", 30);
    fields.Name = text("FOLDNAME", 80);
    fields.Par3 = text("FOLDPAR3", 80);
    fields.Par4 = text("FOLDPAR4", 80);
    return fields;
}

// A negative result is logged here, while ImportDirectory treats any result below 1 as failure.
// The commit check runs even after a failure.
int TFolderTreeImport::CreateFolder(int parentId, const FolderFields& fields)
{
    const int result =
        dbpack_.NewFolder(Who(), parentId, -1, fields.LifeState, fields.Code, fields.Name,
                          fields.Par3, fields.Par4, fields.Order, fields.Category);
    if (result < 0)
        log_.Step(QStringLiteral(": NEW_FOLDERs Error # %1").arg(result));
    CommitWhenDue();
    return result;
}

void TFolderTreeImport::ListDirectory(const QString& directory, QStringList& files,
                                      QStringList& directories)
{
    // Without QDir::Hidden, hidden entries are not listed at all. QDir::System brings in links and
    // special files so that they can be logged as skipped, and QDir::Name sorts the entries by
    // name.
    const QFileInfoList entries = QDir(directory).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || (!entry.isFile() && !entry.isDir())) {
            log_.Step(QStringLiteral(": Skipped link or special file ") +
                      Quoted(entry.absoluteFilePath()));
        } else if (entry.isDir()) {
            directories.append(entry.fileName());
        } else {
            files.append(entry.fileName());
        }
    }
}

void TFolderTreeImport::ImportFiles(int folderId, const QString& directory,
                                    const QStringList& names, const vardomel::IniFile* descriptor)
{
    for (const QString& name : names) {
        if (name == DescriptorName())
            continue;
        // A stop leaves the remaining files of this directory unread.
        if (ShouldStop(QStringLiteral("file ") + Quoted(directory + name)))
            return;
        ImportFile(folderId, directory, name, descriptor);
    }
}

// Descriptor sections are keyed by the file name. Thumbnail entries and old versions are skipped
// without a log line, and CanStore runs before NewDocument, so a file too large or unreadable
// leaves no row behind.
void TFolderTreeImport::ImportFile(int folderId, const QString& directory, const QString& name,
                                   const vardomel::IniFile* descriptor)
{
    const QString path = directory + name;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        log_.Step(QStringLiteral(": Skipped link or special file ") + Quoted(path));
        return;
    }
    TDOCUMENT document;
    document.DOCFOLDID = folderId;
    QString thumbnailName;
    if (descriptor) {
        if (descriptor->ReadInteger(name, QStringLiteral("ISTHUMB"), -1) > 0)
            return; // the thumbnail of another document
        thumbnailName = descriptor->ReadString(name, QStringLiteral("THUMBNAME"));
        document.DOCKINDID = descriptor->ReadInteger(name, QStringLiteral("DCKINDID"), -1);
        document.DOCEXTNID = descriptor->ReadInteger(name, QStringLiteral("DCEXTNID"), -1);
        document.DOCCODELOCAL =
            Checked(descriptor->ReadString(name, QStringLiteral("DCCODELOCAL"), name), 30,
                    QStringLiteral("DCCODELOCAL"));
        document.DOCNAMELOCAL =
            Checked(descriptor->ReadString(name, QStringLiteral("DCNAMELOCAL"), name), 252,
                    QStringLiteral("DCNAMELOCAL"));
        document.DOCLOCORDER =
            descriptor->ReadInteger(name, QStringLiteral("DLOCORDER"), kDefaultOrder);
        document.DOCLIFESTUS = descriptor->ReadInteger(name, QStringLiteral("DLIFESTUS"), 1503);
        document.DOCSUCSORID = descriptor->ReadInteger(name, QStringLiteral("DSUCSORID"), -1);
    } else {
        document.DOCKINDID = document.DOCEXTNID = -1;
        // Without a descriptor, the code is the name without extension shortened to 30 and the
        // name is the full path shortened to 252.
        document.DOCCODELOCAL = Checked(TlpkgArch::ShortenPath(WithoutExtension(name), 30), 30,
                                        QStringLiteral("Document code"));
        document.DOCNAMELOCAL =
            Checked(TlpkgArch::ShortenPath(path, 252), 252, QStringLiteral("Document name"));
        document.DOCLOCORDER = kDefaultOrder;
        document.DOCLIFESTUS = 1503;
        document.DOCSUCSORID = -1;
    }
    // Checked before LifeState clamps the value, which would otherwise turn it into a valid state.
    if (document.DOCLIFESTUS == kOldVersionState)
        return; // an old version written by the export
    document.DOCLIFESTUS = LifeState(document.DOCLIFESTUS);

    log_.Step(QStringLiteral(": Uploading file ") + Quoted(path) + QStringLiteral(".."));
    if (!CanStore(info))
        return;
    const int id = dbpack_.NewDocument(
        Who(), folderId, document.DOCKINDID, document.DOCEXTNID, document.DOCCODELOCAL,
        document.DOCNAMELOCAL, document.DOCLOCORDER, document.DOCLIFESTUS, document.DOCSUCSORID);
    if (id < 1) {
        log_.Step(QStringLiteral(": NEW_DOCMNT Error # %1").arg(id));
        return;
    }
    // The thumbnail name from the descriptor travels with the body, so StoreFiles can attach it to
    // the same document.
    const StoredFiles stored = StoreFiles(id, directory, name, thumbnailName);
    if (stored.Result < 0) {
        // The reason is read before the rows go again, which may note failures of its own.
        const QString reason = dbpack_.LastFileError();
        // Nothing of the file stays: the rows made for it go again before anything else is
        // written, so the batch's commit never sees them and what it stored before stays.
        const int removed = dbpack_.DeleteDocument(Who(), id, TDbpack::kDocumentObject);
        QString line = QStringLiteral(": %1 Error # %2; not imported: ")
                           .arg(QLatin1String(stored.Step))
                           .arg(stored.Result) +
                       Quoted(path);
        if (!reason.isEmpty())
            line += QStringLiteral(": ") + reason;
        log_.Step(line);
        // A delete that fails leaves a half-made document, so the whole unit since the last commit
        // is dropped.
        if (removed < 0)
            DropUncommitted(removed);
        return;
    }
    QString sizes = QStringLiteral(": File Length=%1").arg(stored.BodySize);
    if (stored.ThumbnailSize > 0)
        sizes += QStringLiteral("; Thumb Length=%1").arg(stored.ThumbnailSize);
    log_.Step(sizes);
    // Counted now, but taken back by LoseUncommitted if the next commit fails, which is why the
    // path is kept too.
    ++imported_;
    uncommitted_.append(path);
    CommitWhenDue();
}

// The body, then the thumbnail: each copied and written with its row, put in place at the
// batch's next commit. A failed body leaves the rest to the caller, which takes the document
// back; a thumbnail that cannot be stored leaves the document without one.
TFolderTreeImport::StoredFiles TFolderTreeImport::StoreFiles(int documentId,
                                                             const QString& directory,
                                                             const QString& name,
                                                             const QString& thumbnailName)
{
    StoredFiles stored;
    // A non-negative result is the body's byte count. The extension is cut to 10 characters.
    stored.Result =
        dbpack_.FileToDocumentBody(Who(), documentId, directory + name,
                                   Checked(StoredExtension(name), 10, QStringLiteral("Extension")));
    if (stored.Result < 0)
        return stored;
    stored.BodySize = stored.Result;
    // A blank thumbnail name means the document has none. Any other name must be a plain, non-link
    // file in the same directory.
    if (!thumbnailName.trimmed().isEmpty() && ThumbnailOfThisFolder(directory, thumbnailName))
        stored.ThumbnailSize = StoreThumbnail(documentId, directory, thumbnailName);
    return stored;
}

// Returns the thumbnail's byte count, or 0 on failure, so the document is kept and the caller logs
// no thumbnail length.
int TFolderTreeImport::StoreThumbnail(int documentId, const QString& directory,
                                      const QString& thumbnailName)
{
    const QString path = directory + thumbnailName;
    const int result = dbpack_.FileToThumbnail(
        Who(), documentId, path,
        Checked(StoredExtension(thumbnailName), 10, QStringLiteral("Extension")));
    if (result >= 0)
        return result;
    QString reason = dbpack_.LastFileError();
    // Falls back to the archive's error text for the code when no file error was recorded.
    if (reason.isEmpty())
        reason = ArchiveErrorText(dbpack_.ErrorTexts, result);
    log_.Step(QStringLiteral(": Thumb2BLOB Error # %1; thumbnail not stored: ").arg(result) +
              Quoted(path) + QStringLiteral(": ") + reason);
    return 0;
}

// Whether the file can become a body, found out before its document is made.
bool TFolderTreeImport::CanStore(const QFileInfo& file)
{
    // Uses the same error codes the body upload reports, logged under its name, so the log reads
    // alike either way.
    int result = 0;
    if (file.size() > TDbpack::kLargestBody)
        result = TDbpack::kBodyTooLarge;
    else if (!file.isReadable())
        result = TDbpack::kMissingRecord;
    if (result < 0)
        log_.Step(QStringLiteral(": FiletoBLOB Error # %1").arg(result));
    return result >= 0;
}

// Together with PlainFileName, this keeps a descriptor from pointing the thumbnail at a link, a
// directory or a file elsewhere.
bool TFolderTreeImport::ThumbnailOfThisFolder(const QString& directory,
                                              const QString& thumbnailName)
{
    const QFileInfo info(directory + thumbnailName);
    if (PlainFileName(thumbnailName) && !info.isSymLink() && info.isFile())
        return true;
    log_.Step(QStringLiteral(": Thumb2BLOB Error: not a file of this folder: ") +
              Quoted(thumbnailName));
    return false;
}

// Keeps the first capacity characters and logs the whole original: a 35-character code with
// capacity 30 keeps 30 and writes one "cut" line.
QString TFolderTreeImport::Checked(const QString& text, int capacity, const QString& what)
{
    if (text.size() > capacity)
        log_.Step(QStringLiteral(": %1 longer than %2 characters, cut: ").arg(what).arg(capacity) +
                  Quoted(text));
    return text.left(capacity);
}

int TFolderTreeImport::LifeState(int stored)
{
    return stored >= kFirstLifeState && stored <= kLastLifeState ? stored : kFirstLifeState;
}

// Time-based: called after each folder and each stored document, it commits only when a unit is
// open and CommitIntervalMs has passed since that unit opened.
void TFolderTreeImport::CommitWhenDue()
{
    if (operation_ && sinceCommit_.elapsed() >= CommitIntervalMs)
        Commit(true);
}

// Commits what the batch stored since its last commit; a batch with more to do then opens its
// next unit of work, the last commit none (the failure it may report stays readable).
void TFolderTreeImport::Commit(bool moreToDo)
{
    // With no unit open there is nothing to commit.
    if (!operation_)
        return;
    // The batch keeps every file stored whole, also when another one failed.
    const int result = operation_->FinishKeepingWork(0);
    // A failed commit counts the uncommitted paths as lost. The list is then cleared in any case,
    // and the old unit is released before a new one opens.
    if (result < 0)
        LoseUncommitted(result, moreToDo);
    uncommitted_.clear();
    operation_.reset();
    if (moreToDo)
        OpenUnitOfWork();
}

void TFolderTreeImport::OpenUnitOfWork()
{
    // Restarts the commit timer, so each interval counts from the opening of its unit.
    operation_ = std::make_unique<TDbpack::OperationScope>(dbpack_);
    sinceCommit_.start();
}

// When the rows of a file that failed cannot be taken back, the batch drops everything since
// its last commit, so that no document is kept half made.
void TFolderTreeImport::DropUncommitted(int result)
{
    log_.Step(QStringLiteral(": DeleteDocument Error # %1").arg(result));
    operation_->Finish(result);
    LoseUncommitted(result, true);
    uncommitted_.clear();
    OpenUnitOfWork();
}

// After a failed commit the archive holds what the last good one wrote: the files imported
// since are not counted, and an import with more to do stops, since the folders it was
// filling may be gone.
void TFolderTreeImport::LoseUncommitted(int result, bool moreToDo)
{
    // Every path stored since the last commit is logged as not imported and taken off imported_.
    // The import stops only when there is more to do and it is not already stopped.
    QString line = QStringLiteral(": Commit Error # %1; the last changes are lost").arg(result);
    if (!dbpack_.LastSaveError().isEmpty())
        line += QStringLiteral(": ") + dbpack_.LastSaveError();
    log_.Step(line);
    for (const QString& path : std::as_const(uncommitted_))
        log_.Step(QStringLiteral(": Not imported: ") + Quoted(path));
    imported_ -= int(uncommitted_.size());
    if (moreToDo && !stopped_) {
        stopped_ = true;
        log_.Step(QStringLiteral(": Import stopped"));
    }
}

bool TFolderTreeImport::ShouldStop(const QString& where)
{
    // Once stopped, StopRequested is not asked again, and an empty StopRequested never stops the
    // import.
    if (!stopped_ && StopRequested && StopRequested()) {
        stopped_ = true;
        log_.Step(QStringLiteral(": Import stopped before ") + where);
    }
    return stopped_;
}
