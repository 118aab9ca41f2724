// What one operation writes and how long its commit takes: a document change, an upload over
// a body and a folder delete, each with the bytes it wrote; a save of one change against one
// append and fdatasync of the same bytes, and an upload of one body against a copy of it and
// fdatasync, each with the flushes the program makes for it.

#include "bench/commitbench.h"

#include "bench/benchtools.h"
#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A single flush takes either about 0.3 ms or about 4 ms here: the medians need many runs.
constexpr int kRounds = 31;

// The bytes this process has handed to write calls and the bytes it sent towards the disk,
// from /proc/self/io.
struct WrittenBytes
{
    qint64 handed = 0;
    qint64 toDisk = 0;
};

WrittenBytes ReadWrittenBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    WrittenBytes bytes;
    if (!io.open(QIODevice::ReadOnly))
        return bytes;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            bytes.handed = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("write_bytes:"))
            bytes.toDisk = line.mid(12).trimmed().toLongLong();
    }
    return bytes;
}

struct Measurement
{
    double seconds = 0;
    WrittenBytes written;
};

Measurement Measure(const std::function<bool()>& work, bool* ok)
{
    const WrittenBytes before = ReadWrittenBytes();
    QElapsedTimer timer;
    timer.start();
    *ok = work() && *ok;
    Measurement m;
    m.seconds = timer.nsecsElapsed() / 1e9;
    const WrittenBytes after = ReadWrittenBytes();
    m.written = {after.handed - before.handed, after.toDisk - before.toDisk};
    return m;
}

void PrintOperation(const char* label, const Measurement& m)
{
    std::printf("%-40s %8.3f s, %11lld bytes written, %11lld bytes towards the disk\n", label,
                m.seconds, static_cast<long long>(m.written.handed),
                static_cast<long long>(m.written.toDisk));
}

// Renames the first document and saves DOCUMENTS: one change, as a user's edit makes it.
bool ChangeFirstDocument(vardomel::ClientDataSet& documents, TDbpack& dbpack, int generation)
{
    documents.First();
    documents.Edit();
    documents.SetText(QStringLiteral("DOCNAMELOCAL"), QStringLiteral("Renamed %1").arg(generation));
    documents.Post();
    return dbpack.SaveTable(TDbpack::DOCUMENTS_CODE) >= 0;
}

double Milliseconds(double seconds)
{
    return seconds * 1000;
}

// A column of the first document: one that an ordinary folder holds.
int OfFirstDocument(TdmFiles& files, const char* column)
{
    const vardomel::Table& documents = files.TableOf(TdmFiles::DOCUMENTS_FILE);
    const int slot = documents.NextLiveSlot(0);
    return slot < documents.SlotCount()
               ? documents.AsInteger(slot, documents.RequireField(QString::fromLatin1(column)))
               : -1;
}

} // namespace

int RunCommitBenchmark(const QString& home)
{
    // The operations change the archive: they run on a copy.
    ArchiveCopy copy(home);
    QString error;
    if (!copy.Load(&error))
        return BenchFail(error);
    TdmFiles& files = copy.Files();
    TDbpack& dbpack = copy.Dbpack();
    vardomel::ClientDataSet& documents = files.DataSet(QStringLiteral("DOCUMENTS"));
    ScratchDir yardstick(home + QStringLiteral("/../bench-yardstick-XXXXXX"));

    bool ok = true;
    PrintOperation("one document change",
                   Measure([&] { return ChangeFirstDocument(documents, dbpack, 1); }, &ok));

    // Uploads of 1 MiB over an existing document's body, against a durable copy of the file.
    const int document = OfFirstDocument(files, "DOCID");
    QFile buffer(dbpack.BufferFilePath());
    if (!buffer.open(QIODevice::WriteOnly) || buffer.write(QByteArray(1 << 20, 'u')) != 1 << 20)
        return BenchFail(QStringLiteral("cannot write the buffer file"));
    buffer.close();
    const auto uploadOnce = [&] {
        return dbpack.BufferToDocumentBody(101, document, QStringLiteral("PDF")) >= 0;
    };
    PrintOperation("one upload of 1 MiB over a body", Measure(uploadOnce, &ok));
    FlushCounter flushes;
    const std::vector<double> uploads =
        InterleavedMedians({[&] { ok = uploadOnce() && ok; },
                            [&] {
                                ok = CopyAndSync(dbpack.BufferFilePath(),
                                                 yardstick.filePath(QStringLiteral("copy"))) &&
                                     ok;
                            }},
                           kRounds);
    const QString uploadFlushes = flushes.PerOperation(kRounds);

    const int folder = OfFirstDocument(files, "DOCFOLDID");
    const int before = files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount();
    const Measurement folderDelete =
        Measure([&] { return dbpack.DeleteFolder(101, folder, TDbpack::kFolderObject) >= 0; }, &ok);
    std::printf("folder %d: %d documents deleted\n", folder,
                before - files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount());
    PrintOperation("one folder delete", folderDelete);
    if (!ok)
        return BenchFail(QStringLiteral("an operation of the commit benchmark failed"));

    std::printf("flushes per upload of one body: %s\n", qPrintable(uploadFlushes));
    PrintFigure(QStringLiteral("(g) upload of 1 MiB over a body / cp and fdatasync, median of %1")
                    .arg(kRounds),
                Milliseconds(uploads[0]), Milliseconds(uploads[1]), "ms");
    return 0;
}

int RunSaveBenchmark(const QString& home, bool* failed)
{
    TdmFiles module(home);
    QString error;
    if (!module.DataModuleCreate(&error)) {
        *failed = true;
        return BenchFail(error);
    }
    TDbpack dbpack(module);
    vardomel::ClientDataSet& documents = module.DataSet(QStringLiteral("DOCUMENTS"));
    ScratchDir yardstick(home + QStringLiteral("/../bench-append-XXXXXX"));
    const QString appended = yardstick.filePath(QStringLiteral("appended"));
    int generation = 0;
    bool ok = ChangeFirstDocument(documents, dbpack, ++generation); // starts the journal
    qint64 savedBytes = 0;
    std::vector<qint64> sizes;
    FlushCounter flushes;
    const std::vector<double> seconds = InterleavedMedians(
        {[&] {
             const qint64 before = ReadWrittenBytes().handed;
             ok = ChangeFirstDocument(documents, dbpack, ++generation) && ok;
             savedBytes = ReadWrittenBytes().handed - before;
             sizes.push_back(savedBytes);
         },
         [&] { ok = AppendAndSync(appended, QByteArray(savedBytes, 'j')) && ok; }},
        kRounds);
    if (!ok) {
        *failed = true;
        return BenchFail(QStringLiteral("saving DOCUMENTS or the append yardstick failed"));
    }
    std::vector<double> bytes(sizes.begin(), sizes.end());
    std::printf("flushes per save of one change: %s\n", qPrintable(flushes.PerOperation(kRounds)));
    return PrintRatio(QStringLiteral("(b) save one change of DOCUMENTS / append and fdatasync of "
                                     "its %1 bytes, median of %2")
                          .arg(Median(bytes))
                          .arg(kRounds),
                      Milliseconds(seconds[0]), Milliseconds(seconds[1]), 1.3, "ms")
               ? 0
               : 1;
}
