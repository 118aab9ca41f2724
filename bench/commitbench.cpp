// What one operation writes and how long its commit takes: a document change, an upload over
// a body and a folder delete, each with the bytes it wrote; and the change against writing
// the changed table's bytes durably (flushed, renamed, folder flushed) without the program.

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

constexpr int kRounds = 5;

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

// The yardstick: the bytes to a new file, flushed, renamed over the old one, folder flushed.
bool WriteDurably(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".bench";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    if (!written || !synced || ::rename(temporary.constData(), target.constData()) != 0)
        return false;
    const int folder =
        ::open(QFile::encodeName(path.left(path.lastIndexOf(QLatin1Char('/')))).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool folderSynced = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0)
        ::close(folder);
    return folderSynced;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    const QString documentsFile = files.FilePath(TdmFiles::DOCUMENTS_FILE);
    QTemporaryDir yardstick(home + QStringLiteral("/../bench-yardstick-XXXXXX"));
    const QString yardstickFile = yardstick.filePath(QStringLiteral("DOCUMENTS.xml"));

    // One document change against writing DOCUMENTS durably, interleaved.
    bool ok = true;
    std::vector<double> changes;
    std::vector<double> plainWrites;
    Measurement change;
    for (int round = 1; round <= kRounds; ++round) {
        change = Measure(
            [&] {
                documents.First();
                documents.Edit();
                documents.SetText(QStringLiteral("DOCNAMELOCAL"),
                                  QStringLiteral("Renamed %1").arg(round));
                documents.Post();
                return dbpack.SaveTable(TDbpack::DOCUMENTS_CODE) >= 0;
            },
            &ok);
        changes.push_back(change.seconds);
        const QByteArray bytes = ReadAll(documentsFile);
        plainWrites.push_back(
            Measure([&] { return WriteDurably(yardstickFile, bytes); }, &ok).seconds);
    }
    PrintOperation("one document change", change);

    // One upload of 1 MiB over an existing document's body.
    const int document = OfFirstDocument(files, "DOCID");
    QFile buffer(dbpack.BufferFilePath());
    if (!buffer.open(QIODevice::WriteOnly) || buffer.write(QByteArray(1 << 20, 'u')) != 1 << 20)
        return BenchFail(QStringLiteral("cannot write the buffer file"));
    buffer.close();
    const Measurement upload = Measure(
        [&] { return dbpack.BufferToDocumentBody(101, document, QStringLiteral("PDF")) >= 0; },
        &ok);
    PrintOperation("one upload of 1 MiB over a body", upload);

    const int folder = OfFirstDocument(files, "DOCFOLDID");
    const int before = files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount();
    const Measurement folderDelete =
        Measure([&] { return dbpack.DeleteFolder(101, folder, TDbpack::kFolderObject) >= 0; }, &ok);
    std::printf("folder %d: %d documents deleted\n", folder,
                before - files.TableOf(TdmFiles::DOCUMENTS_FILE).RowCount());
    PrintOperation("one folder delete", folderDelete);
    if (!ok)
        return BenchFail(QStringLiteral("an operation of the commit benchmark failed"));

    return PrintRatio("(g) one document change / durable write of DOCUMENTS", Median(changes),
                      Median(plainWrites), 1.3, "s")
               ? 0
               : 1;
}
