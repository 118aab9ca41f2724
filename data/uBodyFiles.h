#pragma once

#include <QString>

// Names of the body files: one plain file per document body, thumbnail or template body,
// kept in the body folder "BLOBs" inside the table folder.
namespace BodyFiles {

inline constexpr auto kBufferFileName = "Buffr.blb";
inline constexpr auto kDocumentBodyPrefix = "DNT";
inline constexpr auto kThumbnailPrefix = "THB";
inline constexpr auto kTemplateBodyPrefix = "SHL";
inline constexpr auto kPlainBodyPrefix = "STN";
inline constexpr auto kBodyFileExtension = ".blb";

// The body folder inside a table folder, ending in exactly one "/".
QString BlobFolder(const QString& tableFolder);
// blobFolder + prefix + the id in decimal + ".blb" (document 1201: "DNT1201.blb").
QString BlobFile(const QString& blobFolder, const QString& prefix, int id);
QString DocumentBodyFile(const QString& blobFolder, int documentId);
QString ThumbnailFile(const QString& blobFolder, int documentId);
QString TemplateBodyFile(const QString& blobFolder, int templateDocumentId);
QString PlainBlobFile(const QString& blobFolder, int id);
QString BufferFile(const QString& blobFolder);

// The body folder, opened once so that the sizes of many body files are asked without
// walking the folder's path for each file. A folder that cannot be opened leaves the handle
// closed; the caller then asks by path.
class FolderHandle
{
public:
    explicit FolderHandle(const QString& blobFolder);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool IsOpen() const { return descriptor_ >= 0; }
    // The size of prefix + id + ".blb" in the folder; 0 for a missing file, a link or a
    // special file, none of which is the archive's own body.
    qint64 OwnFileSize(const char* prefix, int id) const;

private:
    int descriptor_ = -1;
};

// The size of the plain file at path, with the same rule as FolderHandle::OwnFileSize.
qint64 OwnFileSize(const QString& path);

} // namespace BodyFiles
