// Runs the built programs as child processes on small archives in temporary folders. The
// programs run on the offscreen platform with VARDOMEL_NONINTERACTIVE=1, so their message
// boxes are written to standard error instead of waiting for a click.

#include "testarchive.h"

#include "client/common/displayprobe.h"
#include "client/common/startup.h"

#include "platform/core/archivelock.h"
#include "platform/core/commitjournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The limit both for a child program to finish and for a WaitFor poll; a child still running when
// it runs out is killed.
constexpr int kFinishTimeoutMs = 30000;

// finished is false when the program ran out of time and was killed; exitCode stays -1 then, and
// also when the program did not exit normally; errorOutput is read only from a finished program.
struct Outcome
{
    bool finished = false;
    int exitCode = -1;
    QString errorOutput;
};

// The inherited environment with the offscreen platform and non-interactive boxes; VARDOMEL_HOME
// is removed so the test runner's own setting can never choose the home, and tests that want it
// set it themselves.
QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VARDOMEL_NONINTERACTIVE", "1");
    environment.remove("VARDOMEL_HOME");
    return environment;
}

// Neither a display nor a platform chosen, as over ssh.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = ProgramEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(name);
    return environment;
}

// A display number no X server holds here: neither its socket nor its lock file exists.
QString UnusedDisplay()
{
    // Counts up from 900 until neither the socket nor the lock file exists; for example, if only
    // X900's socket is there, the result is ":901".
    int number = 900;
    while (QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(number)) ||
           QFileInfo::exists(QString("/tmp/.X%1-lock").arg(number)))
        ++number;
    return QString(":%1").arg(number);
}

