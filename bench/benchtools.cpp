/*
 * Shared helpers for the benchmarks. Report lines compare a measurement with a baseline and count
 * targets in one process-wide tally, and a measuring child process hands its tally back to its
 * parent as marked lines on standard output. Timing takes medians of interleaved rounds, and two
 * baselines show what a minimal durable write costs. A flush counter hooks the file layer's
 * observer for as long as it lives. Scratch folders take fixed slots that a SIGINT or SIGTERM
 * handler reads to remove them, once InstallScratchCleanup has been called.
 */
#include "bench/benchtools.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "platform/core/atomicfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

int BenchFail(const QString& message)
{
    std::fprintf(stderr, "vardomel-bench: %s\n", qPrintable(message));
    return 1;
}

namespace {

// Every figure with a target, in this process and in the measuring processes it ran.
struct TargetTally
{
    int figures = 0;
    QStringList missed; // the labels of those that missed, in the order they were printed
};

// A function-local static, created on first use and shared by every report call in the process.
TargetTally& Tally()
{
    static TargetTally tally;
    return tally;
}

// How a measuring process hands its tally to the program that ran it: lines on its standard
// output that the parent reads instead of echoing.
const QByteArray kFiguresLine = QByteArrayLiteral("#figures with a target: ");
// The child writes these prefixes and the parent parses them with the same constants, so a line
// beginning with either is counted, not echoed.
const QByteArray kMissedLine = QByteArrayLiteral("#missed: ");

void PrintLine(const QString& label, double measured, double baseline, const char* unit,
               const QString& verdict)
{
    std::printf("%-72s %9.3f %s vs %9.3f %s  ratio %5.2f %s\n", qPrintable(label), measured, unit,
                baseline, unit, measured / baseline, qPrintable(verdict));
    std::fflush(stdout);
}

} // namespace

bool PrintRatio(const QString& label, double measured, double baseline, double target,
                const char* unit)
{
    // The target bounds the ratio: 4.5 ms against a 100 ms load is 0.045, which meets a target of
    // 0.05. The label is trimmed because report labels carry leading spaces for indentation.
    const bool met = measured / baseline <= target;
    ++Tally().figures;
    if (!met)
        Tally().missed << label.trimmed();
    PrintLine(label, measured, baseline, unit,
              QStringLiteral("(target <= %1) %2")
                  .arg(target, 0, 'f', target < 0.1 ? 2 : 1)
                  .arg(met ? QStringLiteral("ok") : QStringLiteral("OVER")));
    return met;
}

void PrintFigure(const QString& label, double measured, double baseline, const char* unit)
{
    PrintLine(label, measured, baseline, unit, QStringLiteral("(reported)"));
}

int FiguresMissed()
{
    return int(Tally().missed.size());
}

void HandTallyToParent()
{
    // These lines come after everything the child printed, and the parent adds them to its own
    // tally.
    std::printf("%s%d\n", kFiguresLine.constData(), Tally().figures);
    for (const QString& label : Tally().missed)
        std::printf("%s%s\n", kMissedLine.constData(), qPrintable(label));
    std::fflush(stdout);
}

// The child's stderr passes straight through. Its stdout is polled every 100 ms, so its report
// shows up as it is produced rather than at the end.
int RunMeasuringProcess(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const auto takeLines = [&child] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            if (line.startsWith(kFiguresLine))
                Tally().figures += line.mid(kFiguresLine.size()).trimmed().toInt();
            else if (line.startsWith(kMissedLine))
                Tally().missed << QString::fromUtf8(line.mid(kMissedLine.size()).trimmed());
            else
                std::fputs(line.constData(), stdout);
        }
        std::fflush(stdout);
    };
    while (!child.waitForFinished(100))
        takeLines();
    // Drains the whole lines still buffered after the child ended.
    takeLines();
    // A last line with no newline is never a readable line, so it is echoed as it is here.
    if (const QByteArray rest = child.readAll(); !rest.isEmpty())
        std::fputs(rest.constData(), stdout);
    // A crash yields -1, and a normal exit yields the child's own exit code.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

