#include "data/ulpkgArch.h"

#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "platform/core/ownfolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <utility>

namespace {

constexpr int kBusy = TDbpack::kBusy;
constexpr int kNotConnected = TDbpack::kNotConnected;
constexpr int kStoreFailed = TDbpack::kCopyFailed; // an upload that failed while storing

} // namespace

TlpkgArch::TlpkgArch(TfrmArchParameters& cache, TDbpack& dbpack, TAboutBox& aboutBox)
    : cache_(cache), dbpack_(dbpack), aboutBox_(aboutBox)
{
    if (!aboutBox_.TempFolder.isEmpty()) {
        DeleteFolderTree(aboutBox_.TempFolder);
        vardomel::EnsureOwnFolder(aboutBox_.TempFolder);
    }
    if (!cache_.Package())
        cache_.AttachPackage(this); // the first facade is the program's
}

TlpkgArch::~TlpkgArch()
{
    if (cache_.Package() == this)
        cache_.AttachPackage(nullptr);
}

bool TlpkgArch::Connected() const
{
    return !dbpack_.Disconnected;
}

int TlpkgArch::ActingUser() const
{
    return cache_.CurrentEmployee.EMPID;
}

// ---- lists ----

int TlpkgArch::GetDepartments(TDeptmentList* list)
{
    if (!list)
        return 0;
    FreeDeptmentList(*list);
    if (!Connected() || cache_.Busy)
        return 0;
    BusyScope busy(cache_.Busy);
    return dbpack_.GetDepartments(*list);
}

int TlpkgArch::GetEmployees(TEmployeeList* list)
{
    if (!list)
        return 0;
    FreeEmployeeList(*list);
    if (!Connected())
        return kNotConnected;
    if (cache_.Busy)
        return kBusy;
    BusyScope busy(cache_.Busy);
    return dbpack_.GetEmployees(*list);
}

// ---- transfers ----

int TlpkgArch::RunTransfer(const TransferRequest& request)
{
    if (!RunTransferDialog)
        return kBusy; // no dialog: the transfer never started
    const int result = RunTransferDialog(request);
    dbpack_.TakeFileErrorOfWorker();
    return result;
}

int TlpkgArch::FileToBuffer(const QString& fileName)
{
    if (cache_.Busy)
        return kBusy;
    TransferRequest request;
    request.Mode = DiskFileToBuffer;
    request.FileName = fileName;
    return RunTransfer(request);
}

int TlpkgArch::BufferToFile(const QString& fileName)
{
    if (cache_.Busy)
        return kBusy;
    TransferRequest request;
    request.Mode = BufferToDiskFile;
    request.FileName = fileName;
    return RunTransfer(request);
}

int TlpkgArch::StreamToBuffer(const QByteArray* stream)
{
    if (!stream || cache_.Busy)
        return kBusy;
    if (stream->size() <= 0)
        return int(stream->size());
    TransferRequest request;
    request.Mode = StreamToBufferFile;
    request.SourceStream = stream;
    return RunTransfer(request);
}

int TlpkgArch::BufferToStream(QByteArray* stream)
{
    if (!stream || cache_.Busy)
        return kBusy;
    TransferRequest request;
    request.Mode = BufferFileToStream;
    request.TargetStream = stream;
    return RunTransfer(request);
}

// Whether the body file is large enough that copying it could freeze the window.
bool TlpkgArch::LargeBody(int type, int id) const
{
    QString path;
    if (type == DocumentBody)
        path = BodyFiles::DocumentBodyFile(dbpack_.BlobFolder, id);
    else if (type == Thumbnail)
        path = BodyFiles::ThumbnailFile(dbpack_.BlobFolder, id);
    else
        path = BodyFiles::PlainBlobFile(dbpack_.BlobFolder, id);
    const QFileInfo body(path);
    return body.isFile() && body.size() > TDbpack::kCopyChunk;
}

// The copy of a body of the given type into the buffer file, for a transfer to run.
std::function<int(TDbpack::CopyProgress*)> TlpkgArch::BodyFiller(int type, int id)
{
    const int who = ActingUser();
    return [this, type, id, who](TDbpack::CopyProgress* progress) {
        switch (type) {
        case DocumentBody:
            return dbpack_.DocumentBodyToBuffer(who, id, progress);
        case Thumbnail:
            return dbpack_.ThumbnailToBuffer(who, id, progress);
        case PlainBody:
            return dbpack_.PlainBlobToBuffer(who, id, progress);
        default:
            return kBusy;
        }
    };
}