// A Unix socket that accepts connections (into its backlog) while the object lives, as a
// Wayland compositor's does.
class ListeningSocket
{
public:
    explicit ListeningSocket(const QString& path)
    {
        const QByteArray encoded = path.toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, encoded.constData(), std::size_t(encoded.size()));
        handle_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // listening_ is true only if socket, bind and listen all succeed; the backlog of 4 lets a
        // probe's connection queue without the test ever accepting it.
        listening_ =
            handle_ >= 0 &&
            ::bind(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(handle_, 4) == 0;
    }
    ~ListeningSocket()
    {
        // Only the descriptor is closed; the socket file lies in the test's temporary folder and
        // goes with it.
        if (handle_ >= 0)
            ::close(handle_);
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    bool Listening() const { return listening_; }

private:
    int handle_ = -1;
    bool listening_ = false;
};

// An X server of its own for a test, on a display number it picks itself; stopped at the end.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        server_.setProgram("Xvfb");
        // "-displayfd 1" makes Xvfb pick a free display and print its number on standard output,
        // which is read below; TCP listening is off.
        server_.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        server_.start();
        // If the server does not start, name_ stays empty and the test fails on it.
        if (!server_.waitForStarted(5000))
            return;
        // Waits up to ten seconds for a whole line, polling every 100 ms.
        QDeadlineTimer deadline(10000);
        while (!server_.canReadLine() && !deadline.hasExpired())
            server_.waitForReadyRead(100);
        const QByteArray number = server_.readLine().trimmed();
        // For example "3\n" becomes ":3".
        if (!number.isEmpty())
            name_ = ":" + QString::fromLatin1(number);
    }
    ~VirtualDisplay()
    {
        // A polite stop first, a kill after five seconds, then a final wait that reaps the
        // process.
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished();
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N"; empty when the server did not start.
    QString Name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// A program that does not finish in time is killed and waited for, so no child outlives the test,
// and the outcome is returned unfinished.
Outcome RunToEnd(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment = ProgramEnvironment(),
                 const QString& workingFolder = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(kFinishTimeoutMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    // A crash or kill gives -1, so tests that expect an exit code also catch a crash.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

// Polls every 50 ms; the last check after the deadline still counts a condition that turns true
// just as time runs out.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = kFinishTimeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// Every file below folder with a hash of its content, to see that nothing was written.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    // Only the folder's direct files, hidden ones such as ".lock" included, keyed by name; a file
    // that appears, disappears or changes alters the map, while a file that cannot be opened is
    // left out.
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            files.insert(info.fileName(),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

bool AnyWorkingFolderExists(const QString& home)
{
    // The five working folders a start creates once it holds the archive.
    for (const char* name : {"Admin", "Atmp", "AWork", "Reports", "SnapShots"}) {
        if (QFileInfo::exists(QDir(home).filePath(name)))
            return true;
    }
    return false;
}

// Paths of the built programs, given as compile-time definitions.
const QString kClient = QStringLiteral(VARDOMEL_CLIENT_EXE);
const QString kAdmin = QStringLiteral(VARDOMEL_ADMIN_EXE);

class StartupPrograms : public ::testing::Test
{
protected:
    // The home starts empty; tests that need an archive write it there, and several check that it
    // stays empty.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    QString DataFolder() const { return QDir(home.path()).filePath("DBfiles"); }
    QStringList HomeArguments() const { return {"--home", home.path()}; }

    QTemporaryDir home;
};

TEST_F(StartupPrograms, MissingTableFileStopsBothProgramsWithItsNameAndWritesNothing)
{
    // Three missing tables times two programs gives six runs, each on a fresh archive.
    for (const QString& missing :
         {QStringLiteral("ARCHPARAMETERS.xml"), QStringLiteral("TEXTDOCS.xml"),
          QStringLiteral("TEMPLATES.xml")}) {
        for (const QString& program : {kClient, kAdmin}) {
            SCOPED_TRACE((missing + " " + QFileInfo(program).fileName()).toStdString());
            QTemporaryDir archive;
            ASSERT_TRUE(testarchive::WriteEmptyArchive(archive.path(), {missing}));
            const QString dataFolder = QDir(archive.path()).filePath("DBfiles");
            const auto before = Snapshot(dataFolder);

            const Outcome outcome = RunToEnd(program, {"--home", archive.path()});

            ASSERT_TRUE(outcome.finished);
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_TRUE(outcome.errorOutput.contains(missing)) << outcome.errorOutput.toStdString();
            EXPECT_EQ(Snapshot(dataFolder), before); // no table saved, no lock left behind
            // The refusal must come before any working folder is made.
            EXPECT_FALSE(AnyWorkingFolderExists(archive.path()));
        }
    }
}

TEST_F(StartupPrograms, UnreadableTableFileStopsTheClientWithItsName)
{
    ASSERT_TRUE(testarchive::WriteEmptyArchive(home.path()));
    QFile broken(QDir(DataFolder()).filePath("DOCUMENTS.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An XML document cut off in the middle of its field list.
    broken.write("<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>");
    broken.close();
    const auto before = Snapshot(DataFolder());

    const Outcome outcome = RunToEnd(kClient, HomeArguments());

    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.errorOutput.contains("DOCUMENTS.xml")) << outcome.errorOutput.toStdString();
    EXPECT_EQ(Snapshot(DataFolder()), before);
}

// A journal of saves damaged before its end: three saves, the second one's length damaged.
// Both programs stop with a message naming the journal and the byte, and leave it whole.
TEST_F(StartupPrograms, DamagedJournalStopsBothProgramsWithItsNameAndTheByte)
{
    ASSERT_TRUE(testarchive::WriteEmptyArchive(home.path()));
    // A header followed by three records, each removing one body file; damaged holds the offset
    // where the second record begins, taken before it is appended.
    QByteArray journal = vardomel::JournalHeader();
    qsizetype damaged = 0;
    for (int save = 1; save <= 3; ++save) {
        vardomel::JournalRecord record;
        record.removals << QString("BLOBs/DNT%1.blb").arg(save);
        if (save == 2)
            damaged = journal.size();
        journal += vardomel::EncodeJournalRecord(record);
    }
    // Although a byte inside the record is changed, the message must name the record's start, the
    // offset held in damaged.
    journal[damaged + 7] = char(0x05); // a length of some 80 MB
    QFile file(QDir(DataFolder()).filePath("commit.jrn"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(journal);
    file.close();
    const auto before = Snapshot(DataFolder());

    for (const QString& program : {kClient, kAdmin}) {
        SCOPED_TRACE(QFileInfo(program).fileName().toStdString());
        const Outcome outcome = RunToEnd(program, HomeArguments());
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.errorOutput.contains(QDir(DataFolder()).filePath("commit.jrn")))
            << outcome.errorOutput.toStdString();
        EXPECT_TRUE(outcome.errorOutput.contains(QString("at byte %1").arg(damaged)))
            << outcome.errorOutput.toStdString();
        EXPECT_EQ(Snapshot(DataFolder()), before);
    }
}

TEST_F(StartupPrograms, MissingDataFolderStopsTheClientWithAMessage)
{
    // Nothing is written into the home, so it has no DBfiles.
    const Outcome outcome = RunToEnd(kClient, HomeArguments());

    ASSERT_TRUE(outcome.finished);
    EXPECT_NE(outcome.exitCode, 0);
    // The message names the missing folder, the tool that makes an archive and both ways of giving
    // a home.
    for (const char* part : {"DBfiles", "vardomel-mkarchive", "--home", "VARDOMEL_HOME"})
        EXPECT_TRUE(outcome.errorOutput.contains(part)) << outcome.errorOutput.toStdString();
    EXPECT_FALSE(QFileInfo::exists(DataFolder()));
}

TEST_F(StartupPrograms, HelpPrintsTheUsageAndExitsWithoutADisplayOrAnArchive)
{
    // With no display at all, both programs and both spellings of help must still print the usage
    // and exit 0, since help needs no display.
    const QProcessEnvironment noDisplay = WithoutDisplay();
    for (const QString& program : {kClient, kAdmin}) {
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE((QFileInfo(program).fileName() + " " + option).toStdString());
            QProcess process;
            process.setProcessEnvironment(noDisplay);
            process.start(program, {option, "--home", home.path()});
            ASSERT_TRUE(process.waitForFinished(kFinishTimeoutMs));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0);
            const QString usage = QString::fromLocal8Bit(process.readAllStandardOutput());
            for (const char* part :
                 {"Usage: ", "--home DIR", "VARDOMEL_HOME", "vardomel-mkarchive", "status 2"})
                EXPECT_TRUE(usage.contains(part)) << usage.toStdString();
            // Help ends the program before any archive folder is made.
            EXPECT_TRUE(QDir(home.path()).isEmpty()) << "nothing is made in the home";
        }
    }
}

// Without a display, or with one that does not answer, the application object would abort
// the program inside Qt: both stop before it with one line that names the display and the
// command that runs them on a virtual one with the same home, and leave the home as it was.
TEST_F(StartupPrograms, WithoutADisplayBothProgramsSayHowToRunThemAndStop)
{
    // Two starts: neither display variable set, and DISPLAY naming a display that no server holds.
    const QString unused = UnusedDisplay();
    QProcessEnvironment silentDisplay = WithoutDisplay();
    silentDisplay.insert("DISPLAY", unused);
    const QList<std::pair<QProcessEnvironment, QString>> starts = {
        {WithoutDisplay(), "no display (DISPLAY and WAYLAND_DISPLAY are unset)"},
        {silentDisplay, "no display answers at DISPLAY=" + unused}};
    // Each message must include the program's own run script followed by "--home" and this home.
    const QMap<QString, QString> howToRun = {{kClient, "./scripts/run-demo --home "},
                                             {kAdmin, "./scripts/run-admin --home "}};
    for (const auto& [environment, problem] : starts) {
        for (const QString& program : {kClient, kAdmin}) {
            SCOPED_TRACE((QFileInfo(program).fileName() + " " + problem).toStdString());
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(program, HomeArguments());
            ASSERT_TRUE(process.waitForFinished(kFinishTimeoutMs));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            // Exit code 5 marks a start refused for lack of a display.
            EXPECT_EQ(process.exitCode(), 5);
            EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
            const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
            // The whole message is a single line ending in one newline.
            EXPECT_EQ(errors.count('\n'), 1) << errors.toStdString();
            EXPECT_TRUE(errors.startsWith(QFileInfo(program).fileName() + ": " + problem + "; "))
                << errors.toStdString();
            EXPECT_TRUE(errors.contains(howToRun.value(program) + home.path()))
                << errors.toStdString();
            EXPECT_TRUE(QDir(home.path()).isEmpty()) << "nothing is made in the home";
        }
    }
}

TEST(NoDisplayMessage, NamesTheCommandForTheProgramWithTheHomeAsAShellReadsIt)
{
    // An empty home leaves "--home" out of the command; "/srv/my archive" is single-quoted, and
    // "it's" becomes 'it'\''s', which a shell reads back as it's.
    const QString problem = "no display answers at DISPLAY=:99";
    const struct
    {
        const char* program;
        QString home;
        QString command;
    } cases[] = {
        {"VardomelClient", "", "./scripts/run-demo starts the client"},
        {"VardomelAdmin", "", "./scripts/run-admin starts it"},
        {"VardomelAdmin", "new-archive", "./scripts/run-admin --home new-archive starts it"},
        {"VardomelClient", "/srv/my archive", "./scripts/run-demo --home '/srv/my archive' "},
        {"VardomelAdmin", "it's", R"(./scripts/run-admin --home 'it'\''s' starts it)"},
    };
    for (const auto& c : cases) {
        const QString message = vardomel::NoDisplayMessage(c.program, problem, c.home);
        EXPECT_TRUE(message.startsWith(QString(c.program) + ": " + problem + "; "))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.command)) << message.toStdString();
    }
}

// A display that answers lets the program go on to its archive, where it stops for want of
// one: the check lets a real X server through.
TEST_F(StartupPrograms, AnAnsweringXDisplayLetsBothProgramsGoOn)
{
    // Skipped where Xvfb is missing, since the test needs a real X server.
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().isEmpty());

    // Each program is the server's only client: its own check must not make the server reset
    // under the application's connection.
    QProcessEnvironment environment = WithoutDisplay();
    // DISPLAY is the only display variable set, so the check must pass on the X server alone.
    environment.insert("DISPLAY", display.Name());
    for (const QString& program : {kClient, kAdmin}) {
        SCOPED_TRACE(QFileInfo(program).fileName().toStdString());
        const Outcome outcome = RunToEnd(program, HomeArguments(), environment);
        ASSERT_TRUE(outcome.finished);
        // StartupFolderFailed with "There is no archive" shows the program got past the display
        // check to the empty home.
        EXPECT_EQ(outcome.exitCode, vardomel::StartupFolderFailed);
        EXPECT_TRUE(outcome.errorOutput.contains("There is no archive"))
            << outcome.errorOutput.toStdString();
    }
    // After both programs have run, the server still answers, so their checks did not end it.
    EXPECT_TRUE(vardomel::XDisplayAnswers(display.Name()));
}

// The platform the caller chose is taken as it stands: the program goes on to the archive.
TEST_F(StartupPrograms, AChosenPlatformNeedsNoDisplay)
{
    // The platform is chosen by the variable, with DISPLAY naming a dead display, and then by the
    // -platform option with no variable at all.
    QProcessEnvironment offscreen = WithoutDisplay();
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    offscreen.insert("DISPLAY", UnusedDisplay());
    const QList<std::pair<QProcessEnvironment, QStringList>> starts = {
        {offscreen, HomeArguments()},
        {WithoutDisplay(), QStringList{"-platform", "offscreen"} + HomeArguments()}};
    for (const auto& [environment, arguments] : starts) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome outcome = RunToEnd(kAdmin, arguments, environment);
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, vardomel::StartupFolderFailed);
        EXPECT_TRUE(outcome.errorOutput.contains("There is no archive"))
            << outcome.errorOutput.toStdString();
    }
}

