// vardomel-bench: generates the large benchmark archive and measures, in one run, each figure
// the median of interleaved runs:
//  (a) loading every table file into the data module on one core, against pugixml parsing the
//      same files and visiting every attribute on one core (and against expat, reported);
//  (b) one change's save of DOCUMENTS, everything the program does to make it durable,
//      against one append of the same bytes to a file and its fdatasync;
//  (c) peak resident memory while loading, and resident memory after loading, against the
//      total size of the table files;
//  (d) deleting the fullest folder against loading the archive;
//  (e), (f) transfers through the archive package against cp;
//  and reports the client's start to its main window on the large archive against the demo.
// Exits non-zero when a figure misses its target or a yardstick parser fails; the missed
// figures are listed again at the end. kUsage below lists the command lines (--help).
#include "bench/batchbench.h"
#include "bench/benchtools.h"
#include "bench/clientclicksbench.h"
#include "bench/clientstartbench.h"
#include "bench/commitbench.h"
#include "bench/largearchive.h"
#include "bench/pastebench.h"
#include "bench/searchbench.h"
#include "bench/transferbench.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uTableSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <expat.h>
#include <pugixml.hpp>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kMemoryRuns = 3;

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

// A line of /proc/self/status in KiB, or -1.
long StatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(std::strlen(key)))
                .trimmed()
                .split(' ')
                .first()
                .toLong();
    }
    return -1;
}

// Keeps the calling thread, and the threads it starts, on one processor while it lives.
class OneCore
{
public:
    OneCore()
    {
        sched_getaffinity(0, sizeof(saved_), &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof(saved_), &saved_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t saved_{};
};

// Parses the file with pugixml and visits every attribute; false when the parse failed.
bool ParseWithPugixml(const QString& path, quint64* visited)
{
    pugi::xml_document document;
    if (!document.load_file(QFile::encodeName(path).constData()))
        return false;
    std::vector<pugi::xml_node> pending{document};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        for (const pugi::xml_attribute attribute : node.attributes())
            *visited += std::strlen(attribute.name()) + std::strlen(attribute.value());
        for (const pugi::xml_node child : node.children())
            pending.push_back(child);
    }
    return true;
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

// In a process of its own: loads the archive and prints the resident memory before loading,
// its peak while loading and after loading, in KiB.
int MeasureLoadMemory(const QString& home)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak to the present
    clear.close();
    const long before = StatusKiB("VmRSS:");
    TdmFiles files(home);
    QString error;
    if (!files.DataModuleCreate(&error))
        return BenchFail(error);
    std::printf("%ld %ld %ld\n", before, StatusKiB("VmHWM:"), StatusKiB("VmRSS:"));
    return 0;
}

// (c): the median of a few loads, each in a fresh process. Returns the number of missed targets.
int RunMemoryBenchmark(const QString& home, qint64 totalBytes, bool* failed)
{
    std::vector<double> peaks;
    std::vector<double> afters;
    for (int run = 0; run < kMemoryRuns; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("load-memory"), home});
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 3) {
            *failed = true;
            BenchFail(QStringLiteral("the memory measurement failed: %1")
                          .arg(QString::fromLocal8Bit(child.readAllStandardError())));
            return 1;
        }
        peaks.push_back((figures[1].toLong() - figures[0].toLong()) / 1024.0);
        afters.push_back((figures[2].toLong() - figures[0].toLong()) / 1024.0);
    }
    const double files = totalBytes / 1048576.0;
    int missed = 0;
    missed += !PrintRatio(QStringLiteral("(c) peak resident memory while loading / table files"),
                          Median(peaks), files, 1.2, "MiB");
    missed += !PrintRatio(QStringLiteral("(c) resident memory after loading / table files"),
                          Median(afters), files, 1.0, "MiB");
    return missed;
}

