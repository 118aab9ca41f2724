#pragma once

#include "platform/core/datetime.h"
#include "platform/dataset/table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace vardomel::mkarchive {

// The sixteen tables of a new archive in memory, with their full column definitions, and
// the body files that go with their rows. Nothing touches the disk until SaveArchive.
class ArchiveTables
{
public:
    struct BlobFile
    {
        QString fileName; // "DNT301.blb", "THB401.blb", ...
        QByteArray bytes;
    };

    ArchiveTables();
    ArchiveTables(const ArchiveTables&) = delete;
    ArchiveTables& operator=(const ArchiveTables&) = delete;

    QStringList TableNames() const;
    Table& Get(const QString& tableName); // throws DataSetError for an unknown name
    const Table& Get(const QString& tableName) const;

    // The id a newly written row takes, by the archive's id rules: the largest positive id
    // of the column + 100, or 101 when there is none. For FOLDERS and DOCUMENTS the largest
    // counts only when it is above 100 (system folders, libraries, the plans folder and plan
    // 100 never come from the rule).
    qint32 NextId(const QString& tableName, const QString& idColumn) const;

    // Stores bytes as the body of a document: the file "DNT<id>.blb" and its TEXTDOCS row.
    void AttachDocumentBody(qint32 documentId, const QByteArray& bytes, const QString& extension);
    // Stores bytes as the thumbnail of a document: "THB<id>.blb" and its TXTHUMBS row.
    void AttachThumbnail(qint32 documentId, const QByteArray& bytes, const QString& extension);
    // Stores bytes as the body of a template document: "SHL<id>.blb" and its TEMPLBODIES row.
    void AttachTemplateBody(qint32 templateDocumentId, const QByteArray& bytes,
                            const QString& extension);

    const std::vector<BlobFile>& BlobFiles() const { return blobs_; }

private:
    std::map<QString, std::unique_ptr<Table>> tables_;
    std::vector<BlobFile> blobs_;
};

// Appends one row to a table and sets its columns by name; unset columns stay null.
// Unknown columns throw DataSetError, which the archive writer turns into an error text.
class RowBuilder
{
public:
    explicit RowBuilder(Table& table);

    RowBuilder& Int(QStringView column, qint32 value);
    RowBuilder& Float(QStringView column, double value);
    RowBuilder& Text(QStringView column, const QString& value);
    RowBuilder& When(QStringView column, TDateTime value);

private:
    Table& table_;
    int slot_;
};

// The body file names of the archive ("DNT" + id + ".blb", "THB" + id + ".blb").
QString DocumentBodyFileName(qint32 documentId);
QString ThumbnailFileName(qint32 documentId);

// The stored form of a body extension: trimmed, without leading dots, upper case ("JPG").
QString StoredExtension(const QString& extension);

} // namespace vardomel::mkarchive