// In the environments below "{unused}" stands for a display no X server holds, "{runtime}"
// for a runtime folder whose "wayland-live" socket listens.
struct DisplayCase
{
    // name labels the case; environment is the whole environment the check sees, placeholders
    // included.
    const char* name;
    QStringList arguments; // after the program's name
    QMap<QString, QString> environment;
    QString problem; // empty when the display is there
};

class DisplayCases : public ::testing::TestWithParam<DisplayCase>
{
};

// The environment holds only the case's variables, not the system's, with placeholders filled in;
// the listening socket in the runtime folder stands for a live compositor, and "wayland-gone"
// names a socket that does not exist.
TEST_P(DisplayCases, AreTheCallersPlatformOrAnXOrWaylandDisplayThatAnswers)
{
    const DisplayCase& c = GetParam();
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const ListeningSocket compositor(runtime.filePath("wayland-live"));
    // The socket must be listening for the whole call to DisplayProblem, or the live cases would
    // fail.
    ASSERT_TRUE(compositor.Listening());
    const QString unused = UnusedDisplay();
    const auto fill = [&](QString text) {
        return text.replace("{unused}", unused).replace("{runtime}", runtime.path());
    };
    QProcessEnvironment environment;
    for (auto it = c.environment.begin(); it != c.environment.end(); ++it)
        environment.insert(it.key(), fill(it.value()));
    // The command line is read as the program would read it, so platform and display options
    // count.
    const vardomel::CommandLine line =
        vardomel::ReadCommandLine(QStringList{"VardomelAdmin"} + c.arguments);
    EXPECT_EQ(vardomel::DisplayProblem(line, environment), fill(c.problem));
}