int TlpkgArch::TransferRequest::FillThen(TDbpack::CopyProgress* progress,
                                         const std::function<int()>& copy) const
{
    if (FillBuffer) {
        const int filled = FillBuffer(progress);
        if (filled < FillBufferMinimum)
            return filled;
    }
    return copy();
}

// A body copied into the buffer file and from there to a file (mode 2) or a stream (mode
// 4), both copies in one transfer.
int TlpkgArch::RunDownload(int mode, int type, int id, const QString& fileName, QByteArray* stream,
                           int fillMinimum)
{
    if (mode == BufferToDiskFile)
        return DownloadToFile(type, id, fileName, fillMinimum);
    TransferRequest request;
    request.Mode = mode;
    request.FileName = fileName;
    request.TargetStream = stream;
    if (LargeBody(type, id)) {
        request.FillBuffer = BodyFiller(type, id);
        request.FillBufferMinimum = fillMinimum;
    } else {
        // A small, empty or missing body is copied at once, and a failure shows no dialog.
        int filled = 0;
        {
            BusyScope busy(cache_.Busy);
            filled = BodyFiller(type, id)(nullptr);
        }
        if (filled < fillMinimum)
            return filled;
    }
    return RunTransfer(request);
}

// A body copied straight into a disk file, in one copy on the dialog's worker. A missing
// body, or one smaller than minimum, ends the download before the dialog opens with what
// copying it into the buffer file would have given.
int TlpkgArch::DownloadToFile(int type, int id, const QString& fileName, int minimum)
{
    if (type != DocumentBody && type != Thumbnail && type != PlainBody)
        return kBusy;
    const QString body = dbpack_.TransferBodyFile(type, id);
    const QFileInfo info(body);
    if (!info.exists() && !info.isSymLink())
        return TDbpack::kMissingRecord;
    if (info.isFile() && !info.isSymLink() && info.size() < minimum)
        return int(info.size());
    TransferRequest request;
    request.Mode = BufferToDiskFile;
    request.FileName = fileName;
    request.CopyFile = [this, body, fileName](TDbpack::CopyProgress* progress) {
        return dbpack_.CopyBlobFile(body, fileName, progress);
    };
    return RunTransfer(request);
}

int TlpkgArch::DownloadToStream(int type, int id, QByteArray* stream)
{
    if (!stream || cache_.Busy)
        return kBusy;
    return RunDownload(BufferFileToStream, type, id, {}, stream, 0);
}

int TlpkgArch::DownloadDocumentBody(int id, const QString& fileName)
{
    if (cache_.Busy)
        return kBusy;
    return RunDownload(BufferToDiskFile, DocumentBody, id, fileName, nullptr, 0);
}

// One pass of DownloadBody: a body (type 1) or thumbnail (type 2) into a disk file. Every
// failure is shown; an empty body counts as one, so no empty file is written for it.
int TlpkgArch::DownloadPass(int type, int id, const QString& file)
{
    const int result = RunDownload(BufferToDiskFile, type, id, file, nullptr, 1);
    if (result <= 0)
        dbpack_.ShowError(result);
    return result;
}

int TlpkgArch::DownloadBody(int type, int id, const QString& bodyFile, const QString& thumbnailFile)
{
    if (cache_.Busy)
        return kBusy;
    int result = 0;
    if (type == DocumentBody || type == BodyAndThumbnail)
        result = DownloadPass(DocumentBody, id, bodyFile);
    if (type == Thumbnail || type == BodyAndThumbnail)
        result = DownloadPass(Thumbnail, id, thumbnailFile);
    return result;
}

// Makes an old version first when the document keeps versions (its page-1 attribute of
// kind 991 above 0). Returns 0 or the failed result, already shown.
int TlpkgArch::KeepOldVersionFirst(int id)
{
    const TATTRIBUTES* keep = FindAttributeByKind(cache_.AttributeCache, TDbpack::kKeepVersionsKind,
                                                  id, TDbpack::kDocumentObject);
    if (!keep || keep->ATRINTG <= 0)
        return 0;
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        result = dbpack_.NewVersion(ActingUser(), id, QString());
    }
    if (result < 0) {
        dbpack_.ShowError(result);
        return result;
    }
    return 0;
}

