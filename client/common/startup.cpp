/*
 * Decides, before the application object exists, whether the program runs at all, then builds the
 * shared objects in a fixed order. HandleCommandLine turns argv into a CommandLine, prints the
 * usage or an error, and probes for a display, returning an exit status or -1 to go on.
 * ProgramStartup owns each object it creates through a unique_ptr and publishes the raw pointer in
 * Program() right after creating it. CreateProgramObjects comes first:
 * CreateSessionHolderAndDbpack dereferences the local data and table files it made, and ShowSplash
 * takes its version line from that local data.
 */
#include "client/common/startup.h"

#include "client/common/SplashDlg.h"
#include "client/common/displayprobe.h"
#include "client/common/program.h"
#include "client/common/uPics.h"
#include "client/common/uTransferSeams.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uLocData.h"
#include "data/ulpkgArch.h"
#include "platform/core/archivelock.h"
#include "platform/core/filecommit.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace vardomel {

namespace {

const QString kHomeOption = QStringLiteral("--home");

// Qt's own command-line options, which the application object takes; each may be written with
// one or two dashes, and those with a value also as "-name=value".
const QStringList& QtOptionsWithValue()
{
    // A name here written without "=" takes the next argument as its value, which ReadCommandLine
    // skips; "platform" and "display" also mark the platform as chosen.
    static const QStringList names = {QStringLiteral("platform"),
                                      QStringLiteral("platformpluginpath"),
                                      QStringLiteral("platformtheme"),
                                      QStringLiteral("plugin"),
                                      QStringLiteral("qwindowgeometry"),
                                      QStringLiteral("qwindowicon"),
                                      QStringLiteral("qwindowtitle"),
                                      QStringLiteral("session"),
                                      QStringLiteral("style"),
                                      QStringLiteral("stylesheet"),
                                      QStringLiteral("display"),
                                      QStringLiteral("geometry"),
                                      QStringLiteral("name"),
                                      QStringLiteral("title"),
                                      QStringLiteral("visual"),
                                      QStringLiteral("qmljsdebugger")};
    return names;
}

const QStringList& QtFlags()
{
    static const QStringList names = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                      QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                      QStringLiteral("sync"),    QStringLiteral("testability")};
    return names;
}

// The name of a Qt option without its dashes and any "=value"; empty for anything else.
QString QtOptionName(const QString& argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    // Example: "--style=fusion" drops "--" to give "style=fusion", and section keeps "style";
    // "-sync" gives "sync".
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.section(QLatin1Char('='), 0, 0);
    // A name in neither list, such as "-x", gives empty, and the caller then reports it as
    // unknown.
    return QtOptionsWithValue().contains(name) || QtFlags().contains(name) ? name : QString();
}