// Empty values count as unset, as the EmptyDisplays case shows.
const QString kUnset = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";

// When both fail, the message names WAYLAND_DISPLAY before DISPLAY; "-style" is a Qt option but
// chooses no platform, so the display is still missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayCases,
    ::testing::Values(
        DisplayCase{"Nothing", {}, {}, kUnset},
        DisplayCase{"EmptyDisplays", {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, kUnset},
        DisplayCase{"SilentXDisplay",
                    {},
                    {{"DISPLAY", "{unused}"}},
                    "no display answers at DISPLAY={unused}"},
        DisplayCase{"WaylandSocket",
                    {},
                    {{"WAYLAND_DISPLAY", "wayland-live"}, {"XDG_RUNTIME_DIR", "{runtime}"}},
                    ""},
        DisplayCase{"WaylandSocketByPath", {}, {{"WAYLAND_DISPLAY", "{runtime}/wayland-live"}}, ""},
        DisplayCase{"WaylandWithoutRuntimeFolder",
                    {},
                    {{"WAYLAND_DISPLAY", "wayland-live"}},
                    "no display answers at WAYLAND_DISPLAY=wayland-live"},
        DisplayCase{"WaylandSocketMissing",
                    {},
                    {{"WAYLAND_DISPLAY", "wayland-gone"}, {"XDG_RUNTIME_DIR", "{runtime}"}},
                    "no display answers at WAYLAND_DISPLAY=wayland-gone"},
        DisplayCase{"WaylandAnswersThoughXIsSilent",
                    {},
                    {{"DISPLAY", "{unused}"},
                     {"WAYLAND_DISPLAY", "wayland-live"},
                     {"XDG_RUNTIME_DIR", "{runtime}"}},
                    ""},
        DisplayCase{"BothSilent",
                    {},
                    {{"DISPLAY", "{unused}"}, {"WAYLAND_DISPLAY", "{runtime}/wayland-gone"}},
                    "no display answers at WAYLAND_DISPLAY={runtime}/wayland-gone or "
                    "DISPLAY={unused}"},
        DisplayCase{"PlatformVariable",
                    {},
                    {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", "{unused}"}},
                    ""},
        DisplayCase{"PlatformOption", {"-platform", "offscreen"}, {}, ""},
        DisplayCase{"PlatformOptionWithEquals", {"--platform=offscreen"}, {}, ""},
        DisplayCase{"DisplayOption", {"-display", ":77"}, {}, ""},
        DisplayCase{"StyleIsNoPlatform", {"-style", "fusion"}, {}, kUnset}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase
{
    const char* name;
    QStringList arguments; // after the program's name
    bool usage;
    QString error; // empty when the line is right
    // Defaults to empty so cases without a home can leave it out.
    QString home = {};
};

class CommandLineCases : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(CommandLineCases, KnowsTheHomeTheUsageAndQtsOwnOptionsAndNothingElse)
{
    const LineCase& c = GetParam();
    // Only the usage flag, the error text and the home are compared.
    const vardomel::CommandLine line =
        vardomel::ReadCommandLine(QStringList{"VardomelClient"} + c.arguments);
    EXPECT_EQ(line.usage, c.usage);
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.home, c.home);
}

const QString kNeedsAFolder = QStringLiteral("The option --home needs a folder: --home DIR.");

// An error keeps a home read before it ("UnknownOption" still gives "/a"); help with an unknown
// option sets both usage and error; Qt's options are skipped together with their values.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineCases,
    ::testing::Values(
        LineCase{"Nothing", {}, false, {}},
        LineCase{"Home", {"--home", "/srv/a"}, false, {}, "/srv/a"},
        LineCase{"HomeWithEquals", {"--home=/srv/a"}, false, {}, "/srv/a"},
        LineCase{"Help", {"--help"}, true, {}},
        LineCase{"ShortHelp", {"-h", "--home", "/srv/a"}, true, {}, "/srv/a"},
        LineCase{"QtOptionsAndTheirValues",
                 {"-platform", "offscreen", "--style=fusion", "-reverse", "--home", "/a"},
                 false,
                 {},
                 "/a"},
        LineCase{"HomeWithoutAFolder", {"--home"}, false, kNeedsAFolder},
        LineCase{"HomeWithAnEmptyFolder", {"--home", ""}, false, kNeedsAFolder},
        LineCase{"HomeWithEqualsAndNothing", {"--home="}, false, kNeedsAFolder},
        LineCase{
            "UnknownOption", {"--home", "/a", "--hom"}, false, "Unknown option \"--hom\".", "/a"},
        LineCase{"UnknownOptionWithHelp", {"--help", "-x"}, true, "Unknown option \"-x\"."},
        LineCase{"FolderWithoutTheOption", {"/srv/a"}, false, "Unexpected argument \"/srv/a\"."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupPrograms, AWrongCommandLinePrintsTheUsageToStandardErrorAndFails)
{
    const QProcessEnvironment noDisplay = WithoutDisplay();
    // One unknown option and one "--home" with no folder, each run from inside the home.
    const QList<QStringList> lines = {{"--frobnicate", "--home", home.path()}, {"--home"}};
    for (const QString& program : {kClient, kAdmin}) {
        for (const QStringList& arguments : lines) {
            SCOPED_TRACE((QFileInfo(program).fileName() + " " + arguments.join(' ')).toStdString());
            QProcess process;
            process.setProcessEnvironment(noDisplay);
            // The home is also the working directory, so anything made relative to the current
            // directory would show in it.
            process.setWorkingDirectory(home.path());
            process.start(program, arguments);
            ASSERT_TRUE(process.waitForFinished(kFinishTimeoutMs));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 2);
            EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
            const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
            // The expected error is chosen by the first argument.
            const QString fault =
                arguments.first() == "--home" ? kNeedsAFolder : "Unknown option \"--frobnicate\".";
            EXPECT_TRUE(errors.contains(fault)) << errors.toStdString();
            EXPECT_TRUE(errors.contains("Usage: ")) << errors.toStdString();
            // A wrong line stops the program before it looks for an archive.
            EXPECT_FALSE(errors.contains("There is no archive")) << errors.toStdString();
            EXPECT_TRUE(QDir(home.path()).isEmpty()) << "nothing is made";
        }
    }
}

TEST_F(StartupPrograms, ArchiveHeldByAnotherProgramRefusesClientAndAdmin)
{
    ASSERT_TRUE(testarchive::WriteEmptyArchive(home.path()));
    // The test process itself holds the lock, so both programs meet a live holder.
    vardomel::ArchiveLock holder(DataFolder());
    ASSERT_EQ(holder.TryLock(nullptr), vardomel::ArchiveLock::Result::Taken);

    for (const QString& program : {kClient, kAdmin}) {
        SCOPED_TRACE(QFileInfo(program).fileName().toStdString());
        const Outcome outcome = RunToEnd(program, HomeArguments());
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, vardomel::StartupArchiveInUse);
        EXPECT_TRUE(outcome.errorOutput.contains("in use by another Vardomel program"))
            << outcome.errorOutput.toStdString();
    }
    EXPECT_TRUE(holder.IsLocked());
    // A refused program makes no working folders.
    EXPECT_FALSE(AnyWorkingFolderExists(home.path()));
}

// The first line of the lock file is the holder's process id.
qint64 LockHolderPid(const QString& dataFolder)
{
    // Returns 0 when there is no lock file or its first line is not a number, which no started
    // child's process id equals.
    QFile lock(QDir(dataFolder).filePath(".lock"));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readLine().trimmed().toLongLong();
}

TEST_F(StartupPrograms, RunningClientKeepsASecondOutAndItsLockIsTakenOverAfterACrash)
{
    ASSERT_TRUE(testarchive::WriteEmptyArchive(home.path()));

    QProcess first;
    first.setProcessEnvironment(ProgramEnvironment());
    first.start(kClient, HomeArguments());
    ASSERT_TRUE(first.waitForStarted());
    // The client holds the archive once the lock file names its process id.
    ASSERT_TRUE(WaitFor([&] { return LockHolderPid(DataFolder()) == first.processId(); }));
    // Once it holds the archive it creates the missing working folders (the temporary one
    // is emptied and made again a moment later, so each is waited for).
    for (const char* name : {"Admin", "Atmp", "AWork", "Reports", "SnapShots"})
        EXPECT_TRUE(WaitFor([&] { return QFileInfo(home.filePath(name)).isDir(); })) << name;

    // A second program, the admin, is refused and names the client's process id.
    const Outcome second = RunToEnd(kAdmin, HomeArguments());
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, vardomel::StartupArchiveInUse);
    EXPECT_TRUE(second.errorOutput.contains(QString::number(first.processId())))
        << second.errorOutput.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill(); // a crash: the lock file stays behind
    ASSERT_TRUE(first.waitForFinished());
    // The kill leaves the lock file behind, as a crash would.
    ASSERT_TRUE(QFileInfo::exists(QDir(DataFolder()).filePath(".lock")));

    QProcess third;
    third.setProcessEnvironment(ProgramEnvironment());
    third.start(kClient, HomeArguments());
    ASSERT_TRUE(third.waitForStarted());
    // A new client takes over the stale lock: the file now names its process id, and it keeps
    // running.
    EXPECT_TRUE(WaitFor([&] { return LockHolderPid(DataFolder()) == third.processId(); }));
    EXPECT_EQ(third.state(), QProcess::Running) << third.readAllStandardError().toStdString();
    third.kill();
    third.waitForFinished();
}

