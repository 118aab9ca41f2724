// Runs the built benchmark program with command lines that measure nothing.

#include "tests/tools/programrun.h"

#include <gtest/gtest.h>

namespace {

// Runs the program whose path the build puts in BENCH_PROGRAM and hands back its exit code
// together with everything it wrote to standard output and standard error.
ProgramRun RunBench(const QStringList& arguments)
{
    return RunCommand(QStringLiteral(BENCH_PROGRAM), arguments);
}

// All three fragments must be present. The same check reads standard output after a help request
// and standard error after a wrong line.
bool IsUsage(const QString& text)
{
    return text.contains(QLatin1String("usage: vardomel-bench [--small]")) &&
           text.contains(QLatin1String("vardomel-bench client-clicks DIR")) &&
           text.contains(QLatin1String("--small is a tenth of the size"));
}

TEST(BenchCommandLine, HelpPrintsTheUsageAndSucceeds)
{
    // Help is accepted as the only argument and also after a command, as in "run --help".
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"run", "--help"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun run = RunBench(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(IsUsage(run.out)) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST(BenchCommandLine, AWrongLinePrintsItAndTheUsageAndFailsWithoutMeasuring)
{
    // The cases are an unknown option, commands missing their argument, a command given too many
    // arguments, a misspelled command, and an unknown option after --small.
    const QList<QStringList> lines = {{"--frobnicate"},    {"run"},          {"generate"},
                                      {"paste", "a", "b"}, {"runn", "/tmp"}, {"--small", "-x"}};
    for (const QStringList& arguments : lines) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramRun run = RunBench(arguments);
        EXPECT_EQ(run.exitCode, 2);
        // An empty standard output shows that nothing was measured. The error text begins with its
        // own prefix and still holds the usage.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith(QLatin1String("vardomel-bench: unknown command line")))
            << run.err.toStdString();
        EXPECT_TRUE(IsUsage(run.err)) << run.err.toStdString();
    }
}

} // namespace