void PrintTargetSummary(const QString& smallNote)
{
    const TargetTally& tally = Tally();
    // A run with no targeted figures prints no summary.
    if (tally.figures == 0)
        return;
    std::printf("\n");
    if (tally.missed.isEmpty()) {
        std::printf("all %d figures with a target met it\n", tally.figures);
    } else {
        std::printf("%lld of %d figures with a target missed it:\n",
                    static_cast<long long>(tally.missed.size()), tally.figures);
        for (const QString& label : tally.missed)
            std::printf("  %s\n", qPrintable(label));
    }
    if (!smallNote.isEmpty())
        std::printf("%s\n", qPrintable(smallNote));
    std::fflush(stdout);
}

FlushCounter::FlushCounter()
{
    vardomel::SetFileCallObserver(
        [this](vardomel::FileCall call, const QByteArray&, const QByteArray&) {
            // Each comparison adds 1 to the matching counter and 0 to the others.
            files_ += call == vardomel::FileCall::FlushData;
            folders_ += call == vardomel::FileCall::FlushFolder;
            fileSystems_ += call == vardomel::FileCall::FlushFileSystem;
        });
}

FlushCounter::~FlushCounter()
{
    vardomel::SetFileCallObserver({});
}

QString FlushCounter::PerOperation(int operations) const
{
    const auto per = [operations](int count) {
        // Zero operations divide by 1. With 'g' and 3 digits, 7 flushes over 3 operations print as
        // 2.33.
        return QString::number(double(count) / std::max(operations, 1), 'g', 3);
    };
    QString text = QStringLiteral("%1 (%2 of files, %3 of folders")
                       .arg(per(files_ + folders_ + fileSystems_), per(files_), per(folders_));
    if (fileSystems_ > 0)
        text += QStringLiteral(", %1 of whole file systems").arg(per(fileSystems_));
    return text + QLatin1Char(')');
}

bool AppendAndSync(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The sync and the close still run after a short write, so the descriptor is always closed. A
    // short write only makes the result false.
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && written && synced;
}