// ---- folders of the archive that are links out of it ----

enum class LinkTo
{
    // The link leads to the outside folder itself.
    Folder,
    // The link leads to a plain file inside the outside folder.
    File
};

// One case: which archive folder becomes a link, what the link leads to, and whether a commit
// record is left for the start to act on.
struct LinkCase
{
    const char* folder; // relative to the home
    LinkTo target;
    bool commitRecord; // a decided commit record left in DBfiles, naming body files
};

void PrintTo(const LinkCase& c, std::ostream* out)
{
    *out << c.folder << (c.target == LinkTo::Folder ? " to a folder" : " to a file")
         << (c.commitRecord ? " with a commit record" : "");
}

// A record a start would carry out: it names files the outside folder holds.
const QByteArray kRecordNamingBodies = "vardomel commit 1\n"
                                       "replace\tBLOBs/DNT1.blb.a1B2c3\tBLOBs/DNT1.blb\n"
                                       "remove\tBLOBs/DNT2.blb\n"
                                       "end\n";

class LinkedArchiveFolders : public ::testing::TestWithParam<LinkCase>
{
protected:
    // Builds the archive, the outside folder, an optional commit record and finally the link in
    // place of the case's folder.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(testarchive::WriteEmptyArchive(Home()));
        const LinkCase& c = GetParam();
        const bool dataFolder = QLatin1String(c.folder) == QLatin1String("DBfiles");
        // With DBfiles linked out, the tables themselves lie outside, ready to be read.
        if (dataFolder) {
            // The real data folder becomes the outside folder before WriteOutsideFolder adds its
            // files to it, so a link at DBfiles leads to genuine tables.
            ASSERT_TRUE(QDir().rename(QDir(Home()).filePath("DBfiles"), Outside()));
        }
        ASSERT_TRUE(testarchive::WriteOutsideFolder(Outside()));
        if (c.commitRecord) {
            // The record goes into the data folder the start would read, which for a linked
            // DBfiles is the outside folder.
            QFile record(QDir(dataFolder ? Outside() : QDir(Home()).filePath("DBfiles"))
                             .filePath("commit.rec"));
            ASSERT_TRUE(record.open(QIODevice::WriteOnly));
            record.write(kRecordNamingBodies);
        }
        const QString target =
            c.target == LinkTo::Folder ? Outside() : QDir(Outside()).filePath("notes.txt");
        ASSERT_TRUE(QFile::link(target, Link()));
    }

    QString Home() const { return root.filePath("archive"); }
    QString Outside() const { return root.filePath("outside"); }
    // Relative to the home, so for "DBfiles/BLOBs" the link lies inside DBfiles.
    QString Link() const { return QDir(Home()).filePath(GetParam().folder); }

    QTemporaryDir root;
};

