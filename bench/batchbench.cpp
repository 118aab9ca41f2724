/*
 * Times batch import and export of a generated file tree against cp -r plus sync of the same data.
 * First the tree is written: n files of log-spread sizes in 100 folders. Then a demo archive is
 * built and measured, and when a large archive's home is given, a copy of it is measured too. On
 * each archive, the tree is imported into the first reachable folder, the imported folder is
 * exported to scratch, and both ratios are printed with a limit of 1.5. The run returns 0 when
 * every ratio met its limit and 1 otherwise; setup failures return BenchFail's value.
 */
#include "bench/batchbench.h"

#include "bench/benchsession.h"
#include "bench/benchtools.h"
#include "data/uFolderTreeExport.h"
#include "data/uFolderTreeImport.h"
#include "tools/mkarchive/mkarchive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// Files are spread over this many folders by i % kFolders, named F000 to F099.
constexpr int kFolders = 100;
constexpr int kLargeArchiveUser = 101; // USER0

// File i of n: sizes spread evenly on a log scale from 1 KB to 1 MB.
qint64 FileSize(int i, int n)
{
    // The exponent runs from 0 for the first file to 1 for the last. With n = 3, the sizes are
    // 1024, 32768 and 1048576 bytes. A single file gets 1024.
    const double step = n > 1 ? double(i) / (n - 1) : 0.0;
    return qint64(1024.0 * std::pow(1024.0, step));
}

bool WriteSourceTree(const QString& root, int n, qint64* total)
{
    // A 64 KB block filled once from a fixed seed, so every run writes the same bytes. Each file
    // repeats it, and the last write is cut to the bytes left.
    QByteArray block(1 << 16, Qt::Uninitialized);
    quint32 state = 4242;
    for (char& c : block) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    *total = 0;
    for (int i = 0; i < n; ++i) {
        const QString folder =
            QStringLiteral("%1/F%2").arg(root).arg(i % kFolders, 3, 10, QChar(u'0'));
        QDir().mkpath(folder);
        QFile file(QStringLiteral("%1/file%2.bin").arg(folder).arg(i, 5, 10, QChar(u'0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (qint64 left = FileSize(i, n); left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        *total += file.size();
    }
    return true;
}

double TimeCpAndSync(const QString& from, const QString& to)
{
    // Syncs first, so writes still pending from earlier do not count in the timed copy.
    QProcess::execute(QStringLiteral("sync"));
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), from, to});
    QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), to});
    return timer.nsecsElapsed() / 1e9;
}

// The first ordinary folder of the archive the logged-on user can reach.
const TFOLDER* TargetFolder(Session& session)
{
    // Scans the folder table's live slots after loading the root folders. It takes the first
    // folder with an id above 100, life state 1503, and a LoadFolderIfMissing result of 0.
    vardomel::Table& folders = session.files->TableOf(TdmFiles::FOLDERS_FILE);
    const int id = folders.RequireField(QStringLiteral("FOLDID"));
    const int state = folders.RequireField(QStringLiteral("FOLDLIFESTTUS"));
    session.cache->LoadRootFolders();
    for (int slot = folders.NextLiveSlot(0); slot < folders.SlotCount();
         slot = folders.NextLiveSlot(slot + 1)) {
        const int folderId = folders.AsInteger(slot, id);
        if (folderId > 100 && folders.AsInteger(slot, state) == 1503 &&
            session.cache->LoadFolderIfMissing(folderId) == 0)
            return session.cache->FolderCache.FindById(folderId);
    }
    return nullptr;
}

void OwnEveryGroup(TdmFiles& files)
{
    // Sets WREMPID of every live owner row to kLargeArchiveUser.
    vardomel::Table& owners = files.TableOf(TdmFiles::OWNERS_FILE);
    const int employee = owners.RequireField(u"WREMPID");
    for (int slot = owners.NextLiveSlot(0); slot < owners.SlotCount();
         slot = owners.NextLiveSlot(slot + 1))
        owners.SetInteger(slot, employee, kLargeArchiveUser);
}

