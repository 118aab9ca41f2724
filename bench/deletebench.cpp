#include "bench/benchtools.h"
#include "bench/transferbench.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QElapsedTimer>

#include <cstdio>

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
    QElapsedTimer timer;
    timer.start();
    const int result = dbpack.DeleteFolder(101, folder, TDbpack::kFolderObject);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (result < 0)
        return BenchFail(QStringLiteral("deleting folder %1 failed: %2").arg(folder).arg(result));
    const int removed = documents - files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount();
    return PrintRatio(QStringLiteral("(d) delete folder %1 with its %L2 documents / load archive")
                          .arg(folder)
                          .arg(removed),
                      seconds, loadSeconds, 1.0, "s")
               ? 0
               : 1;
}
