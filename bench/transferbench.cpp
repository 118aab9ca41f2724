/*
 * Measures uploads and downloads of many generated files through the archive package against plain
 * copies of the same files flushed with fdatasync, then times one large upload.
 * RunTransferBenchmark writes a demo archive into a scratch folder and fills a sources folder with
 * files of log-spread sizes. When a large archive is given, it also copies it with cp -a. For each
 * archive, MeasureTransfers makes one document per file in the first ordinary folder and
 * alternates upload, copy, download and copy rounds. The order matters: downloads read the bodies
 * the uploads stored, and copyOut reads the files copyIn wrote. MeasureLargeStore then splits a 1
 * GiB upload into its copy and store steps.
 */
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

// Rounds per measurement; each figure is the median, so with three rounds the middle one counts.
constexpr int kRounds = 3;

// File i of n: sizes spread evenly on a log scale from 1 KB to 10 MB.
qint64 FileSize(int i, int n)
{
    // step runs from 0 to 1 across the files, and 10240^step scales 1 KB up to 10 MB; e.g. with n
    // = 3, file 1 gets step 0.5 and about 103,600 bytes, and a single file gets 1 KB.
    const double step = n > 1 ? double(i) / (n - 1) : 0.0;
    return qint64(1024.0 * std::pow(10240.0, step));
}

