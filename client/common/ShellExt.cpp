/*
 * Finds, for a file extension, its MIME type, description and icon, and the desktop application
 * that opens it; it can instead open files with the running program itself. LookupAssociation
 * clears earlier results, then LookupType fills the MIME type list that LookupProgram searches for
 * a default application. Arguments builds the argument list for a given file from the stored Exec
 * arguments. Clearing also resets the open-with-me flag, so after a lookup SetOpenWithMe must be
 * called again if wanted.
 */
#include "client/common/ShellExt.h"

#include "client/common/ShellExtXdg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStyle>

namespace {

// Program name kept when no application instance exists to give a path.
const QString kSelf = QStringLiteral("[Self]");

QString BareExtension(const QString& extension)
{
    // e.g. " .pdf " and "pdf" both give "pdf".
    QString bare = extension.trimmed();
    if (bare.startsWith(u'.'))
        bare.remove(0, 1);
    return bare;
}

QString ResolvedProgram(const QString& program)
{
    // Relative names are searched on PATH; a name that is not found is kept as given.
    if (QDir::isAbsolutePath(program))
        return program;
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}

} // namespace

TShellExt::TShellExt(QObject* owner) : QObject(owner), m_openWith(kSelf) {}

void TShellExt::SetExtension(const QString& extension)
{
    if (extension != m_extension)
        m_extension = extension;
}

void TShellExt::SetOpenWith(const QString& program)
{
    // While opening with the program itself, new programs are ignored, so the path set by
    // SetOpenWithMe stays.
    if (!m_openWithMe && program != m_openWith)
        m_openWith = program;
}

void TShellExt::SetOpenWithMe(bool openWithMe)
{
    m_openWithMe = openWithMe;
    if (openWithMe)
        m_openWith = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : kSelf;
}

bool TShellExt::LookupAssociation()
{
    ClearResults();
    LookupType();
    LookupProgram();
    return HasAssociation();
}

QStringList TShellExt::Arguments(const QString& file) const
{
    // Opening with the program itself passes the file as the only argument.
    if (m_openWithMe)
        return {file};
    const vardomel::xdg::ExecContext context{m_desktopIcon, m_desktopName, m_desktopFile};
    const auto expanded = vardomel::xdg::ExpandExec(m_execArguments, file, context);
    // The first expanded element is the program and is dropped here; a failed expansion gives an
    // empty list.
    return expanded ? expanded->mid(1) : QStringList();
}

void TShellExt::ClearResults()
{
    m_icon = QIcon();
    m_extDescription.clear();
    m_fileDescription.clear();
    m_openWithMe = false;
    m_openWith.clear();
    m_paramString.clear();
    m_mimeTypes.clear();
    m_execArguments.clear();
    m_desktopFile.clear();
    m_desktopIcon.clear();
    m_desktopName.clear();
}

void TShellExt::LookupType()
{
    const QString bare = BareExtension(m_extension);
    // An empty extension, or one with a slash, gives no type, so LookupProgram then finds nothing
    // either.
    if (bare.isEmpty() || bare.contains(u'/'))
        return;
    const QList<QMimeType> types =
        QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + bare);
    if (types.isEmpty())
        return;
    const QMimeType& type = types.front();
    m_extDescription = type.name();
    m_fileDescription = type.comment();
    // The list holds the name, the aliases and all ancestor types, and LookupProgram passes all of
    // them to the application search.
    m_mimeTypes << type.name() << type.aliases() << type.allAncestors();
    m_icon = TypeIcon(type.iconName(), type.genericIconName());
}

void TShellExt::LookupProgram()
{
    if (m_mimeTypes.isEmpty())
        return;
    const auto application = vardomel::xdg::FindDefaultApplication(
        m_mimeTypes, vardomel::xdg::SearchFolders::FromEnvironment(), QLocale::system().name());
    if (!application)
        return;
    // The first Exec argument is the program, resolved to a full path; the rest become the
    // parameter string.
    m_openWith = ResolvedProgram(application->execArguments.front());
    m_paramString = vardomel::xdg::JoinExec(application->execArguments.mid(1));
    m_execArguments = application->execArguments;
    m_desktopFile = application->entry.path;
    m_desktopIcon = application->entry.icon;
    m_desktopName = application->entry.name;
}

QIcon TShellExt::TypeIcon(const QString& iconName, const QString& genericIconName)
{
    // Icons need a GUI application; a lookup without one still answers type and program.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QIcon();
    QIcon icon = QIcon::fromTheme(iconName, QIcon::fromTheme(genericIconName));
    // Falls back first to the generic theme icon, then to the style's plain file icon, which needs
    // a widget application.
    if (icon.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}