// Each program refuses to start, names the link, and neither reads, writes, locks nor
// cleans anything, outside the archive or in it.
TEST_P(LinkedArchiveFolders, StopBothProgramsNamingTheLinkAndTouchNothing)
{
    // The listing covers all of root, so any read that changes a file, or any write, lock or
    // clean-up in the archive or outside it, shows.
    const QMap<QString, QString> before = testarchive::TreeListing(root.path());
    for (const QString& program : {kClient, kAdmin}) {
        SCOPED_TRACE(QFileInfo(program).fileName().toStdString());
        const Outcome outcome = RunToEnd(program, {"--home", Home()});
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, vardomel::StartupFolderFailed);
        EXPECT_TRUE(outcome.errorOutput.contains(
            QString("\"%1\" is a symbolic link where a folder of the archive belongs").arg(Link())))
            << outcome.errorOutput.toStdString();
        EXPECT_EQ(testarchive::TreeListing(root.path()), before);
    }
}

std::vector<LinkCase> AllLinkCases()
{
    std::vector<LinkCase> cases;
    for (const char* folder :
         {"DBfiles", "DBfiles/BLOBs", "Atmp", "AWork", "Reports", "SnapShots", "Admin"}) {
        for (const LinkTo target : {LinkTo::Folder, LinkTo::File}) {
            for (const bool record : {false, true})
                cases.push_back({folder, target, record});
        }
    }
    return cases;
}

