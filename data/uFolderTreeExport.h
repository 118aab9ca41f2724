#pragma once

#include "data/uClasses.h"
#include "data/uTransferLog.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDbpack;
class TfrmArchParameters;

namespace vardomel {
class IniFile;
}

// Copies an archive folder with its sub-folders and documents into a tree of disk
// directories: one directory per folder, one file per body, thumbnail and old version, and
// in every directory a folder descriptor "$Folder$.fdc" that the batch import reads back.
// Every step goes to the transfer log. Bodies are copied straight from the body folder, so
// one progress window can stand for the whole batch.
//
// No two names written into one directory are equal without regard to case, and no name
// replaces an entry that was there before: a clash gives the numbered name instead.
class TFolderTreeExport
{
public:
    static constexpr auto kDescriptorName = "$Folder$.fdc";
    static constexpr auto kFolderSection = "$Folder$";

    TFolderTreeExport(TfrmArchParameters& cache, TDbpack& dbpack);

    // Told before each folder and document; answering true ends the export there (the
    // user logged off or cancelled). The log says where it stopped.
    std::function<bool()> StopRequested;
    // Reads the folder's whole tree into the session cache; call it on the window's thread
    // before Run, which then only reads the cache and so may run on a worker thread.
    void LoadTree(int folderId);
    // The whole run: header lines, the folder's tree, the end lines.
    void Run(const TFOLDER& folder, const QString& targetDirectory);
    // Exports the folder into a new directory below parentDirectory.
    void ExportFolder(const QString& parentDirectory, const TFOLDER& folder);

    const QStringList& Log() const { return log_.Lines(); }
    // Its LineWritten is told each line as it is written.
    TTransferLog& TransferLog() { return log_; }
    bool Stopped() const { return stopped_; }

private:
    // The names a directory holds or will hold, compared without regard to case.
    class DirectoryNames
    {
    public:
        explicit DirectoryNames(const QString& directory);
        bool Taken(const QString& name) const;
        void Take(const QString& name);

    private:
        QSet<QString> folded_;
    };

    struct DocumentFileName
    {
        QString Base;
        QString BodyExtension;      // "" or "." + a safe extension
        QString ThumbnailExtension; // the same for the thumbnail
        QString BodyName() const { return Base + BodyExtension; }
        QString ThumbnailName() const;
    };

    void ExportFolderContents(const QString& directory, const TFOLDER& folder);
    bool HasContent(const TDOCUMENT& document) const;
    void WriteFolderSection(vardomel::IniFile& descriptor, const TFOLDER& folder);
    DocumentFileName MakeDocumentFileName(DirectoryNames& names, const TDOCUMENT& document) const;
    void ExportDocument(int isVersion, const QString& directory, vardomel::IniFile& descriptor,
                        const TDOCUMENT& document, const DocumentFileName& name);
    void CopyBody(const QString& source, const QString& target, qint64 size, const char* what);
    // The byte count, or a result code with *error naming the file and the reason.
    static int CopyOut(const QString& source, const QString& target, qint64 size, QString* error);

    QString FreeFolderName(const QString& parentDirectory, const TFOLDER& folder) const;
    // Copies, in FOLDLOCORDER and DOCLOCORDER order: a reload of the cache may replace records.
    std::vector<TFOLDER> SubFolders(int folderId) const;
    std::vector<TDOCUMENT> Documents(int folderId) const;
    bool ShouldStop(const QString& where);

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    TTransferLog log_;
    bool stopped_ = false;
    QSet<int> exported_;
};
