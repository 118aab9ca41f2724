#include "bench/transferbench.h"

#include "bench/benchsession.h"
#include "bench/benchtools.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uLocData.h"
#include "data/ulpkgArch.h"
#include "tools/mkarchive/mkarchive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// File i of n: sizes spread evenly on a log scale from 1 KB to 10 MB.
qint64 FileSize(int i, int n)
{
    const double step = n > 1 ? double(i) / (n - 1) : 0.0;
    return qint64(1024.0 * std::pow(10240.0, step));
}

bool WriteSourceFiles(const QString& folder, int n, qint64* total)
{
    QByteArray block(1 << 16, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& c : block) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    *total = 0;
    for (int i = 0; i < n; ++i) {
        QFile file(QStringLiteral("%1/file%2.bin").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (qint64 left = FileSize(i, n); left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        *total += file.size();
    }
    return true;
}

// The first ordinary folder of the archive: where the benchmark's documents go.
int OrdinaryFolder(TdmFiles& files)
{
    vardomel::Table& folders = files.TableOf(TdmFiles::FOLDERS_FILE);
    const int id = folders.RequireField(QStringLiteral("FOLDID"));
    const int state = folders.RequireField(QStringLiteral("FOLDLIFESTTUS"));
    for (int slot = folders.NextLiveSlot(0); slot < folders.SlotCount();
         slot = folders.NextLiveSlot(slot + 1)) {
        if (folders.AsInteger(slot, id) > 100 && folders.AsInteger(slot, state) == 1503)
            return folders.AsInteger(slot, id);
    }
    return -1;
}

// cp of a folder; with toDisk, followed by a sync of the file system, so that the copies are
// as durable as the archive's bodies.
double TimeCp(const QString& from, const QString& to, bool toDisk)
{
    QProcess::execute(QStringLiteral("sync"));
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), from, to});
    if (toDisk)
        QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), to});
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int RunTransferBenchmark(int fileCount)
{
    QTemporaryDir home;
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    if (!vardomel::mkarchive::WriteArchive(home.path(), options, &error))
        return BenchFail(error);
    const QString sources = home.filePath(QStringLiteral("sources"));
    const QString downloads = home.filePath(QStringLiteral("downloads"));
    QDir().mkpath(sources);
    QDir().mkpath(downloads);
    qint64 total = 0;
    if (!WriteSourceFiles(sources, fileCount, &total))
        return BenchFail(QStringLiteral("cannot write the source files"));

    Session session(home.path(), QStringLiteral("MANAGER"), QStringLiteral("keller1"));
    if (!session.ready)
        return BenchFail(QStringLiteral("cannot log on to the demo archive"));
    const int folder = OrdinaryFolder(*session.files);
    std::vector<int> documents;
    {
        TDbpack::OperationScope scope(*session.dbpack);
        for (int i = 0; i < fileCount; ++i)
            documents.push_back(session.dbpack->NewDocument(101, folder, 301, -1,
                                                            QStringLiteral("B%1").arg(i),
                                                            QStringLiteral("Bench"), i, 1503, -1));
        scope.Finish();
    }

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < fileCount; ++i) {
        const QString file =
            QStringLiteral("%1/file%2.bin").arg(sources).arg(i, 4, 10, QLatin1Char('0'));
        if (session.package->FileToBuffer(file) < 0 ||
            session.package->UploadBody(documents[size_t(i)], QStringLiteral("bin"),
                                        TlpkgArch::DocumentBody) < 0)
            return BenchFail(QStringLiteral("upload %1 failed").arg(i));
    }
    const double upload = timer.nsecsElapsed() / 1e9;
    timer.restart();
    for (int i = 0; i < fileCount; ++i) {
        const QString file =
            QStringLiteral("%1/file%2.bin").arg(downloads).arg(i, 4, 10, QLatin1Char('0'));
        if (session.package->DownloadDocumentBody(documents[size_t(i)], file) < 0)
            return BenchFail(QStringLiteral("download %1 failed").arg(i));
    }
    const double download = timer.nsecsElapsed() / 1e9;
    const QString cpIn = home.filePath(QStringLiteral("cp-in"));
    const double plainIn = TimeCp(sources, cpIn, false);
    const double plainOut = TimeCp(cpIn, home.filePath(QStringLiteral("cp-out")), false);
    const double durableIn = TimeCp(sources, home.filePath(QStringLiteral("cp-in2")), true);
    const double durableOut = TimeCp(cpIn, home.filePath(QStringLiteral("cp-out2")), true);

    std::printf("transfers: %d files, %.1f MB\n", fileCount, total / 1048576.0);
    const QString files = QStringLiteral("%L1 files").arg(fileCount);
    PrintFigure(QStringLiteral("    upload %1 through the package / cp").arg(files), upload,
                plainIn, "s");
    PrintFigure(QStringLiteral("    download %1 through the package / cp").arg(files), download,
                plainOut, "s");
    const bool uploadMet =
        PrintRatio(QStringLiteral("(e) upload %1 through the package / cp and sync").arg(files),
                   upload, durableIn, 1.5, "s");
    const bool downloadMet =
        PrintRatio(QStringLiteral("(f) download %1 through the package / cp and sync").arg(files),
                   download, durableOut, 1.5, "s");
    return uploadMet && downloadMet ? 0 : 1;
}
