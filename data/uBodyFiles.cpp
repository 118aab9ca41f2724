#include "data/uBodyFiles.h"

#include <QFile>

#include <charconv>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BodyFiles {
namespace {

QString WithOneTrailingSlash(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/');
}

} // namespace

QString BlobFolder(const QString& tableFolder)
{
    return WithOneTrailingSlash(WithOneTrailingSlash(tableFolder) + QStringLiteral("BLOBs"));
}

QString BlobFile(const QString& blobFolder, const QString& prefix, int id)
{
    return blobFolder + prefix + QString::number(id) + QLatin1String(kBodyFileExtension);
}

QString DocumentBodyFile(const QString& blobFolder, int documentId)
{
    return BlobFile(blobFolder, QLatin1String(kDocumentBodyPrefix), documentId);
}

QString ThumbnailFile(const QString& blobFolder, int documentId)
{
    return BlobFile(blobFolder, QLatin1String(kThumbnailPrefix), documentId);
}

QString TemplateBodyFile(const QString& blobFolder, int templateDocumentId)
{
    return BlobFile(blobFolder, QLatin1String(kTemplateBodyPrefix), templateDocumentId);
}

QString PlainBlobFile(const QString& blobFolder, int id)
{
    return BlobFile(blobFolder, QLatin1String(kPlainBodyPrefix), id);
}

QString BufferFile(const QString& blobFolder)
{
    return blobFolder + QLatin1String(kBufferFileName);
}

FolderHandle::FolderHandle(const QString& blobFolder)
    : descriptor_(
          ::open(QFile::encodeName(blobFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

FolderHandle::~FolderHandle()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

namespace {

qint64 PlainFileSize(const struct stat& info)
{
    return S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
}

} // namespace

qint64 FolderHandle::OwnFileSize(const char* prefix, int id) const
{
    char name[64]; // a prefix of up to 32 characters, the id and the extension
    const std::size_t prefixLength = std::strlen(prefix);
    if (descriptor_ < 0 || prefixLength > 32)
        return 0;
    std::memcpy(name, prefix, prefixLength);
    char* end = std::to_chars(name + prefixLength, name + 48, id).ptr;
    std::memcpy(end, kBodyFileExtension, std::strlen(kBodyFileExtension) + 1);
    struct stat info
    {
    };
    if (::fstatat(descriptor_, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    return PlainFileSize(info);
}

qint64 OwnFileSize(const QString& path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return PlainFileSize(info);
}

} // namespace BodyFiles
