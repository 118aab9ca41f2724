#include "bench/pastebench.h"

#include "bench/benchtools.h"
#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kActing = 101;
constexpr int kBodyBytes = 2048;
constexpr int kPasteRounds = 11;
constexpr double kPasteTarget = 1.5;

int Field(const vardomel::Table& table, const char* column)
{
    return table.RequireField(QString::fromLatin1(column));
}

// The first two ordinary folders (id above 200) that are not each other's parent.
bool PickFolders(TdmFiles& files, int* source, int* target)
{
    const vardomel::Table& folders = files.TableOf(TdmFiles::FOLDERS_FILE);
    const int idField = Field(folders, "FOLDID");
    *source = *target = -1;
    for (int slot = folders.NextLiveSlot(0); slot < folders.SlotCount();
         slot = folders.NextLiveSlot(slot + 1)) {
        const int id = folders.AsInteger(slot, idField);
        if (id <= 200)
            continue;
        if (*source < 0)
            *source = id;
        else if (id != *source) {
            *target = id;
            return true;
        }
    }
    return false;
}

// Gathers documentCount documents into a new folder below parent, each with a body file;
// the change is committed before the paste is timed. Returns the new folder, or -1.
int FolderOfDocuments(TdmFiles& files, TDbpack& dbpack, int parent, int documentCount)
{
    const int folder =
        dbpack.NewFolder(kActing, parent, -1, 1503, QStringLiteral("PASTE"),
                         QStringLiteral("Folder to paste"), QString(), QString(), 1, -1);
    if (folder <= 0)
        return -1;
    vardomel::Table& documents = files.TableOf(TdmFiles::DOCUMENTS_FILE);
    const int idField = Field(documents, "DOCID");
    const int folderField = Field(documents, "DOCFOLDID");
    const QByteArray body(kBodyBytes, 'b');
    int moved = 0;
    for (int slot = documents.NextLiveSlot(0);
         slot < documents.SlotCount() && moved < documentCount;
         slot = documents.NextLiveSlot(slot + 1), ++moved) {
        documents.SetInteger(slot, folderField, folder);
        QFile file(
            BodyFiles::DocumentBodyFile(dbpack.BlobFolder, documents.AsInteger(slot, idField)));
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            return -1;
    }
    dbpack.SaveTable(TDbpack::DOCUMENTS_CODE);
    return moved == documentCount && dbpack.FlushDirtyTables() >= 0 ? folder : -1;
}

int RowsOwnedBy(TdmFiles& files, int position, const char* master, const char* kind,
                const vardomel::Table& documents, int folder)
{
    const vardomel::Table& rows = files.TableOf(position);
    const int masterField = Field(rows, master);
    const int kindField = Field(rows, kind);
    const int idField = Field(documents, "DOCID");
    int count = 0;
    for (int slot : documents.Find(Field(documents, "DOCFOLDID"), folder)) {
        for (int row : rows.Find(masterField, documents.AsInteger(slot, idField)))
            count += rows.AsInteger(row, kindField) == TDbpack::kDocumentObject;
    }
    return count;
}

// A step that failed, reported: the negative number a timing gives for it.
double Failed(const QString& message)
{
    BenchFail(message);
    return -1;
}

// What one paste copied, for the figure's label.
struct PastedCounts
{
    int documents = 0;
    int attributes = 0;
    int stamps = 0;
};

// Pastes a folder of a tenth of the archive's documents on a fresh copy of the archive; the
// seconds the paste took, or a negative number after a failure, reported.
double TimePasteOnCopy(const QString& home, PastedCounts* counts)
{
    // The paste changes the archive: it runs on a copy.
    ArchiveCopy copy(home);
    QString error;
    if (!copy.Load(&error))
        return Failed(error);
    TdmFiles& files = copy.Files();
    TDbpack& dbpack = copy.Dbpack();
    int parent = -1;
    int target = -1;
    if (!PickFolders(files, &parent, &target))
        return Failed(QStringLiteral("no two ordinary folders to paste between"));
    // A tenth of the archive's documents: 10,000 in the full archive, 1,000 in a --small one,
    // so that the figure means the same against either archive's load.
    const int documentCount = files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount() / 10;
    const int source = FolderOfDocuments(files, dbpack, parent, documentCount);
    if (source < 0)
        return Failed(QStringLiteral("cannot gather the documents to paste"));
    const vardomel::Table& documents = files.TableOf(TdmFiles::DOCUMENTS_FILE);
    *counts = {documentCount,
               RowsOwnedBy(files, TdmFiles::ATTRIBUTES_FILE, "ATRMASTERID", "ATRMASTESSNS",
                           documents, source),
               RowsOwnedBy(files, TdmFiles::STAMPATTRS_FILE, "STMASTERID", "STMASTESSNS", documents,
                           source)};

    // The paste starts with nothing waiting to be written, the gathered bodies included.
    QProcess::execute(QStringLiteral("sync"));
    QElapsedTimer timer;
    timer.start();
    const int pasted = dbpack.PasteFolders(kActing, target, TDbpack::kFolderObject, 999, source,
                                           TDbpack::kFolderObject);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (pasted <= 0)
        return Failed(QStringLiteral("pasting folder %1 failed: %2").arg(source).arg(pasted));
    return seconds;
}

// One load of the archive in this process, as the programs load it; negative on failure.
double TimeOneLoad(const QString& home)
{
    QElapsedTimer timer;
    timer.start();
    TdmFiles module(home);
    QString error;
    if (!module.DataModuleCreate(&error))
        return Failed(error);
    return timer.nsecsElapsed() / 1e9;
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int RunPasteBenchmark(const QString& home)
{
    std::printf("(p) %d rounds of a load and a paste; load average before: %s\n", kPasteRounds,
                qPrintable(LoadAverage()));
    std::vector<double> loads;
    std::vector<double> pastes;
    PastedCounts counts;
    for (int round = 0; round < kPasteRounds; ++round) {
        loads.push_back(TimeOneLoad(home));
        pastes.push_back(TimePasteOnCopy(home, &counts));
        if (loads.back() < 0 || pastes.back() < 0)
            return 1;
    }
    std::printf("    pastes %.3f to %.3f s, loads %.3f to %.3f s; load average after: %s\n",
                *std::min_element(pastes.begin(), pastes.end()),
                *std::max_element(pastes.begin(), pastes.end()),
                *std::min_element(loads.begin(), loads.end()),
                *std::max_element(loads.begin(), loads.end()), qPrintable(LoadAverage()));
    return PrintRatio(QStringLiteral("(p) paste a folder of %L1 documents, %L2 attributes, %L3 "
                                     "stamps and bodies / load archive")
                          .arg(counts.documents)
                          .arg(counts.attributes)
                          .arg(counts.stamps),
                      Median(pastes), Median(loads), kPasteTarget, "s")
               ? 0
               : 1;
}
