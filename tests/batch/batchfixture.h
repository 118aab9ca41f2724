/*
 * Shared groundwork for the batch tests. It is a gtest fixture that logs a demo session on, finds
 * the Projects folder by its path from the root folders, and builds folders and documents in the
 * archive through the pack. A document gets its body and thumbnail in two steps: the bytes are
 * written to the pack's buffer file, then the pack is asked to take the buffer into the document,
 * so StoreBuffer must run just before each BufferTo call. RunExport and CachedFolder go through
 * the session cache. FoldersBelow, DocumentsIn, BodyOf and ThumbnailOf read the tables and blob
 * files, so tests can compare what an export or import wrote with what is stored.
 */
#pragma once

#include "../cache/cachefixture.h"

#include "data/uBodyFiles.h"
#include "data/uFolderTreeExport.h"
#include "platform/ini/inifile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

inline constexpr int kActiveState = 1503;
inline constexpr int kOldVersion = 1546;

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields the text <missing> instead of an empty array, so a test
    // can tell an absent blob from an empty one. For example, the thumbnail of a document that has
    // none compares equal to "<missing>".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline QStringList Entries(const QString& directory)
{
    // Hidden entries are listed and the dot entries are dropped, sorted by name, so names such as
    // $Folder$.fdc or a dot-file appear in a fixed order for comparison.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// A null Body or Thumbnail stores nothing, while an empty but non-null QByteArray("") still stores
// an empty body. An older version sets LifeState to kOldVersion and Successor to the current
// document's id.
struct NewDocument
{
    QString Code;
    QByteArray Body;
    QString BodyExtension;
    QByteArray Thumbnail;
    QString ThumbnailExtension;
    int LifeState = kActiveState;
    int Successor = -1;
};

class BatchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.IsValid());
        ASSERT_TRUE(target.isValid());
        ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
        // The root folders must be cached before OpenFolderPath can walk down from them.
        cache().LoadRootFolders();
        const TFOLDER* project = OpenFolderPath(cache(), {"Main library", "NORDA", "Projects"});
        ASSERT_NE(project, nullptr);
        projectId = project->FOLDID;
    }

    TfrmArchParameters& cache() { return *session.Cache; }
    TDbpack& pack() { return *session.Dbpack; }
    int who() const { return session.Cache->CurrentEmployee.EMPID; }

    int AddFolder(int parentId, const QString& code, int order = 1)
    {
        // The name is derived from the code, so code Tree gives "Tree name", and p3 and p4 are the
        // values the export writes to its descriptor as FOLDPAR3 and FOLDPAR4.
        const int id = pack().NewFolder(who(), parentId, -1, kActiveState, code, code + " name",
                                        "p3", "p4", order, 1);
        EXPECT_GT(id, 0) << code.toStdString();
        return id;
    }

    void StoreBuffer(const QByteArray& bytes)
    {
        QFile buffer(pack().BufferFilePath());
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly | QIODevice::Truncate));
        buffer.write(bytes);
    }

    int AddDocument(int folderId, const NewDocument& document, int order)
    {
        const int id =
            pack().NewDocument(who(), folderId, -1, -1, document.Code, document.Code + " long name",
                               order, document.LifeState, document.Successor);
        EXPECT_GT(id, 0) << document.Code.toStdString();
        // The test is isNull rather than isEmpty, so an empty body is still stored through the
        // buffer.
        if (!document.Body.isNull()) {
            StoreBuffer(document.Body);
            EXPECT_GE(pack().BufferToDocumentBody(who(), id, document.BodyExtension), 0);
        }
        if (!document.Thumbnail.isNull()) {
            StoreBuffer(document.Thumbnail);
            EXPECT_GE(pack().BufferToThumbnail(who(), id, document.ThumbnailExtension), 0);
        }
        return id;
    }

    TFOLDER CachedFolder(int folderId)
    {
        // Loading the children first refreshes the cache, so the copy and any exporter see current
        // rows. A default TFOLDER comes back when the id is not in the cache.
        cache().LoadFolderChildren(folderId);
        const TFOLDER* folder = cache().FolderCache.FindById(folderId);
        return folder ? *folder : TFOLDER();
    }

    QStringList RunExport(int folderId, TFolderTreeExport* exporter = nullptr)
    {
        TFolderTreeExport own(cache(), pack());
        // A caller's exporter lets a test set StopRequested before the run and read Stopped after
        // it. LoadTree must come before Run.
        TFolderTreeExport& used = exporter ? *exporter : own;
        const TFOLDER folder = CachedFolder(folderId);
        used.LoadTree(folderId);
        used.Run(folder, target.path());
        return used.Log();
    }

    // The archive's rows, read from the tables rather than the session cache, by code.
    std::map<QString, TFOLDER> FoldersBelow(int parentId)
    {
        TFolderList list;
        pack().SelectByFilter(TDbpack::FOLDERS_CODE,
                              QStringLiteral("FOLDMASTERID = %1").arg(parentId), list);
        std::map<QString, TFOLDER> byCode;
        for (const auto& folder : list)
            byCode[folder->FOLDCODE] = *folder;
        return byCode;
    }
    std::map<QString, TDOCUMENT> DocumentsIn(int folderId)
    {
        TDocumentList list;
        pack().SelectByFilter(TDbpack::DOCUMENTS_CODE,
                              QStringLiteral("DOCFOLDID = %1").arg(folderId), list);
        // Keyed by local code, so when two rows share a code, the one later in the select's order
        // overwrites the earlier.
        std::map<QString, TDOCUMENT> byCode;
        for (const auto& document : list)
            byCode[document->DOCCODELOCAL] = *document;
        return byCode;
    }
    QByteArray BodyOf(int documentId)
    {
        return ReadAll(BodyFiles::DocumentBodyFile(pack().BlobFolder, documentId));
    }
    QByteArray ThumbnailOf(int documentId)
    {
        return ReadAll(BodyFiles::ThumbnailFile(pack().BlobFolder, documentId));
    }

    DemoSession session;
    QTemporaryDir target;
    int projectId = -1;
};
