#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// Reports a failure on stderr; returns the exit status 1.
int BenchFail(const QString& message);

// One line of the report: both measurements, their ratio and whether it meets the target.
// Returns whether it does; a missed target makes the benchmark's exit status non-zero and is
// listed again in the summary at the end.
bool PrintRatio(const QString& label, double measured, double baseline, double target,
                const char* unit);

// How many figures missed their target so far, here and in the measuring processes run.
int FiguresMissed();
// At the end of the report: how many figures with a target missed it and which, then the
// note, when there is one.
void PrintTargetSummary(const QString& note);
// Runs this program again with arguments, to measure in a fresh process: echoes its report as
// it comes and counts its figures in the summary. Returns its exit status, -1 for a crash.
int RunMeasuringProcess(const QStringList& arguments);
// In such a process, at its end: hands its figures to the process that runs it.
void HandTallyToParent();

// A temporary folder that is removed when it goes out of scope, and also when the benchmark
// is stopped by SIGINT or SIGTERM (after InstallScratchCleanup), so that an interrupted run
// leaves no copy of the archive behind.
class ScratchDir
{
public:
    ScratchDir();
    // templatePath as QTemporaryDir's: the folder's path ending in XXXXXX.
    explicit ScratchDir(const QString& templatePath);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    void Register();
    QTemporaryDir dir_;
    int slot_ = -1;
};
// Makes SIGINT and SIGTERM remove every ScratchDir that exists, then end the process as the
// signal would.
void InstallScratchCleanup();

class TdmFiles;
class TDbpack;

// A copy of the archive at home, loaded, for measurements that change the archive.
class ArchiveCopy
{
public:
    explicit ArchiveCopy(const QString& home);
    ~ArchiveCopy();
    // Copies and loads; false with *error set when that fails.
    bool Load(QString* error);
    TdmFiles& Files() { return *files_; }
    TDbpack& Dbpack() { return *dbpack_; }

private:
    QString home_;
    ScratchDir scratch_;
    std::unique_ptr<TdmFiles> files_;
    std::unique_ptr<TDbpack> dbpack_;
};

// Times loading the archive at home in this process (the median of three) and prints it;
// false when a load fails.
bool TimeLoadHere(const QString& home, double* loadSeconds);

// The folder that holds the most documents.
int FullestFolder(TdmFiles& files);

// The same for a figure that is reported with no target.
void PrintFigure(const QString& label, double measured, double baseline, const char* unit);

double Median(std::vector<double> values);

// Counts the flushes the commit layer makes while it lives (through the file layer's
// recording seam): of files (fsync, fdatasync), of folders, of whole file systems (syncfs).
class FlushCounter
{
public:
    FlushCounter();
    ~FlushCounter();
    FlushCounter(const FlushCounter&) = delete;
    FlushCounter& operator=(const FlushCounter&) = delete;
    void Reset() { files_ = folders_ = fileSystems_ = 0; }
    // "N (F files, D folders)" per operation, over `operations` operations.
    QString PerOperation(int operations) const;

private:
    int files_ = 0;
    int folders_ = 0;
    int fileSystems_ = 0;
};

// The least a durable save of bytes can do: append them to a file and fdatasync it.
bool AppendAndSync(const QString& path, const QByteArray& bytes);
// A copy of one file made as durable as a body: the kernel's copy, then fdatasync of the copy.
bool CopyAndSync(const QString& from, const QString& to);

// Runs each piece of work `rounds` times, interleaved (a, b, c, a, b, c, ...), and returns
// the median seconds of each.
std::vector<double> InterleavedMedians(const std::vector<std::function<void()>>& work, int rounds);
