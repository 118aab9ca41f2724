#include "tools/mkarchive/demousers.h"
#include "tools/mkarchive/mkarchive.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

using namespace vardomel::mkarchive;

QString DemoUserLines()
{
    QString lines;
    for (const DemoUser& user : kDemoUsers)
        lines += QStringLiteral("  %1 / %2 (category %3, %4)\n")
                     .arg(QString::fromUtf8(user.login), QString::fromUtf8(user.password))
                     .arg(user.category)
                     .arg(QString::fromUtf8(user.position));
    return lines;
}

QString Description()
{
    return QStringLiteral(
               "Writes a new Vardomel archive into DIR: DBfiles/ with the sixteen table files "
               "and BLOBs/, and the working folders Admin, Atmp, AWork, Reports and "
               "SnapShots. An existing archive is never overwritten.\n\n"
               "The administrator (category 1307) logs on as %1 / %2 unless "
               "--admin-login and --admin-password say otherwise.\n"
               "The --demo archive adds these users (login / password):\n%3")
        .arg(QString::fromLatin1(kDefaultAdminLogin), QString::fromLatin1(kDefaultAdminPassword),
             DemoUserLines());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vardomel-mkarchive"));

    QCommandLineParser parser;
    parser.setApplicationDescription(Description());
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("The archive home to create."));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Add a small demo archive with users, a domain, "
                                                 "drawers, folders and documents."));
    const QCommandLineOption adminLogin(QStringLiteral("admin-login"),
                                        QStringLiteral("The administrator's login (default %1).")
                                            .arg(QString::fromLatin1(kDefaultAdminLogin)),
                                        QStringLiteral("login"),
                                        QString::fromLatin1(kDefaultAdminLogin));
    const QCommandLineOption adminPassword(
        QStringLiteral("admin-password"),
        QStringLiteral("The administrator's password (default %1).")
            .arg(QString::fromLatin1(kDefaultAdminPassword)),
        QStringLiteral("password"), QString::fromLatin1(kDefaultAdminPassword));
    parser.addOptions({demo, adminLogin, adminPassword});

    QTextStream err(stderr);
    const bool parsed = parser.parse(application.arguments());
    if (parsed &&
        (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (!parsed || positional.size() != 1) {
        err << "vardomel-mkarchive: "
            << (parsed ? QStringLiteral("give exactly one folder.") : parser.errorText()) << "\n\n"
            << parser.helpText();
        return 2;
    }

    ArchiveOptions options;
    options.demo = parser.isSet(demo);
    options.adminLogin = parser.value(adminLogin);
    options.adminPassword = parser.value(adminPassword);
    const QString dir = QDir(positional.first()).absolutePath();

    QString error;
    if (!WriteArchive(dir, options, &error)) {
        err << "vardomel-mkarchive: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "Archive written to " << QDir::toNativeSeparators(dir)
                        << (options.demo ? " (demo)" : "") << ".\n";
    return 0;
}
