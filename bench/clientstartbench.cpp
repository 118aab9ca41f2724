/*
 * Times how long the client takes from program entry to its main window shown, on the large
 * archive and on a freshly written demo archive. RunClientStartBenchmark writes the demo archive
 * to a scratch folder, then alternates starts on the two archives for a few rounds. Each start
 * runs this same executable again with "client-start DIR", whose child side is MeasureClientStart,
 * and reads the seconds it prints. The medians of the two lists are reported side by side.
 */
#include "bench/clientstartbench.h"

#include "bench/benchtools.h"
#include "client/shell/clientstart.h"
#include "platform/core/messageseam.h"
#include "platform/ui/steelstyle.h"
#include "tools/mkarchive/mkarchive.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Starts per archive. The starts alternate between the archives, so a drift of the machine over
// the run affects both lists alike.
constexpr int kRounds = 3;

// Seconds one client start took in a fresh process, or a negative number when it failed.
double StartClient(const QString& home)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("client-start"), home});
    // Waits without a time limit: a child that never finishes holds up the whole run.
    child.waitForFinished(-1);
    bool ok = false;
    // The child prints nothing but the seconds on standard output, so anything else (an empty
    // output after an early exit, say) leaves ok false and counts as a failure.
    const double seconds = child.readAllStandardOutput().trimmed().toDouble(&ok);
    if (child.exitCode() != 0 || !ok) {
        BenchFail(QStringLiteral("the client did not start on %1: %2")
                      .arg(home, QString::fromLocal8Bit(child.readAllStandardError())));
        return -1;
    }
    return seconds;
}

} // namespace

int MeasureClientStart(int argc, char** argv, const QString& home,
                       std::chrono::steady_clock::time_point entry)
{
    // As the client's main() does, with the archive given and failures printed, not shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    vardomel::ApplySteelStyle(application);
    // Every message box prints its text to standard error and answers abort, so an offscreen start
    // never waits for a click, and the parent can quote the text in its failure message.
    vardomel::MessageBoxSeam::Install([](const QString& text, int, int) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return int(vardomel::MessageBoxSeam::AnswerAbort);
    });
    vardomel::ProgramStartup startup(home, ProductIdentity::Client());
    vardomel::ClientWindows windows;
    if (const int status = vardomel::StartClient(startup, &windows);
        status != vardomel::StartupOk)
        return status;
    // Runs the events the start-up queued before the window is checked and the clock is read, so
    // the time includes them.
    QCoreApplication::processEvents();
    if (!windows.main->isVisible())
        return BenchFail(QStringLiteral("the main window did not show"));
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - entry;
    std::printf("%.6f\n", seconds.count());
    return 0;
}

int RunClientStartBenchmark(const QString& largeHome)
{
    ScratchDir demoHome;
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    if (!vardomel::mkarchive::WriteArchive(demoHome.path(), options, &error))
        return BenchFail(error);
    std::vector<double> large;
    std::vector<double> demo;
    for (int round = 0; round < kRounds; ++round) {
        large.push_back(StartClient(largeHome));
        demo.push_back(StartClient(demoHome.path()));
        // Stops at the first failed start; StartClient has already printed why.
        if (large.back() < 0 || demo.back() < 0)
            return 1;
    }
    PrintFigure(QStringLiteral("    client start to main window, large archive / demo archive"),
                Median(large), Median(demo), "s");
    return 0;
}