bool CopyAndSync(const QString& from, const QString& to)
{
    std::error_code error;
    const std::string target = QFile::encodeName(to).toStdString();
    std::filesystem::copy_file(QFile::encodeName(from).toStdString(), target,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return false;
    // copy_file gives no sync, so the copy is reopened to fdatasync it.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Sorts its own copy. An empty list gives 0. For {3, 1, 2, 4}, the sorted middle pair 2 and 3
// gives 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Interleaving spreads slow drift, such as cache warmup, over every piece of work alike. Zero
// rounds give a median of 0 for each piece.
std::vector<double> InterleavedMedians(const std::vector<std::function<void()>>& work, int rounds)
{
    std::vector<std::vector<double>> seconds(work.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < work.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            work[i]();
            seconds[i].push_back(timer.nsecsElapsed() / 1e9);
        }
    }
    std::vector<double> medians;
    for (const auto& values : seconds)
        medians.push_back(Median(values));
    return medians;
}

namespace {

// The folders to remove on a signal, as plain bytes a signal handler may read.
constexpr int kScratchSlots = 16;
constexpr int kScratchPathBytes = 4096;
// Static storage starts zeroed. A slot whose first byte is NUL is free.
char scratchPaths[kScratchSlots][kScratchPathBytes];
// Guards registration only. The signal handler reads the slots without taking the lock.
std::mutex scratchMutex;

void RemoveScratchAndEnd(int signalNumber)
{
    // Only async-signal-safe calls: a child runs rm for each folder.
    for (const char* path : scratchPaths) {
        if (path[0] == '\0')
            continue;
        // The child's _exit(127) ends it if exec fails, without running the parent's exit
        // handlers. The parent waits for each rm before it starts the next.
        const pid_t child = fork();
        if (child == 0) {
            execl("/bin/rm", "rm", "-rf", "--", path, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child > 0)
            waitpid(child, nullptr, 0);
    }
    // Restoring the default action and raising the signal again ends the process with that
    // signal's status.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

} // namespace

ScratchDir::ScratchDir()
{
    Register();
}

ScratchDir::ScratchDir(const QString& templatePath) : dir_(templatePath)
{
    Register();
}

void ScratchDir::Register()
{
    const QByteArray path = QFile::encodeName(dir_.path());
    // An invalid folder or a path with no room for its terminator is not registered, and neither
    // is a folder when all 16 slots are taken. Such a folder is removed only when it goes out of
    // scope, and slot_ stays -1.
    if (!dir_.isValid() || path.size() >= kScratchPathBytes)
        return;
    std::lock_guard lock(scratchMutex);
    for (int slot = 0; slot < kScratchSlots; ++slot) {
        if (scratchPaths[slot][0] == '\0') {
            // The byte count includes the terminator that QByteArray keeps after its data.
            std::memcpy(scratchPaths[slot], path.constData(), size_t(path.size()) + 1);
            slot_ = slot;
            return;
        }
    }
}

ScratchDir::~ScratchDir()
{
    if (slot_ < 0)
        return;
    std::lock_guard lock(scratchMutex);
    // Frees the slot before dir_, destroyed after this body, removes the folder.
    scratchPaths[slot_][0] = '\0';
}

void InstallScratchCleanup()
{
    // Without SA_RESTART, and with nothing blocked while the handler runs.
    struct sigaction action = {};
    action.sa_handler = RemoveScratchAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The copy is made beside the archive folder, not inside it.
ArchiveCopy::ArchiveCopy(const QString& home)
    : home_(home), scratch_(home + QStringLiteral("/../bench-copy-XXXXXX"))
{
}

ArchiveCopy::~ArchiveCopy()
{
    // dbpack_ goes before the files it was built from. scratch_ is declared before both, so the
    // folder is removed only after both are gone.
    dbpack_.reset();
    files_.reset();
}

bool ArchiveCopy::Load(QString* error)
{
    // The copy lands at the scratch path's DBfiles, so the scratch path serves as the copy's home.
    if (QProcess::execute(
            QStringLiteral("cp"),
            {QStringLiteral("-r"), home_ + QStringLiteral("/DBfiles"), scratch_.path()}) != 0) {
        *error = QStringLiteral("cannot copy the archive");
        return false;
    }
    files_ = std::make_unique<TdmFiles>(scratch_.path());
    // When loading fails, files_ stays set and dbpack_ stays null.
    if (!files_->DataModuleCreate(error))
        return false;
    dbpack_ = std::make_unique<TDbpack>(*files_);
    return true;
}

bool TimeLoadHere(const QString& home, double* loadSeconds)
{
    bool loaded = true;
    // Each round builds and destroys its own module, so the timing includes the teardown. A single
    // failed round makes the whole result false.
    const auto load = [&] {
        TdmFiles module(home);
        QString error;
        loaded = module.DataModuleCreate(&error) && loaded;
    };
    *loadSeconds = InterleavedMedians({load}, 3).front();
    if (loaded)
        std::printf("load archive: %.3f s\n", *loadSeconds);
    return loaded;
}

int FullestFolder(TdmFiles& files)
{
    const vardomel::Table& documents = files.TableOf(TdmFiles::DOCUMENTS_FILE);
    const int folderField = documents.RequireField(QStringLiteral("DOCFOLDID"));
    QHash<int, int> counts;
    // Walks the live slots only, from the first to past the last.
    for (int slot = documents.NextLiveSlot(0); slot < documents.SlotCount();
         slot = documents.NextLiveSlot(slot + 1))
        ++counts[documents.AsInteger(slot, folderField)];
    int fullest = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Ties go to whichever folder the hash visits first, and that order is not fixed. With no
        // documents, the result is -1.
        if (fullest < 0 || it.value() > counts.value(fullest))
            fullest = it.key();
    }
    return fullest;
}
