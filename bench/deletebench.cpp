#include "bench/benchtools.h"
#include "bench/transferbench.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// Rounds of the body removal and its yardstick, interleaved. Each round writes the files
// again and does not flush them: on a disk mounted with online discard, removing flushed files
// waits for the device on every file, and a few rounds would take minutes.
constexpr int kRemovalRounds = 5;

// Puts the files back as they were before a removal; false when one cannot be written.
bool WriteFilesAgain(const QStringList& paths, const std::vector<QByteArray>& contents)
{
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QFile file(paths[i]);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(contents[size_t(i)]) != contents[size_t(i)].size())
            return false;
    }
    return true;
}

// The yardstick: the same files removed by hand, relative to their folder's descriptor, and
// the folder flushed once.
bool RemoveByHand(const QByteArray& folder, const std::vector<QByteArray>& names)
{
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    bool removed = true;
    for (const QByteArray& name : names)
        removed = unlinkat(fd, name.constData(), 0) == 0 && removed;
    const bool flushed = fsync(fd) == 0;
    close(fd);
    return removed && flushed;
}

// The removal of the bodies a delete left against removing them by hand, each the median of
// interleaved rounds over the same files written again before each round.
int CompareRemovals(const QStringList& bodies, const std::vector<QByteArray>& contents)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(bodies.value(0)).path());
    std::vector<QByteArray> names;
    for (const QString& body : bodies)
        names.push_back(QFile::encodeName(QFileInfo(body).fileName()));
    std::vector<double> program;
    std::vector<double> byHand;
    bool ok = true;
    QElapsedTimer timer;
    for (int round = 0; round < kRemovalRounds && ok; ++round) {
        ok = WriteFilesAgain(bodies, contents);
        timer.start();
        ok = ok && TDbpack::RemoveBodyFiles(bodies) == 0;
        program.push_back(timer.nsecsElapsed() / 1e9);
        ok = ok && WriteFilesAgain(bodies, contents);
        timer.start();
        ok = ok && RemoveByHand(folder, names);
        byHand.push_back(timer.nsecsElapsed() / 1e9);
    }
    if (!ok)
        return BenchFail(QStringLiteral("the body files could not be written or removed"));
    return PrintRatio(QStringLiteral("(d) remove its %L1 body files / remove them by hand "
                                     "(unlinkat, one folder flush)")
                          .arg(bodies.size()),
                      Median(program), Median(byHand), 1.2, "s")
               ? 0
               : 1;
}

std::vector<QByteArray> ReadContents(const QStringList& paths, QStringList* present)
{
    std::vector<QByteArray> contents;
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            *present << path;
            contents.push_back(file.readAll());
        }
    }
    return contents;
}

} // namespace

int RunDeleteBenchmark(const QString& home, double loadSeconds)
{
    // The delete changes the archive: it runs on a copy, so the next run finds the folder.
    ArchiveCopy copy(home);
    QString error;
    if (!copy.Load(&error))
        return BenchFail(error);
    TdmFiles& files = copy.Files();
    TDbpack& dbpack = copy.Dbpack();

    const int folder = FullestFolder(files);
    const int documents = files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount();
    QStringList bodies;
    QElapsedTimer timer;
    timer.start();
    dbpack.CollectRemovedBodies(&bodies);
    const int result = dbpack.DeleteFolder(101, folder, TDbpack::kFolderObject);
    dbpack.CollectRemovedBodies(nullptr);
    const double windowSeconds = timer.nsecsElapsed() / 1e9;
    if (result < 0)
        return BenchFail(QStringLiteral("deleting folder %1 failed: %2").arg(folder).arg(result));
    QStringList present;
    const std::vector<QByteArray> contents = ReadContents(bodies, &present);
    timer.start();
    const int unremoved = TDbpack::RemoveBodyFiles(bodies);
    const double removalSeconds = timer.nsecsElapsed() / 1e9;
    if (unremoved != 0)
        return BenchFail(QStringLiteral("%1 body files could not be removed").arg(unremoved));

    const int removed = documents - files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount();
    int missed = 0;
    missed += !PrintRatio(QStringLiteral("(d) delete folder %1 with its %L2 documents and %L3 body "
                                         "files, the window waiting / load archive")
                              .arg(folder)
                              .arg(removed)
                              .arg(present.size()),
                          windowSeconds, loadSeconds, 0.5, "s");
    missed +=
        !PrintRatio(QStringLiteral("(d) the same delete whole, bodies removed / load archive"),
                    windowSeconds + removalSeconds, loadSeconds, 1.0, "s");
    if (!present.isEmpty())
        missed += CompareRemovals(present, contents);
    return missed;
}

int RunDeleteBenchmarkAlone(const QString& home)
{
    double loadSeconds = 0;
    if (!TimeLoadHere(home, &loadSeconds))
        return BenchFail(QStringLiteral("loading the archive failed"));
    return RunDeleteBenchmark(home, loadSeconds);
}