int TlpkgArch::StoreBuffer(int id, const QString& extension, int type)
{
    BusyScope busy(cache_.Busy);
    try {
        switch (type) {
        case DocumentBody:
            return dbpack_.BufferToDocumentBody(ActingUser(), id, extension);
        case Thumbnail:
            return dbpack_.BufferToThumbnail(ActingUser(), id, extension);
        case TemplateBody:
            return dbpack_.BufferToTemplateBody(ActingUser(), id, extension);
        case PlainBody:
            return dbpack_.BufferToPlainBlob(ActingUser(), id);
        default:
            return 0;
        }
    } catch (const std::exception&) {
        return kStoreFailed;
    }
}

// The upload road around store: the busy check, the old version first, the failure shown.
int TlpkgArch::StoreUpload(int id, int type, const std::function<int()>& store)
{
    if (cache_.Busy)
        return kBusy;
    // The old version and the new body are one unit of work: a failed store keeps no version.
    TDbpack::OperationScope operation(dbpack_);
    if (type == DocumentBody) {
        if (const int result = KeepOldVersionFirst(id); result < 0)
            return operation.Finish(result);
    }
    const int result = operation.Finish(store());
    if (result < 0)
        dbpack_.ShowError(result);
    return result;
}

int TlpkgArch::UploadBody(int id, const QString& extension, int type)
{
    return StoreUpload(id, type,
                       [&] { return StoreBuffer(id, extension.trimmed().toUpper(), type); });
}

// ---- uploads in one copy ----

TlpkgArch::StagedBody::~StagedBody()
{
    Discard();
}

void TlpkgArch::StagedBody::Discard()
{
    if (!path_.isEmpty())
        vardomel::RemoveOwnFile(std::exchange(path_, {}));
}

int TlpkgArch::FileToBody(const QString& fileName, int type, int id, StagedBody& staged)
{
    staged.Discard();
    if (cache_.Busy)
        return kBusy;
    const QString body = dbpack_.TransferBodyFile(type, id);
    if (body.isEmpty())
        return kBusy;
    // Written on the dialog's worker, read here once the dialog has ended it.
    auto stagedPath = std::make_shared<QString>();
    TransferRequest request;
    request.Mode = DiskFileToBuffer;
    request.FileName = fileName;
    request.CopyFile = [this, fileName, body, stagedPath](TDbpack::CopyProgress* progress) {
        return dbpack_.StageBodyFile(fileName, body, progress, stagedPath.get());
    };
    const int result = RunTransfer(request);
    staged.path_ = *stagedPath;
    if (result < 0) {
        staged.Discard(); // copied, but the user logged off meanwhile
        return result;
    }
    staged.type_ = type;
    staged.id_ = id;
    staged.size_ = result;
    return result;
}

int TlpkgArch::UploadBody(int id, const QString& extension, int type, StagedBody& staged)
{
    if (staged.IsEmpty() || staged.type_ != type || staged.id_ != id)
        return TDbpack::kWrongParameters;
    return StoreUpload(id, type, [&] {
        BusyScope busy(cache_.Busy);
        try {
            return dbpack_.StoreStagedBody(type, id, extension.trimmed().toUpper(),
                                           std::exchange(staged.path_, {}), staged.size_);
        } catch (const std::exception&) {
            return kStoreFailed;
        }
    });
}

// ---- log-off ----

void TlpkgArch::Disconnect()
{
    if (Connected()) {
        constexpr int kModalOk = 1;
        if (!cache_.OpenedDocuments.empty() && RunOpenedDocumentsDialog &&
            RunOpenedDocumentsDialog() == kModalOk)
            return; // the user went back to an opened document: no log-off
        dbpack_.LogOff();
    }
    aboutBox_.SavedUserName.clear();
    aboutBox_.SavedPassword.clear();
    aboutBox_.SavedAlias.clear();
    cache_.CurrentEmployee.InitEmployee();
}
