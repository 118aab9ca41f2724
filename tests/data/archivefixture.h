#pragma once

#include "platform/dataset/table.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <map>
#include <memory>
#include <set>

// Writes an archive with all sixteen table files, every one empty, below programFolder
// ("DBfiles/" and "DBfiles/BLOBs/"). Returns false and sets *error when a write fails.
bool WriteEmptyArchive(const QString& programFolder, QString* error = nullptr);

// A throw-away archive in a temporary folder that tests fill row by row before loading it.
class TestArchive
{
public:
    TestArchive();

    bool IsValid() const { return valid_; }
    QString ProgramFolder() const { return dir_.path(); }
    QString TableFolder() const { return dir_.path() + QStringLiteral("/DBfiles/"); }
    QString BlobFolder() const { return TableFolder() + QStringLiteral("BLOBs/"); }
    QString TablePath(const QString& table) const { return TableFolder() + table + ".xml"; }

    // Appends a row (column name -> value; missing columns stay null) and rewrites the file,
    // unless a Batch is open.
    void AddRow(const QString& table, const QVariantMap& values);
    // While one is open, AddRow leaves the files alone; the tables it changed are written when
    // the last one closes. For fixtures of thousands of rows.
    class Batch
    {
    public:
        explicit Batch(TestArchive& archive) : archive_(archive) { ++archive_.openBatches_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TestArchive& archive_;
    };
    // Writes a body file of the given size into the body folder.
    void WriteBlob(const QString& fileName, int size) const;

private:
    QTemporaryDir dir_;
    std::map<QString, std::unique_ptr<vardomel::Table>> tables_;
    bool valid_ = false;
    int openBatches_ = 0;
    std::set<QString> unsavedTables_;
};
