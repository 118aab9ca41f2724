#pragma once

// The freedesktop association databases behind TShellExt: key files (mimeapps.list and
// .desktop entries), the Exec command line with its quoting and field codes, and the search
// for a MIME type's default application. Everything here only reads files; nothing needs a
// window, so tests call it directly.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vardomel::xdg {

// A key file: groups of key = value, values unescaped by the reader that knows their type.
class KeyFile
{
public:
    static KeyFile Parse(const QString& text);

    bool HasGroup(const QString& group) const { return m_groups.contains(group); }
    bool HasKey(const QString& group, const QString& key) const;
    QString RawValue(const QString& group, const QString& key) const;
    QHash<QString, QString> RawGroup(const QString& group) const { return m_groups.value(group); }

private:
    QHash<QString, QHash<QString, QString>> m_groups;
};

// The string escapes of key file values: \s \n \t \r and \\.
QString UnescapeString(const QString& raw);
// A list value: items separated by ';' (\; keeps a semicolon), empty items dropped.
QStringList SplitList(const QString& raw);

// The three sections of one mimeapps.list, keyed by lower-case MIME type, in file order.
struct MimeAppsList
{
    QHash<QString, QStringList> defaults;
    QHash<QString, QStringList> added;
    QHash<QString, QStringList> removed;

    static MimeAppsList Parse(const QString& text);
};

// What of a .desktop file the lookup needs. Name is already localised.
struct DesktopEntry
{
    QString path;
    QString type;
    QString name;
    QString icon;
    QString exec;
    QString tryExec;
    QStringList mimeTypes;
    bool hidden = false;

    // locale like "de_DE" or "de_DE.UTF-8@euro"; Name[...] follows the Desktop Entry rules.
    static std::optional<DesktopEntry> Parse(const QString& text, const QString& path,
                                             const QString& locale);
};

// Splits an (already unescaped) Exec value into arguments, undoing the double-quote rules.
// No value when a quote is left open or shell syntax stands outside quotes, which
// without a shell would be passed on literally.
std::optional<QStringList> SplitExec(const QString& exec);

// What the entry-related field codes expand to.
struct ExecContext
{
    QString icon;        // %i
    QString name;        // %c
    QString desktopFile; // %k
};

// Expands the field codes of split Exec arguments for one file: %f %F %u %U become the file,
// %i "--icon" and the icon (nothing without one), %c the name, %k the desktop file, %% a
// percent sign; deprecated codes vanish. A command without a file code gets the file
// appended. No value for an unknown field code or an empty program.
std::optional<QStringList> ExpandExec(const QStringList& arguments, const QString& file,
                                      const ExecContext& context);

// An Exec argument list shown as text, quoted the Exec way where an argument needs it.
QString JoinExec(const QStringList& arguments);

// The folders the association search reads, most important first.
struct SearchFolders
{
    QStringList configDirs; // XDG_CONFIG_HOME, then XDG_CONFIG_DIRS
    QStringList dataDirs;   // XDG_DATA_HOME, then XDG_DATA_DIRS
    QStringList desktops;   // XDG_CURRENT_DESKTOP, lower case

    static SearchFolders FromEnvironment();
    // Every mimeapps.list that may exist, most important first.
    QStringList MimeAppsFiles() const;
};

// A usable application: its entry and its Exec split into arguments (program first).
struct Application
{
    QString desktopId;
    DesktopEntry entry;
    QStringList execArguments;
};

// The default application for the first of mimeTypes (a type, then its parent types) that has
// one: [Default Applications] of every mimeapps.list in order, then [Added Associations] less
// the removed ones, then the .desktop files that list the type. Entries that are hidden, not
// applications, fail TryExec or have no valid Exec are passed over.
std::optional<Application> FindDefaultApplication(const QStringList& mimeTypes,
                                                  const SearchFolders& folders,
                                                  const QString& locale);

} // namespace vardomel::xdg
