#include "tools/mkarchive/archivetables.h"
#include "tools/mkarchive/mkarchive.h"

#include "data/uTableSchema.h"
#include "platform/core/atomicfile.h"
#include "platform/core/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace vardomel::mkarchive {

namespace {

// The demo's rows of the base archive carry this time, so that two demo archives match.
// A function, not a global: the date routines may not be ready during static start-up.
TDateTime DemoCreated()
{
    return EncodeDateTime(2024, 1, 8, 9, 0, 0);
}

QString TableFileName(const QString& tableName)
{
    return tableName + QStringLiteral(".xml");
}

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool RefuseExisting(const QString& dir, QString* error)
{
    return Fail(error, QStringLiteral("\"%1\" already holds an archive; nothing was written.")
                           .arg(QDir::toNativeSeparators(ProgramFolder::DataFolder(dir))));
}

bool MakeFolder(const QString& path, QString* error)
{
    if (QDir().mkpath(path))
        return true;
    return Fail(
        error,
        QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(path)));
}

bool CheckWritable(const QString& dir, QString* error)
{
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return Fail(error, QStringLiteral("\"%1\" exists and is not a folder.")
                               .arg(QDir::toNativeSeparators(dir)));
    if (!MakeFolder(dir, error))
        return false;
    if (!QFileInfo(dir).isWritable())
        return Fail(error, QStringLiteral("The folder \"%1\" is not writable.")
                               .arg(QDir::toNativeSeparators(dir)));
    return true;
}

bool WriteBlobFiles(const ArchiveTables& tables, const QString& blobFolder, QString* error)
{
    for (const ArchiveTables::BlobFile& blob : tables.BlobFiles()) {
        if (!WriteFileAtomically(blobFolder + QLatin1Char('/') + blob.fileName, blob.bytes, error))
            return false;
    }
    return true;
}

bool WriteTableFiles(const ArchiveTables& tables, const QString& dataFolder, QString* error)
{
    for (const QString& name : tables.TableNames()) {
        if (!tables.Get(name).SaveToFile(dataFolder + QLatin1Char('/') + TableFileName(name),
                                         error))
            return false;
    }
    return true;
}

bool BuildAndSave(const QString& dir, const ArchiveOptions& options, bool withDemo, QString* error)
{
    if (ArchiveExists(dir))
        return RefuseExisting(dir, error);
    try {
        ArchiveTables tables;
        ArchiveOptions baseOptions = options;
        if (withDemo && !baseOptions.createdAt)
            baseOptions.createdAt = DemoCreated();
        if (!FillBaseArchive(tables, baseOptions, error))
            return false;
        if (withDemo)
            FillDemoArchive(tables);
        return SaveArchive(tables, dir, error);
    } catch (const DataSetError& failure) {
        return Fail(error, QStringLiteral("Cannot build the archive tables: %1")
                               .arg(QString::fromUtf8(failure.what())));
    }
}

} // namespace

bool ArchiveExists(const QString& dir)
{
    const QString dataFolder = ProgramFolder::DataFolder(dir);
    for (const QString& name : TableSchema::TableNames()) {
        if (QFileInfo::exists(dataFolder + QLatin1Char('/') + TableFileName(name)))
            return true;
    }
    return false;
}

bool SaveArchive(const ArchiveTables& tables, const QString& dir, QString* error)
{
    if (ArchiveExists(dir))
        return RefuseExisting(dir, error);
    if (!CheckWritable(dir, error))
        return false;
    const QString dataFolder = ProgramFolder::DataFolder(dir);
    const QString blobFolder = dataFolder + QStringLiteral("/BLOBs");
    if (!MakeFolder(blobFolder, error) || !ProgramFolder::CreateWorkingFolders(dir, error))
        return false;
    // Bodies first: a failure part-way leaves no table file, so the folder is not taken for
    // an archive and the command can simply be run again.
    return WriteBlobFiles(tables, blobFolder, error) && WriteTableFiles(tables, dataFolder, error);
}

bool WriteArchive(const QString& dir, const ArchiveOptions& options, QString* error)
{
    return BuildAndSave(dir, options, options.demo, error);
}

bool WriteEmptyArchive(const QString& dir, const ArchiveOptions& options, QString* error)
{
    return BuildAndSave(dir, options, false, error);
}

} // namespace vardomel::mkarchive
