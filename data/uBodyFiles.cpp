#include "data/uBodyFiles.h"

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

} // namespace BodyFiles
