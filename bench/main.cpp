// vardomel-bench: generates the large benchmark archive and measures, in one run,
//  (a) loading every table file into the data module against parsing the same files with
//      a plain XML parser (expat with empty handlers),
//  (b) one change's save of DOCUMENTS, everything the program does to make it durable,
//      against writing the same bytes to new files, flushed and renamed into place,
//  (c) resident memory after loading against the total size of the table files.
//
//   vardomel-bench generate DIR [--small]   write the archive into DIR
//   vardomel-bench run DIR                  measure on an archive
//   vardomel-bench transfers [--small]      only the transfer measurements
//   vardomel-bench [--small]                generate into a temporary folder and measure

#include "bench/benchtools.h"
#include "bench/largearchive.h"
#include "bench/searchbench.h"
#include "bench/transferbench.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uTableSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <expat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRepeats = 5;

QStringList TableFiles(const QString& home)
{
    QStringList files;
    for (const QString& name : TableSchema::TableNames())
        files << home + QStringLiteral("/DBfiles/") + name + QStringLiteral(".xml");
    return files;
}

qint64 TotalSize(const QStringList& files)
{
    qint64 total = 0;
    for (const QString& file : files)
        total += QFileInfo(file).size();
    return total;
}

// The best of a few runs, in seconds.
double BestOf(const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

bool ParseWithExpat(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(
        parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    const bool ok =
        XML_Parse(parser, bytes.constData(), static_cast<int>(bytes.size()), 1) != XML_STATUS_ERROR;
    XML_ParserFree(parser);
    return ok;
}

bool WriteDurably(const QString& path, const QByteArray& bytes)
{
    const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".tmp"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return written && synced &&
           ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
}

int Run(const QString& home)
{
    const QStringList files = TableFiles(home);
    const qint64 totalBytes = TotalSize(files);
    std::printf("archive %s: %lld bytes of table files\n", qPrintable(home),
                static_cast<long long>(totalBytes));

    // (c) first, while this process holds nothing else.
    const long rssBefore = ResidentKiB();
    auto files1 = std::make_unique<TdmFiles>(home);
    QString error;
    if (!files1->DataModuleCreate(&error))
        return BenchFail(error);
    const long rssAfter = ResidentKiB();
    std::printf("resident memory: %ld KiB before loading, %ld KiB after\n", rssBefore, rssAfter);
    PrintRatio("(c) resident memory after load / table file size", rssAfter / 1024.0,
               totalBytes / 1048576.0, 1.5, "MiB");

    // (a) loading against a plain parse.
    const double parse = BestOf([&] {
        for (const QString& file : files)
            ParseWithExpat(file);
    });
    files1.reset();
    const double load = BestOf([&] {
        TdmFiles module(home);
        QString loadError;
        if (!module.DataModuleCreate(&loadError))
            BenchFail(loadError);
    });
    PrintRatio("(a) load all tables / expat parse of the same files", load, parse, 2.5, "s");
    if (const int failed = RunDeleteBenchmark(home, load); failed != 0)
        return failed;
    if (const int failed = RunSearchBenchmark(home, load); failed != 0)
        return failed;

    // (b) one change's save of DOCUMENTS against writing the same bytes.
    TdmFiles module(home);
    if (!module.DataModuleCreate(&error))
        return BenchFail(error);
    TDbpack dbpack(module);
    vardomel::ClientDataSet& documents = module.DataSet(QStringLiteral("DOCUMENTS"));
    int generation = 0;
    const double save = BestOf([&] {
        documents.First();
        documents.Edit();
        documents.SetText(QStringLiteral("DOCNAMELOCAL"),
                          QStringLiteral("Renamed %1").arg(++generation));
        documents.Post();
        if (dbpack.SaveTable(4) < 0)
            BenchFail(QStringLiteral("saving DOCUMENTS failed"));
    });
    const QStringList savedFiles = {
        home + QStringLiteral("/DBfiles/DOCUMENTS.xml"),
        home + QStringLiteral("/DBfiles/TEXTDOCS.xml"),
        home + QStringLiteral("/DBfiles/TXTHUMBS.xml"),
    };
    std::vector<QByteArray> contents;
    for (const QString& file : savedFiles) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        contents.push_back(in.readAll());
    }
    QTemporaryDir scratch(home + QStringLiteral("/bench-XXXXXX"));
    const double plainWrite = BestOf([&] {
        for (size_t i = 0; i < contents.size(); ++i)
            WriteDurably(scratch.filePath(QString::number(i)), contents[i]);
    });
    PrintRatio("(b) save DOCUMENTS after one change / durable write", save, plainWrite, 2.0, "s");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    LargeArchiveCounts counts;
    int transferFiles = 1'000;
    if (args.removeAll(QStringLiteral("--small")) > 0) {
        counts = {1'000, 10'000, 50'000, 10'000, 500, 1'000};
        transferFiles = 100;
    }

    QString error;
    if (args.value(0) == QLatin1String("generate") && args.size() == 2) {
        if (!WriteLargeArchive(args[1], counts, &error))
            return BenchFail(error);
        return 0;
    }
    if (args.value(0) == QLatin1String("run") && args.size() == 2)
        return Run(args[1]) || RunTransferBenchmark(transferFiles);
    if (args.value(0) == QLatin1String("transfers") && args.size() == 1)
        return RunTransferBenchmark(transferFiles);
    if (!args.isEmpty())
        return BenchFail(
            QStringLiteral("usage: vardomel-bench [generate DIR | run DIR | transfers] [--small]"));

    QTemporaryDir home;
    std::printf("generating the benchmark archive in %s ...\n", qPrintable(home.path()));
    if (!WriteLargeArchive(home.path(), counts, &error))
        return BenchFail(error);
    return Run(home.path()) || RunTransferBenchmark(transferFiles);
}