bool WriteSourceFiles(const QString& folder, int n, qint64* total)
{
    // One 64 KiB block filled by a fixed-seed linear congruential generator, keeping the high byte
    // of each state; every file repeats this block, so each run writes the same bytes.
    QByteArray block(1 << 16, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& c : block) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    *total = 0;
    // Names run file0000.bin upward with four-digit zero padding, the same names NumberedFile
    // builds.
    for (int i = 0; i < n; ++i) {
        QFile file(QStringLiteral("%1/file%2.bin").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Writes whole blocks and then a final partial one; e.g. 100,000 bytes is one 65,536-byte
        // block followed by 34,464 bytes.
        for (qint64 left = FileSize(i, n); left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
        *total += file.size();
    }
    return true;
}

// The first ordinary folder of the archive: where the benchmark's documents go.
int OrdinaryFolder(TdmFiles& files)
{
    // Scans live folder slots in storage order and returns the id of the first with an id above
    // 100 and life status 1503, or -1 when none matches.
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

QString NumberedFile(const QString& folder, int i)
{
    return QStringLiteral("%1/file%2.bin").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
}

// The archive a measurement runs on, with the user it logs on as.
struct TransferArchive
{
    QString name;
    QString home;
    QString login;
    QString password;
};

// Uploads and downloads fileCount files through the package on one archive, each interleaved
// with a copy-and-fdatasync of every file, three rounds; prints the medians. Returns whether
// both met their targets, or -1 when the measurement could not run.
int MeasureTransfers(const TransferArchive& archive, const QString& sources, int fileCount)
{
    // Downloads and copies go to folders inside the archive's home, created if missing so the
    // first writes find them.
    const QString downloads = archive.home + QStringLiteral("/bench-downloads");
    const QString copies = archive.home + QStringLiteral("/bench-copies");
    QDir().mkpath(downloads);
    QDir().mkpath(copies);
    Session session(archive.home, archive.login, archive.password);
    if (!session.ready)
        return BenchFail(QStringLiteral("cannot log on to the %1").arg(archive.name)), -1;
    const int folder = OrdinaryFolder(*session.files);
    std::vector<int> documents;
    {
        // All documents are made in one operation scope that Finish ends; below, only the first id
        // is checked for failure.
        TDbpack::OperationScope scope(*session.dbpack);
        for (int i = 0; i < fileCount; ++i)
            documents.push_back(session.dbpack->NewDocument(
                session.cache->CurrentEmployee.EMPID, folder, 301, -1, QStringLiteral("B%1").arg(i),
                QStringLiteral("Bench"), i, 1503, -1));
        scope.Finish();
    }
    if (folder < 0 || documents.empty() || documents.front() < 0)
        return BenchFail(QStringLiteral("cannot make documents in the %1").arg(archive.name)), -1;

    // Shared by all four lambdas: once any step fails, every later loop in this round and later
    // rounds does nothing, and the failure is reported after all rounds.
    bool failed = false;
    const auto upload = [&] {
        for (int i = 0; i < fileCount && !failed; ++i) {
            // FileToBody stages the source for the document, then UploadBody stores the staged
            // body under the extension bin; a negative result from either marks the run failed.
            TlpkgArch::StagedBody staged;
            const int document = documents[size_t(i)];
            failed = session.package->FileToBody(NumberedFile(sources, i), TlpkgArch::DocumentBody,
                                                 document, staged) < 0 ||
                     session.package->UploadBody(document, QStringLiteral("bin"),
                                                 TlpkgArch::DocumentBody, staged) < 0;
        }
    };
    const auto download = [&] {
        for (int i = 0; i < fileCount && !failed; ++i)
            failed = session.package->DownloadDocumentBody(documents[size_t(i)],
                                                           NumberedFile(downloads, i)) < 0;
    };
    // copyIn and copyOut mirror upload and download with plain files, sources to copies and then
    // copies to downloads, so each package step has a copy of the same files to compare with.
    const auto copyIn = [&] {
        for (int i = 0; i < fileCount && !failed; ++i)
            failed = !CopyAndSync(NumberedFile(sources, i), NumberedFile(copies, i));
    };
    const auto copyOut = [&] {
        for (int i = 0; i < fileCount && !failed; ++i)
            failed = !CopyAndSync(NumberedFile(copies, i), NumberedFile(downloads, i));
    };
    // The first upload lays the bodies the downloads read; the copies need copyIn's files.
    const std::vector<double> medians =
        InterleavedMedians({upload, copyIn, download, copyOut}, kRounds);
    if (failed)
        return BenchFail(QStringLiteral("a transfer in the %1 failed").arg(archive.name)), -1;

    const QString what = QStringLiteral("%L1 files, %2").arg(fileCount).arg(archive.name);
    // medians follows the order given to InterleavedMedians: 0 upload, 1 copyIn, 2 download, 3
    // copyOut; each package time is compared with its copy's time against a target of 1.5.
    const bool uploadMet =
        PrintRatio(QStringLiteral("(e) upload %1 / copy and fdatasync of each").arg(what),
                   medians[0], medians[1], 1.5, "s");
    const bool downloadMet =
        PrintRatio(QStringLiteral("(f) download %1 / copy and fdatasync of each").arg(what),
                   medians[2], medians[3], 1.5, "s");
    // 1 only when both targets were met and 0 otherwise; the -1 returns above mean the measurement
    // could not finish.
    return uploadMet && downloadMet ? 1 : 0;
}

// How long the caller's thread is held by the store of a 1 GiB body copied beside its body
// file: the part of an upload that does not run in the transfer dialog's worker.
void MeasureLargeStore(const QString& home)
{
    // Any failure from here on returns without printing anything, and it never changes the
    // benchmark's result.
    Session session(home, QStringLiteral("MANAGER"), QStringLiteral("keller1"));
    const QString source = home + QStringLiteral("/bench-1GiB.bin");
    QFile file(source);
    // resize to 1 << 30 bytes (1,073,741,824) makes the 1 GiB source without writing its bytes one
    // by one.
    if (!session.ready || !file.open(QIODevice::WriteOnly) || !file.resize(qint64(1) << 30))
        return;
    file.close();
    const int folder = OrdinaryFolder(*session.files);
    const int document =
        session.dbpack->NewDocument(session.cache->CurrentEmployee.EMPID, folder, 301, -1,
                                    QStringLiteral("Big"), QStringLiteral("Bench"), 0, 1503, -1);
    QElapsedTimer timer;
    timer.start();
    // The copy is timed alone and then the store, so the two printed figures split one upload.
    TlpkgArch::StagedBody staged;
    if (session.package->FileToBody(source, TlpkgArch::DocumentBody, document, staged) < 0)
        return;
    const double copy = timer.nsecsElapsed() / 1e9;
    timer.restart();
    const int stored = session.package->UploadBody(document, QStringLiteral("bin"),
                                                   TlpkgArch::DocumentBody, staged);
    const double store = timer.nsecsElapsed() / 1e9;
    // The 1 GiB source is removed before the store's result is checked.
    QFile::remove(source);
    if (stored < 0)
        return;
    std::printf("    upload of 1 GiB: copy beside the body, flushed (on the dialog's worker) "
                "%.3f s, store (on the window's thread) %.3f s\n",
                copy, store);
}

} // namespace

int RunTransferBenchmark(int fileCount, const QString& largeHome)
{
    ScratchDir home;
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    if (!vardomel::mkarchive::WriteArchive(home.path(), options, &error))
        return BenchFail(error);
    const QString sources = home.filePath(QStringLiteral("sources"));
    QDir().mkpath(sources);
    qint64 total = 0;
    if (!WriteSourceFiles(sources, fileCount, &total))
        return BenchFail(QStringLiteral("cannot write the source files"));
    std::printf("transfers: %d files, %.1f MB, median of %d interleaved rounds\n", fileCount,
                total / 1048576.0, kRounds);

    std::vector<TransferArchive> archives{{QStringLiteral("demo archive"), home.path(),
                                           QStringLiteral("MANAGER"), QStringLiteral("keller1")}};
    // With a large archive, cp -a copies its contents (the trailing /.) into the scratch folder,
    // so the measurements write into the copy and leave largeHome as it was.
    ScratchDir largeCopy;
    if (!largeHome.isEmpty()) {
        if (QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-a"), largeHome + "/.", largeCopy.path()}) != 0)
            return BenchFail(QStringLiteral("cannot copy the large archive"));
        archives.push_back({QStringLiteral("large archive"), largeCopy.path(),
                            QStringLiteral("USER0"), QStringLiteral("pw0")});
    }
    bool allMet = true;
    for (const TransferArchive& archive : archives) {
        // A -1 stops at once with 1; otherwise allMet stays true only while every archive met both
        // targets.
        const int met = MeasureTransfers(archive, sources, fileCount);
        if (met < 0)
            return 1;
        allMet = allMet && met == 1;
    }
    // The large store runs on the demo archive and only prints; it does not change the return
    // value.
    MeasureLargeStore(home.path());
    return allMet ? 0 : 1;
}