// (a): returns the number of missed targets; *failed when a yardstick failed.
int RunLoadBenchmark(const QString& home, const QStringList& files, double* loadSeconds,
                     bool* failed)
{
    quint64 visited = 0;
    bool yardsticksOk = true;
    const auto pugixml = [&] {
        OneCore core;
        for (const QString& file : files)
            yardsticksOk = ParseWithPugixml(file, &visited) && yardsticksOk;
    };
    const auto expat = [&] {
        OneCore core;
        for (const QString& file : files)
            yardsticksOk = ParseWithExpat(file) && yardsticksOk;
    };
    bool loadsOk = true;
    const auto load = [&] {
        TdmFiles module(home);
        QString error;
        loadsOk = module.DataModuleCreate(&error) && loadsOk;
    };
    const auto loadOnOneCore = [&] {
        OneCore core;
        load();
    };
    const std::vector<double> seconds =
        InterleavedMedians({pugixml, expat, loadOnOneCore, load}, kRounds);
    if (!yardsticksOk || visited == 0) {
        *failed = true;
        BenchFail(QStringLiteral("a yardstick parser failed on the table files"));
        return 1;
    }
    if (!loadsOk) {
        *failed = true;
        BenchFail(QStringLiteral("loading the archive failed"));
        return 1;
    }
    *loadSeconds = seconds[3];
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    PrintFigure(QStringLiteral("    load all table files on one core / expat parse, one core"),
                seconds[2], seconds[1], "s");
    PrintFigure(
        QStringLiteral("    load on %1 cores / pugixml parse and visit, one core").arg(cores),
        seconds[3], seconds[0], "s");
    return PrintRatio(
               QStringLiteral("(a) load all table files on one core / pugixml parse and visit"),
               seconds[2], seconds[0], 1.0, "s")
               ? 0
               : 1;
}

// *loadSeconds: the load the figures are measured against (0 when it was not measured).
int Run(const QString& home, double* loadSeconds)
{
    const QStringList files = TableFiles(home);
    const qint64 totalBytes = TotalSize(files);
    std::printf("archive %s: %lld bytes of table files; %u cores\n", qPrintable(home),
                static_cast<long long>(totalBytes), std::thread::hardware_concurrency());
    bool failed = false;
    int missed = RunMemoryBenchmark(home, totalBytes, &failed);
    if (!failed)
        missed += RunLoadBenchmark(home, files, loadSeconds, &failed);
    if (!failed)
        missed += RunDeleteBenchmark(home, *loadSeconds);
    if (!failed)
        missed += RunPasteBenchmark(home);
    if (!failed)
        missed += RunCommitBenchmark(home);
    if (!failed)
        missed += RunSearchBenchmark(home, *loadSeconds);
    if (!failed)
        missed += RunSaveBenchmark(home, &failed);
    return failed || missed > 0 ? 1 : 0;
}

// (a) and (h): the search against loading.
int RunLoadAndSearch(const QString& home)
{
    bool failed = false;
    double loadSeconds = 0;
    const int missed = RunLoadBenchmark(home, TableFiles(home), &loadSeconds, &failed);
    return failed ? 1 : missed | RunSearchBenchmark(home, loadSeconds);
}

// Every measurement runs, even after a missed target; the status tells whether all met theirs.
int RunAll(const QString& home, int transferFiles)
{
    double loadSeconds = 0;
    int archive = Run(home, &loadSeconds);
    archive |= RunClientStartBenchmark(home);
    archive |= RunClientClicksBenchmark(home, loadSeconds);
    const int transfers =
        RunTransferBenchmark(transferFiles, home) | RunBatchBenchmark(home, transferFiles * 10);
    return archive != 0 || transfers != 0 ? 1 : 0;
}

const char kUsage[] =
    "usage: vardomel-bench [--small]                 generate a large archive in a temporary\n"
    "                                                folder and run every measurement\n"
    "       vardomel-bench generate DIR [--small]    write the large archive into DIR\n"
    "       vardomel-bench run DIR                   every measurement on DIR\n"
    "       vardomel-bench search DIR                only the load and the search (a), (h), (l)\n"
    "       vardomel-bench load-memory DIR           one load in this process: its memory (c)\n"
    "       vardomel-bench paste DIR                 only the paste (p)\n"
    "       vardomel-bench delete DIR                only the delete with bodies (d)\n"
    "       vardomel-bench commit DIR                only the saves and uploads (b), (g)\n"
    "       vardomel-bench client-start DIR          one client start on DIR, in seconds\n"
    "       vardomel-bench client-clicks DIR         only the clicks in the client (k)\n"
    "       vardomel-bench transfers [--small]       only the transfers (e), (f)\n"
    "       vardomel-bench batch [DIR] [--small]     only batch import and export (i), (j)\n"
    "\n"
    "--small is a tenth of the size, for a quick look; its figures are measured against\n"
    "targets set for the full size and say nothing about them (see bench/README.md).\n"
    "The exit status is 0 when every figure met its target.\n";