// The folder as a shell reads it back: quoted unless it holds only plain characters.
QString ShellWord(const QString& folder)
{
    // Letters, digits and these marks need no quoting in a POSIX shell; the + makes an empty
    // folder fail the match, so it comes out as ''.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(folder).hasMatch())
        return folder;
    QString quoted = folder;
    // Each single quote becomes '\'' (end the quote, an escaped quote, reopen). Example: /tmp/it's
    // becomes '/tmp/it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

CommandLine ReadCommandLine(const QStringList& arguments)
{
    CommandLine line;
    // Index 0 is the program's name and is skipped. The loop stops at the first error, so only
    // that one is reported; --help does not stop it, so "--help --bogus" still ends with an error.
    for (int i = 1; i < arguments.size() && line.error.isEmpty(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
            argument == QLatin1String("-?")) {
            line.usage = true;
        } else if (argument == kHomeOption || argument == kHomeOption + QLatin1Char('=')) {
            // An empty next argument, or none, counts as no folder; one that starts with a dash is
            // still taken, so "--home --help" names the folder "--help".
            const bool valueFollows = argument == kHomeOption && i + 1 < arguments.size() &&
                                      !arguments.at(i + 1).isEmpty();
            if (valueFollows)
                line.home = arguments.at(++i);
            else
                line.error = QStringLiteral("The option --home needs a folder: --home DIR.");
        } else if (argument.startsWith(kHomeOption + QLatin1Char('='))) {
            // Example: "--home=/data/arch" gives "/data/arch"; the offset 7 skips "--home=".
            line.home = argument.mid(kHomeOption.size() + 1);
        } else if (const QString qtOption = QtOptionName(argument); !qtOption.isEmpty()) {
            if (qtOption == QLatin1String("platform") || qtOption == QLatin1String("display"))
                line.platformChosen = true;
            // Example: "-style fusion" skips "fusion", while "-style=fusion" and "-sync" skip
            // nothing; a final "-style" with no value just ends the loop.
            if (QtOptionsWithValue().contains(qtOption) && !argument.contains(QLatin1Char('=')))
                ++i; // its value, which Qt checks
        } else if (argument.startsWith(QLatin1Char('-'))) {
            line.error = QStringLiteral("Unknown option \"%1\".").arg(argument);
        } else {
            line.error = QStringLiteral("Unexpected argument \"%1\".").arg(argument);
        }
    }
    return line;
}

QString UsageText(const QString& programName)
{
    return QStringLiteral(
               "Usage: %1 [--home DIR]\n"
               "\n"
               "Works on the archive kept in DIR (the archive home). Without --home the home is\n"
               "the folder named by the environment variable VARDOMEL_HOME, else the folder\n"
               "of the program.\n"
               "\n"
               "  --home DIR   the archive home (also --home=DIR)\n"
               "  --help       print this text and exit\n"
               "\n"
               "An unknown option, or --home without its folder, ends the program with\n"
               "status 2; without a display that answers it ends with status 5.\n"
               "\n"
               "Make an archive with  vardomel-mkarchive DIR  (an empty archive with the\n"
               "administrator ADMIN / admin) or  vardomel-mkarchive DIR --demo  (the demo\n"
               "archive), then start the program with  --home DIR.\n")
        .arg(programName);
}

QString DisplayProblem(const CommandLine& line, const QProcessEnvironment& environment)
{
    // A chosen platform, such as offscreen, is taken as it stands without probing.
    if (line.platformChosen || !environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
#ifdef Q_OS_LINUX
    const QString xDisplay = environment.value(QStringLiteral("DISPLAY"));
    const QString waylandDisplay = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (xDisplay.isEmpty() && waylandDisplay.isEmpty())
        return QStringLiteral("no display (DISPLAY and WAYLAND_DISPLAY are unset)");

    QStringList silent;
    // Wayland is tried first and either display answering is enough; each one that stays silent is
    // named in the message. Example: DISPLAY=:99 with nothing listening and WAYLAND_DISPLAY unset
    // gives "no display answers at DISPLAY=:99".
    if (!waylandDisplay.isEmpty()) {
        if (UnixSocketAnswers(WaylandSocketPath(waylandDisplay, environment)))
            return {};
        silent << QStringLiteral("WAYLAND_DISPLAY=") + waylandDisplay;
    }
    if (!xDisplay.isEmpty()) {
        if (XDisplayAnswers(xDisplay))
            return {};
        silent << QStringLiteral("DISPLAY=") + xDisplay;
    }
    return QStringLiteral("no display answers at ") + silent.join(QStringLiteral(" or "));
#else
    // On other systems nothing is probed and no problem is reported.
    return {};
#endif
}

QString NoDisplayMessage(const QString& programName, const QString& problem, const QString& home)
{
    // Only the name VardomelClient picks the demo script and the words "the client"; any other
    // name gets the admin script.
    const bool client = programName == QLatin1String("VardomelClient");
    QString command =
        client ? QStringLiteral("./scripts/run-demo") : QStringLiteral("./scripts/run-admin");
    // Without a home the script is named without --home; with one, the folder is quoted for the
    // shell, so "/my arch" becomes '/my arch'.
    if (!home.isEmpty())
        command += QStringLiteral(" --home ") + ShellWord(home);
    return QStringLiteral("%1: %2; %3 starts %4 on a virtual display of its own.")
        .arg(programName, problem, command,
             client ? QStringLiteral("the client") : QStringLiteral("it"));
}

int HandleCommandLine(int argc, char** argv, const QString& programName)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ReadCommandLine(arguments);
    // An error outranks --help: "--help --bogus" goes to standard error with status 2.
    if (line.usage && line.error.isEmpty()) {
        std::fputs(UsageText(programName).toLocal8Bit().constData(), stdout);
        return StartupOk;
    }
    if (!line.error.isEmpty()) {
        const QString text = programName + QStringLiteral(": ") + line.error +
                             QStringLiteral("\n\n") + UsageText(programName);
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return StartupBadCommandLine;
    }
    // The display is probed only once the line is valid, so --help and a wrong line are answered
    // even without a display.
    if (const QString problem = DisplayProblem(line, QProcessEnvironment::systemEnvironment());
        !problem.isEmpty()) {
        const QString message = NoDisplayMessage(programName, problem, line.home);
        std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        return StartupNoDisplay;
    }
    // -1 lies outside StartupExitStatus, so the caller cannot mistake it for a status to exit
    // with.
    return -1;
}

QString NoArchiveMessage(const QString& home)
{
    return QStringLiteral("There is no archive in \"%1\": its data folder \"%2\" is missing.\n\n"
                          "Make one with  vardomel-mkarchive DIR  (add --demo for the demo "
                          "archive) and start the program with  --home DIR,  or set "
                          "VARDOMEL_HOME=DIR.")
        .arg(QDir::toNativeSeparators(home),
             QDir::toNativeSeparators(ProgramFolder::DataFolder(home)));
}

ProgramStartup::ProgramStartup(QString programFolder, ProductIdentity identity)
    : programFolder_(std::move(programFolder)), identity_(std::move(identity))
{
    Program().ProgramFolder = programFolder_;
}

// Nulls the published pointers in the reverse of their creation order. The body runs before the
// unique_ptr members destroy their objects, so during that destruction Program() hands out null
// rather than a dying object. AboutBox is cleared though it is not owned here; SplashForm,
// LangConsts and LvwSubs are not touched.
ProgramStartup::~ProgramStartup()
{
    ProgramObjects& program = Program();
    program.lpkgArch = nullptr;
    program.frmArchParameters = nullptr;
    program.Dbpack = nullptr;
    program.AboutBox = nullptr;
    program.dmFiles = nullptr;
    program.dmXdb = nullptr;
    program.frmLocData = nullptr;
    program.frmPics = nullptr;
}

// Each step runs only once the one before has succeeded; objects made before a failure stay owned
// here and are freed with this object.
int ProgramStartup::CreateProgramObjects()
{
    CreateLocalObjects();
    dmXdb_ = std::make_unique<TdmXdb>();
    Program().dmXdb = dmXdb_.get();

    // Before anything reads, locks or cleans a folder of the archive: none leads out of it.
    QString error;
    if (!ProgramFolder::CheckArchiveFolders(programFolder_, &error))
        return Fail(StartupFolderFailed, error);
    // A missing data folder is reported with NoArchiveMessage, which tells how to make an archive,
    // before any lock is tried in it.
    if (!QFileInfo(ProgramFolder::DataFolder(programFolder_)).isDir())
        return Fail(StartupFolderFailed, NoArchiveMessage(programFolder_));
    if (const int status = TakeArchiveLock(); status != StartupOk)
        return status;
    if (const int status = LoadTables(); status != StartupOk)
        return status;

    // Made last, after the lock and the tables, so a program that stops earlier creates none.
    if (!ProgramFolder::CreateWorkingFolders(programFolder_, &error))
        return Fail(StartupFolderFailed, error);
    return StartupOk;
}

void ProgramStartup::CreateLocalObjects()
{
    frmPics_ = std::make_unique<TfrmPics>();
    Program().frmPics = frmPics_.get();

    frmLocData_ = std::make_unique<TfrmLocData>(programFolder_, identity_);
    frmLocData_->FormCreate();
    Program().frmLocData = frmLocData_.get();
}

// Taken before the tables are read, so that two programs never hold the same archive.
int ProgramStartup::TakeArchiveLock()
{
    archiveLock_ = std::make_unique<ArchiveLock>(ProgramFolder::DataFolder(programFolder_));
    QString message;
    // HeldByOther alone gives StartupArchiveInUse; Failed and any unlisted value reach
    // StartupFolderFailed.
    switch (archiveLock_->TryLock(&message)) {
    case ArchiveLock::Result::Taken:
        return StartupOk;
    case ArchiveLock::Result::HeldByOther:
        return Fail(StartupArchiveInUse, message);
    case ArchiveLock::Result::Failed:
        break;
    }
    return Fail(StartupFolderFailed, message);
}

int ProgramStartup::LoadTables()
{
    dmFiles_ = std::make_unique<TdmFiles>(programFolder_);
    QString error;
    // On failure dmFiles_ still owns the module, but it is never published in Program().
    if (!dmFiles_->DataModuleCreate(&error))
        return Fail(StartupTableFileFailed, error);
    Program().dmFiles = dmFiles_.get();
    const QStringList& setAside = dmFiles_->SetAsideAtStart();
    if (!setAside.isEmpty())
        MessageBoxSeam::Show(vardomel::FileCommit::SetAsideNotice(setAside),
                             MessageBoxSeam::Warning, MessageBoxSeam::Ok);
    return StartupOk;
}

// Shows the message as an error with an Abort button and passes the status through, so callers can
// return Fail(...) directly.
int ProgramStartup::Fail(int exitStatus, const QString& message)
{
    MessageBoxSeam::Show(message, MessageBoxSeam::Error, MessageBoxSeam::Abort);
    return exitStatus;
}

// The version line comes from the local data, so a splash shown before CreateProgramObjects has
// made it shows an empty line.
void ProgramStartup::ShowSplash()
{
    // Deleted by itself once it has closed (see TSplashForm).
    auto* splash = new TSplashForm(VersionText());
    Program().SplashForm = splash;
    splash->ShowAndPaint();
}

// dmFiles_ and frmLocData_ are dereferenced without a check, so CreateProgramObjects must have
// made them first.
void ProgramStartup::CreateSessionHolderAndDbpack()
{
    TAboutBox& aboutBox = AboutBox();
    // The About box is not owned here; it is published only after FormCreate has given it the home
    // and identity.
    aboutBox.FormCreate(programFolder_, identity_);
    Program().AboutBox = &aboutBox;

    dbpack_ = std::make_unique<TDbpack>(*dmFiles_, *frmLocData_, aboutBox);
    Program().Dbpack = dbpack_.get();
    CreateSessionCacheAndPackage();
}

// The viewer comes between the two once it exists.
void ProgramStartup::CreateSessionCacheAndPackage()
{
    frmArchParameters_ = std::make_unique<TfrmArchParameters>(*dbpack_);
    Program().frmArchParameters = frmArchParameters_.get();

    // The About box is read back from Program(), so CreateSessionHolderAndDbpack must have
    // published it first.
    lpkgArch_ = std::make_unique<TlpkgArch>(*frmArchParameters_, *dbpack_, *Program().AboutBox);
    Program().lpkgArch = lpkgArch_.get();
    // Runs once all three objects it takes by reference exist.
    InstallTransferDialogs(*lpkgArch_, *frmArchParameters_, *dbpack_);
}

// Example: major 3, minor 2, build 117 gives "Version 3.2, build 117"; before the local data
// exists the text is empty.
QString ProgramStartup::VersionText() const
{
    if (!frmLocData_)
        return {};
    return QStringLiteral("Version %1.%2, build %3")
        .arg(frmLocData_->VersionMajor)
        .arg(frmLocData_->VersionMinor)
        .arg(frmLocData_->BuildNumber);
}

} // namespace vardomel
