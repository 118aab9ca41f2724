#include "data/ulpkgArch.h"

#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"

#include <QByteArray>
#include <QDir>

#include <exception>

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
        QDir().mkpath(aboutBox_.TempFolder);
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
    return RunTransferDialog(request);
}

int TlpkgArch::FileToBuffer(const QString& fileName)
{
    if (cache_.Busy)
        return kBusy;
    return RunTransfer({DiskFileToBuffer, fileName, nullptr, nullptr});
}

int TlpkgArch::BufferToFile(const QString& fileName)
{
    if (cache_.Busy)
        return kBusy;
    return RunTransfer({BufferToDiskFile, fileName, nullptr, nullptr});
}

int TlpkgArch::StreamToBuffer(const QByteArray* stream)
{
    if (!stream || cache_.Busy)
        return kBusy;
    if (stream->size() <= 0)
        return int(stream->size());
    return RunTransfer({StreamToBufferFile, {}, stream, nullptr});
}

int TlpkgArch::BufferToStream(QByteArray* stream)
{
    if (!stream || cache_.Busy)
        return kBusy;
    return RunTransfer({BufferFileToStream, {}, nullptr, stream});
}

// Copies a body of the given type into the buffer file, under the busy flag.
int TlpkgArch::BodyToBuffer(int type, int id)
{
    BusyScope busy(cache_.Busy);
    switch (type) {
    case DocumentBody:
        return dbpack_.DocumentBodyToBuffer(ActingUser(), id);
    case Thumbnail:
        return dbpack_.ThumbnailToBuffer(ActingUser(), id);
    case PlainBody:
        return dbpack_.PlainBlobToBuffer(ActingUser(), id);
    default:
        return kBusy;
    }
}

int TlpkgArch::DownloadToStream(int type, int id, QByteArray* stream)
{
    if (cache_.Busy)
        return kBusy;
    const int result = BodyToBuffer(type, id);
    if (result < 0)
        return result;
    return BufferToStream(stream);
}

int TlpkgArch::DownloadDocumentBody(int id, const QString& fileName)
{
    if (cache_.Busy)
        return kBusy;
    const int result = BodyToBuffer(DocumentBody, id);
    if (result < 0)
        return result;
    return BufferToFile(fileName);
}

// One pass of DownloadBody: a body (type 1) or thumbnail (type 2) into a disk file. Every
// failure is shown; an empty body counts as one, so no empty file is written for it.
int TlpkgArch::DownloadPass(int type, int id, const QString& file)
{
    int result = BodyToBuffer(type, id);
    if (result <= 0) {
        dbpack_.ShowError(result);
        return result;
    }
    result = BufferToFile(file);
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

int TlpkgArch::UploadBody(int id, const QString& extension, int type)
{
    if (cache_.Busy)
        return kBusy;
    if (type == DocumentBody) {
        if (const int result = KeepOldVersionFirst(id); result < 0)
            return result;
    }
    const int result = StoreBuffer(id, extension.trimmed().toUpper(), type);
    if (result < 0)
        dbpack_.ShowError(result);
    return result;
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