const QString kSmallNote = QStringLiteral(
    "--small: a tenth of the size. The targets are those of the full size; here the costs that "
    "do not shrink with the size (a flush, a window's layout, opening an archive) weigh more "
    "against yardsticks ten times smaller, so a figure missed here says nothing about the full "
    "size (see bench/README.md).");

// Why the archive folder the command line names cannot be measured (a table file missing);
// empty when it names none or it holds every table file.
QString ArchiveProblem(const QStringList& args)
{
    const QString command = args.value(0);
    if (args.size() != 2 || command == QLatin1String("batch"))
        return {};
    for (const QString& file : TableFiles(args[1])) {
        if (!QFileInfo(file).isFile())
            return QStringLiteral("\"%1\" holds no archive: \"%2\" is missing").arg(args[1], file);
    }
    return {};
}

// The measurement the command line asks for; an empty function when it names none.
std::function<int()> Measurement(const QStringList& args, const LargeArchiveCounts& counts,
                                 int transferFiles)
{
    const QString command = args.value(0);
    const bool withDir = args.size() == 2;
    if (args.isEmpty()) {
        return [counts, transferFiles] {
            ScratchDir home;
            std::printf("generating the benchmark archive in %s ...\n", qPrintable(home.path()));
            QString error;
            if (!WriteLargeArchive(home.path(), counts, &error))
                return BenchFail(error);
            return RunAll(home.path(), transferFiles);
        };
    }
    if (command == QLatin1String("run") && withDir)
        return [=] { return RunAll(args[1], transferFiles); };
    if (command == QLatin1String("search") && withDir)
        return [=] { return RunLoadAndSearch(args[1]); };
    if (command == QLatin1String("transfers") && args.size() == 1)
        return [=] { return RunTransferBenchmark(transferFiles); };
    if (command == QLatin1String("batch") && args.size() <= 2)
        return [=] { return RunBatchBenchmark(args.value(1), transferFiles * 10); };
    if (command == QLatin1String("paste") && withDir)
        return [=] { return RunPasteBenchmark(args[1]); };
    if (command == QLatin1String("delete") && withDir)
        return [=] { return RunDeleteBenchmarkAlone(args[1]); };
    if (command == QLatin1String("commit") && withDir) {
        return [=] {
            bool failed = false;
            const int missed = RunCommitBenchmark(args[1]) + RunSaveBenchmark(args[1], &failed);
            return failed || missed > 0 ? 1 : 0;
        };
    }
    if (command == QLatin1String("client-clicks") && withDir)
        return [=] { return RunClientClicksBenchmark(args[1], 0); };
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    const auto entry = std::chrono::steady_clock::now();
    InstallScratchCleanup();
    if (argc == 3 && std::strcmp(argv[1], "client-start") == 0)
        return MeasureClientStart(argc, argv, QString::fromLocal8Bit(argv[2]), entry);
    if (argc == 4 && std::strcmp(argv[1], "client-clicks") == 0)
        return MeasureClientClicks(argc, argv, QString::fromLocal8Bit(argv[2]), std::atof(argv[3]));
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    LargeArchiveCounts counts;
    int transferFiles = 1'000;
    const bool small = args.removeAll(QStringLiteral("--small")) > 0;
    if (small) {
        counts = {1'000, 10'000, 50'000, 10'000, 500, 1'000};
        transferFiles = 100;
    }

    if (args.value(0) == QLatin1String("generate") && args.size() == 2) {
        QString error;
        return WriteLargeArchive(args[1], counts, &error) ? 0 : BenchFail(error);
    }
    if (args.value(0) == QLatin1String("load-memory") && args.size() == 2)
        return MeasureLoadMemory(args[1]);
    const std::function<int()> measure = Measurement(args, counts, transferFiles);
    if (!measure) {
        std::fprintf(stderr, "vardomel-bench: unknown command line \"%s\"\n\n%s",
                     qPrintable(app.arguments().mid(1).join(QLatin1Char(' '))), kUsage);
        return 2;
    }
    if (const QString problem = ArchiveProblem(args); !problem.isEmpty())
        return BenchFail(problem);
    const int status = measure();
    PrintTargetSummary(small ? kSmallNote : QString());
    return status != 0 || FiguresMissed() > 0 ? 1 : 0;
}
