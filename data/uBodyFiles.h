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

} // namespace BodyFiles