// Import then export of the tree on one archive; false when either failed or missed.
bool MeasureOn(const QString& label, Session& session, const QString& tree, int fileCount,
               const QString& scratch)
{
    // Each failure goes through BenchFail and gives false unless BenchFail returns 0.
    if (!session.ready)
        return BenchFail(QStringLiteral("cannot log on to the %1 archive").arg(label)) == 0;
    const TFOLDER* found = TargetFolder(session);
    if (!found)
        return BenchFail(QStringLiteral("no target folder in the %1 archive").arg(label)) == 0;
    const TFOLDER target = *found;

    // Each measurement starts with nothing waiting to be written, as the yardstick's does.
    QProcess::execute(QStringLiteral("sync"));
    QElapsedTimer timer;
    timer.start();
    TFolderTreeImport importer(*session.cache, *session.dbpack);
    importer.Run(target, {tree});
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    // The import must store exactly fileCount files.
    if (importer.ImportedCount() != fileCount)
        return BenchFail(QStringLiteral("the import stored %1 of %2 files")
                             .arg(importer.ImportedCount())
                             .arg(fileCount)) == 0;

    session.cache->LoadFolderChildren(target.FOLDID);
    const TFOLDER* imported = nullptr;
    // The imported top folder is found by the code "tree", the source directory's name, under the
    // target; the last match wins.
    for (const auto& folder : session.cache->FolderCache) {
        if (folder->FOLDMASTERID == target.FOLDID && folder->FOLDCODE.str() == u"tree")
            imported = folder.get();
    }
    if (!imported)
        return BenchFail(QStringLiteral("the imported folder is missing")) == 0;
    const TFOLDER top = *imported;
    const QString exportDir = scratch + QStringLiteral("/export-") + label;
    QDir().mkpath(exportDir);
    QProcess::execute(QStringLiteral("sync"));
    timer.restart();
    TFolderTreeExport exporter(*session.cache, *session.dbpack);
    exporter.LoadTree(top.FOLDID);
    exporter.Run(top, exportDir); // ends with its files on disk
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    // Any log line containing "Error" fails the export.
    if (exporter.Log().filter(QStringLiteral("Error")).size() > 0)
        return BenchFail(QStringLiteral("the export logged errors")) == 0;

    const double cpIn = TimeCpAndSync(tree, scratch + QStringLiteral("/cp-in-") + label);
    // The export's yardstick copies from the first copy, so both sides read data already stored
    // once.
    const double cpOut = TimeCpAndSync(scratch + QStringLiteral("/cp-in-") + label,
                                       scratch + QStringLiteral("/cp-out-") + label);
    const QString files = QStringLiteral("%L1 files").arg(fileCount);
    // Both ratios are printed even when the import missed its limit.
    const bool importMet = PrintRatio(
        QStringLiteral("(i) batch import of %1, %2 archive / cp -r and sync").arg(files, label),
        importSeconds, cpIn, 1.5, "s");
    const bool exportMet = PrintRatio(
        QStringLiteral("(j) batch export of %1, %2 archive / cp -r and sync").arg(files, label),
        exportSeconds, cpOut, 1.5, "s");
    return importMet && exportMet;
}

} // namespace

int RunBatchBenchmark(const QString& largeHome, int fileCount)
{
    ScratchDir scratch;
    const QString tree = scratch.filePath(QStringLiteral("tree"));
    qint64 total = 0;
    if (!WriteSourceTree(tree, fileCount, &total))
        return BenchFail(QStringLiteral("cannot write the source tree"));
    std::printf("batch: %d files in %d folders, %.1f MB\n", fileCount, kFolders, total / 1048576.0);

    const QString demoHome = scratch.filePath(QStringLiteral("demo"));
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    if (!vardomel::mkarchive::WriteArchive(demoHome, options, &error))
        return BenchFail(error);
    bool met = false;
    {
        Session demo(demoHome, QStringLiteral("MANAGER"), QStringLiteral("keller1"));
        met = MeasureOn(QStringLiteral("demo"), demo, tree, fileCount, scratch.path());
    }
    if (largeHome.isEmpty())
        return met ? 0 : 1;
    const QString largeCopy = scratch.filePath(QStringLiteral("large"));
    // Works on a copy in scratch, so OwnEveryGroup's changes and the imports leave largeHome as it
    // was.
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), largeHome, largeCopy});
    Session large(largeCopy, QStringLiteral("USER0"), QStringLiteral("pw0"), OwnEveryGroup);
    // The large archive is measured even when the demo missed; met holds only if both did.
    met = MeasureOn(QStringLiteral("large"), large, tree, fileCount, scratch.path()) && met;
    return met ? 0 : 1;
}