std::string LinkCaseName(const ::testing::TestParamInfo<LinkCase>& info)
{
    const LinkCase& c = info.param;
    // Test names allow no slash, so "DBfiles/BLOBs" linked to a file with a record becomes
    // "DBfilesBLOBsToAFileWithACommitRecord".
    return QString(c.folder).remove('/').toStdString() +
           (c.target == LinkTo::Folder ? "ToAFolder" : "ToAFile") +
           (c.commitRecord ? "WithACommitRecord" : "");
}

INSTANTIATE_TEST_SUITE_P(EachFolder, LinkedArchiveFolders, ::testing::ValuesIn(AllLinkCases()),
                         LinkCaseName);

// A link inside the temporary folder is removed by the start's clean-up as a link: what it
// leads to stays as it was.
TEST_F(StartupPrograms, CleanUpOfTheTemporaryFolderRemovesLinksWithoutFollowingThem)
{
    // The archive sits in a subfolder so that the outside folder can lie beside it within the same
    // temporary home.
    ASSERT_TRUE(testarchive::WriteEmptyArchive(home.filePath("archive")));
    const QString outside = home.filePath("outside");
    ASSERT_TRUE(testarchive::WriteOutsideFolder(outside));
    const QMap<QString, QString> before = testarchive::TreeListing(outside);
    const QDir temporary(home.filePath("archive/Atmp"));

    for (const QString& program : {kClient, kAdmin}) {
        SCOPED_TRACE(QFileInfo(program).fileName().toStdString());
        // The links are made again before each program, since the previous program's clean-up
        // removed them.
        ASSERT_TRUE(temporary.mkpath("deeper"));
        ASSERT_TRUE(QFile::link(outside, temporary.filePath("to the outside")));
        ASSERT_TRUE(QFile::link(QDir(outside).filePath("notes.txt"),
                                temporary.filePath("deeper/to a file")));
        QProcess running;
        running.setProcessEnvironment(ProgramEnvironment());
        running.start(program, {"--home", home.filePath("archive")});
        ASSERT_TRUE(running.waitForStarted());
        // The clean-up is observed while the program runs: the test waits for the temporary folder
        // to exist and be empty, hidden entries included, and only then kills the program.
        EXPECT_TRUE(WaitFor([&] {
            return temporary.exists() && temporary.isEmpty(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
        })) << running.readAllStandardError().toStdString();
        running.kill();
        running.waitForFinished();
        EXPECT_EQ(testarchive::TreeListing(outside), before);
    }
}

class ProgramFolderOfTheClient : public StartupPrograms
{
protected:
    // Three archives, each missing FOLDERS.xml, so whichever home a start picks, it stops with a
    // message whose path shows which one it was.
    void SetUp() override
    {
        StartupPrograms::SetUp();
        for (const char* name : {"byArgument", "byEnvironment", "byExecutable"})
            ASSERT_TRUE(testarchive::WriteEmptyArchive(home.filePath(name), {"FOLDERS.xml"}));
    }

    // The refusal names the missing file with its full path, which shows which home was used.
    static bool NamesHome(const Outcome& outcome, const QString& folder)
    {
        // The full path of the missing table names the home the program chose.
        return outcome.errorOutput.contains(QDir(folder).filePath("DBfiles/FOLDERS.xml"));
    }
};

TEST_F(ProgramFolderOfTheClient, ArgumentBeatsEnvironment)
{
    QProcessEnvironment environment = ProgramEnvironment();
    environment.insert("VARDOMEL_HOME", home.filePath("byEnvironment"));

    const Outcome outcome = RunToEnd(kClient, {"--home", home.filePath("byArgument")}, environment);

    ASSERT_TRUE(outcome.finished);
    // Exit code 1 is the missing-table refusal, made in the home given by the argument.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(NamesHome(outcome, home.filePath("byArgument")))
        << outcome.errorOutput.toStdString();
}

TEST_F(ProgramFolderOfTheClient, EnvironmentIsUsedWithoutArgument)
{
    QProcessEnvironment environment = ProgramEnvironment();
    environment.insert("VARDOMEL_HOME", home.filePath("byEnvironment"));

    // With no arguments, the environment variable chooses the home.
    const Outcome outcome = RunToEnd(kClient, {}, environment);

    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(NamesHome(outcome, home.filePath("byEnvironment")))
        << outcome.errorOutput.toStdString();
}

TEST_F(ProgramFolderOfTheClient, ExecutableFolderIsUsedWhateverTheCurrentDirectory)
{
    // The copied client lies in the byExecutable archive, while its current directory holds a
    // complete archive that must be ignored.
    const QString installed = home.filePath("byExecutable/VardomelClient");
    ASSERT_TRUE(QFile::copy(kClient, installed));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(testarchive::WriteEmptyArchive(elsewhere.path())); // must not be used

    const Outcome outcome = RunToEnd(installed, {}, ProgramEnvironment(), elsewhere.path());

    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(NamesHome(outcome, home.filePath("byExecutable")))
        << outcome.errorOutput.toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    // An application object exists before the tests start any child process.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
