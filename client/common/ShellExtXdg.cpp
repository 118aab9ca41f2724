/*
 * Reads freedesktop key files and finds a MIME type's default application from them.
 * KeyFile::Parse keeps raw values grouped by section; UnescapeString and SplitList decode them,
 * and MimeAppsList and DesktopEntry are built on those two. SplitExec, ExpandExec and JoinExec
 * turn an Exec value into arguments, expand its field codes, and turn arguments back into text.
 * FindDefaultApplication reads every mimeapps.list in SearchFolders order and builds one
 * DesktopCatalogue, which indexes .desktop files by id and loads each one lazily at most once. It
 * then tries the MIME types one after another through FindForType.
 */
#include "client/common/ShellExtXdg.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace vardomel::xdg {

namespace {

const QString kDesktopGroup = QStringLiteral("Desktop Entry");

bool IsGroupHeader(const QString& line)
{
    return line.startsWith(u'[') && line.endsWith(u']');
}

QString WithoutLeadingBlanks(QString value)
{
    while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
        value.remove(0, 1);
    return value;
}

} // namespace

// Lines before the first group header are ignored. A repeated header merges into the same group,
// and a repeated key keeps the last value, because insert replaces.
KeyFile KeyFile::Parse(const QString& text)
{
    KeyFile file;
    QString group;
    bool inGroup = false;
    // Splitting on '\n' and chopping a trailing '\r' makes CRLF files read like LF files.
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (IsGroupHeader(trimmed)) {
            // The header "[Desktop Entry]" gives the group "Desktop Entry": mid drops the first
            // and the last character.
            group = trimmed.mid(1, trimmed.size() - 2);
            inGroup = true;
            // operator[] creates the group even when no key follows, so HasGroup is true for a
            // header that has no keys.
            file.m_groups[group];
            continue;
        }
        // Only the first '=' splits the line, so "Exec=a=b" gives key "Exec" and value "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!key.isEmpty())
            file.m_groups[group].insert(key, WithoutLeadingBlanks(line.mid(equals + 1)));
    }
    return file;
}

bool KeyFile::HasKey(const QString& group, const QString& key) const
{
    const auto found = m_groups.constFind(group);
    return found != m_groups.cend() && found->contains(key);
}

QString KeyFile::RawValue(const QString& group, const QString& key) const
{
    // A missing group or a missing key both give an empty string through the default of value().
    return m_groups.value(group).value(key);
}

QString UnescapeString(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end is kept literally. For an escape the code does not know,
        // both characters are kept, so "\x" stays "\x".
        if (c != u'\\' || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            out += c;
            out += next;
        }
    }
    return out;
}

// Unescaped semicolons split first and "\;" becomes a plain ';'. Each item is then unescaped and
// trimmed, and empty items are dropped. For example, "a;b\;c;;" gives "a" and "b;c".
QStringList SplitList(const QString& raw)
{
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'\\' && i + 1 < raw.size() && raw.at(i + 1) == u';') {
            current += u';';
            ++i;
        } else if (c == u';') {
            items += current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last item is added even when it is empty, so a trailing ';' yields an empty item that
    // the filter below drops.
    items += current;
    QStringList kept;
    for (const QString& item : std::as_const(items)) {
        const QString value = UnescapeString(item).trimmed();
        if (!value.isEmpty())
            kept += value;
    }
    return kept;
}

namespace {

QHash<QString, QStringList> ListsByMimeType(const KeyFile& file, const QString& group)
{
    QHash<QString, QStringList> lists;
    const QHash<QString, QString> raw = file.RawGroup(group);
    for (auto it = raw.cbegin(); it != raw.cend(); ++it)
        lists[it.key().toLower()] += SplitList(it.value());
    return lists;
}

// Name[...] candidates for a locale, most specific first (lang_COUNTRY@MODIFIER, lang_COUNTRY,
// lang@MODIFIER, lang).
QStringList LocaleKeys(const QString& locale)
{
    // "de_DE.UTF-8@euro" gives modifier "@euro", then "de_DE" once the encoding is cut, then
    // country "_DE" and lang "de". The keys are de_DE@euro, de_DE, de@euro and de.
    QString rest = locale;
    QString modifier;
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        modifier = rest.mid(at);
        rest.truncate(at);
    }
    if (const qsizetype dot = rest.indexOf(u'.'); dot >= 0)
        rest.truncate(dot);
    QString country;
    if (const qsizetype underscore = rest.indexOf(u'_'); underscore >= 0) {
        country = rest.mid(underscore);
        rest.truncate(underscore);
    }
    const QString lang = rest;
    QStringList keys;
    // Empty, C and POSIX locales give no candidates, so only the unlocalised key is read.
    if (lang.isEmpty() || lang == u"C" || lang == u"POSIX")
        return keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys += lang + country + modifier;
    if (!country.isEmpty())
        keys += lang + country;
    if (!modifier.isEmpty())
        keys += lang + modifier;
    keys += lang;
    return keys;
}

QString LocalisedValue(const KeyFile& file, const QString& key, const QString& locale)
{
    // The first localised key that is present wins, even when its value is empty. Without one, the
    // plain key is used.
    for (const QString& suffix : LocaleKeys(locale)) {
        const QString localised = key + u'[' + suffix + u']';
        if (file.HasKey(kDesktopGroup, localised))
            return UnescapeString(file.RawValue(kDesktopGroup, localised));
    }
    return UnescapeString(file.RawValue(kDesktopGroup, key));
}

QString StringValue(const KeyFile& file, const char* key)
{
    return UnescapeString(file.RawValue(kDesktopGroup, QString::fromLatin1(key)));
}

} // namespace

MimeAppsList MimeAppsList::Parse(const QString& text)
{
    // A section that is absent from the file gives an empty hash.
    const KeyFile file = KeyFile::Parse(text);
    MimeAppsList list;
    list.defaults = ListsByMimeType(file, QStringLiteral("Default Applications"));
    list.added = ListsByMimeType(file, QStringLiteral("Added Associations"));
    list.removed = ListsByMimeType(file, QStringLiteral("Removed Associations"));
    return list;
}

std::optional<DesktopEntry> DesktopEntry::Parse(const QString& text, const QString& path,
                                                const QString& locale)
{
    const KeyFile file = KeyFile::Parse(text);
    // Text without a [Desktop Entry] group is not an entry at all.
    if (!file.HasGroup(kDesktopGroup))
        return std::nullopt;
    DesktopEntry entry;
    entry.path = path;
    entry.type = StringValue(file, "Type");
    entry.name = LocalisedValue(file, QStringLiteral("Name"), locale);
    entry.icon = LocalisedValue(file, QStringLiteral("Icon"), locale);
    entry.exec = StringValue(file, "Exec");
    entry.tryExec = StringValue(file, "TryExec");
    // MimeType is a list, so it goes through SplitList and is not read as a single string.
    entry.mimeTypes = SplitList(file.RawValue(kDesktopGroup, QStringLiteral("MimeType")));
    // The types are lower-cased to match the lower-cased types that FindForType looks up.
    for (QString& mimeType : entry.mimeTypes)
        mimeType = mimeType.toLower();
    // Only the exact word "true", after trimming, hides an entry.
    entry.hidden = StringValue(file, "Hidden").trimmed() == QStringLiteral("true");
    return entry;
}

namespace {

bool IsBlank(QChar c)
{
    // A newline counts as a blank because the value is already unescaped, so "\n" has become a
    // real newline.
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Characters that mean shell syntax when they stand outside quotes.
bool IsShellSyntax(QChar c)
{
    return QStringView(u"'\\`$|&;<>").contains(c);
}

bool IsQuotedEscape(QChar c)
{
    // These are the only characters that a backslash escapes inside double quotes.
    return QStringView(u"\"`$\\").contains(c);
}

// Reads a quoted stretch starting after its opening quote; returns the index after the
// closing quote, or -1 when the quote is never closed.
qsizetype ReadQuoted(const QString& exec, qsizetype i, QString& into)
{
    while (i < exec.size()) {
        const QChar c = exec.at(i);
        if (c == u'"')
            return i + 1;
        // A backslash before any other character is kept along with that character, so "\a" inside
        // quotes stays "\a".
        if (c == u'\\' && i + 1 < exec.size() && IsQuotedEscape(exec.at(i + 1))) {
            into += exec.at(i + 1);
            i += 2;
            continue;
        }
        into += c;
        ++i;
    }
    return -1;
}

} // namespace

// Quoted and unquoted stretches join into one argument: a"b c"d gives "ab cd". The text "" gives
// an empty argument, because inArgument is set before the quote is read. For example, app "my
// file" %U gives app, my file and %U.
std::optional<QStringList> SplitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    qsizetype i = 0;
    while (i < exec.size()) {
        const QChar c = exec.at(i);
        if (IsBlank(c)) {
            if (inArgument)
                arguments += current;
            current.clear();
            inArgument = false;
            ++i;
        } else if (c == u'"') {
            inArgument = true;
            // ReadQuoted appends to current and returns the index just past the closing quote.
            i = ReadQuoted(exec, i + 1, current);
            if (i < 0)
                return std::nullopt;
        } else if (IsShellSyntax(c)) {
            // Outside quotes, any shell character, including a lone backslash, rejects the whole
            // command.
            return std::nullopt;
        } else {
            inArgument = true;
            current += c;
            ++i;
        }
    }
    if (inArgument)
        arguments += current;
    return arguments;
}

namespace {

bool IsFileCode(QChar code)
{
    return QStringView(u"fFuU").contains(code);
}

bool IsDeprecatedCode(QChar code)
{
    return QStringView(u"dDnNvm").contains(code);
}

struct ExpandedArgument
{
    QString text;
    // An argument made only of codes that expand to nothing, such as "%d" or "%c" with an empty
    // name, is dropped from the result.
    bool onlyCodes = true; // nothing but field codes: an empty result drops the argument
};

// Expands the codes inside one argument; false for an unknown or misplaced code.
bool ExpandInside(const QString& argument, const QString& file, const ExecContext& context,
                  ExpandedArgument& out, bool& usedFile)
{
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        if (c != u'%') {
            out.text += c;
            out.onlyCodes = false;
            continue;
        }
        // A '%' at the end of an argument has no code after it and fails the expansion.
        if (++i == argument.size())
            return false;
        const QChar code = argument.at(i);
        if (IsFileCode(code)) {
            // Each file code in the command inserts the file. usedFile then stops the file from
            // being appended at the end.
            out.text += file;
            usedFile = true;
        } else if (code == u'%') {
            out.text += u'%';
            out.onlyCodes = false;
        } else if (code == u'c') {
            out.text += context.name;
        } else if (code == u'k') {
            out.text += context.desktopFile;
        } else if (!IsDeprecatedCode(code)) {
            return false; // %i only stands alone: it becomes two arguments
        }
    }
    return true;
}

} // namespace

std::optional<QStringList> ExpandExec(const QStringList& arguments, const QString& file,
                                      const ExecContext& context)
{
    QStringList expanded;
    bool usedFile = false;
    for (const QString& argument : arguments) {
        // Only an argument that is exactly "%i" becomes two arguments; "%i" anywhere else fails in
        // ExpandInside.
        if (argument == QStringLiteral("%i")) {
            if (!context.icon.isEmpty())
                expanded << QStringLiteral("--icon") << context.icon;
            continue;
        }
        ExpandedArgument out;
        if (!ExpandInside(argument, file, context, out, usedFile))
            return std::nullopt;
        // "%d" gives empty text with onlyCodes still true, so it is dropped. "--x=%d" gives "--x="
        // and is kept. An argument that was empty from the start, written "" in Exec, is always
        // kept.
        if (!(out.onlyCodes && out.text.isEmpty()) || argument.isEmpty())
            expanded += out.text;
    }
    // The expansion fails when nothing remains or when the program itself expanded to empty text.
    if (expanded.isEmpty() || expanded.front().isEmpty())
        return std::nullopt;
    // For example, ["gedit"] with the file /tmp/a.txt gives ["gedit", "/tmp/a.txt"].
    if (!usedFile)
        expanded += file;
    return expanded;
}

namespace {

bool NeedsQuotes(const QString& argument)
{
    // An empty argument is quoted so that splitting the text again gives it back as an empty
    // argument and does not lose it.
    return argument.isEmpty() || std::any_of(argument.cbegin(), argument.cend(), [](QChar c) {
               return IsBlank(c) || IsShellSyntax(c) || QStringView(u"\"~*?#()").contains(c);
           });
}

QString Quoted(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // These are the same characters that ReadQuoted unescapes, so SplitExec on the joined text
        // gives back the original arguments.
        if (IsQuotedEscape(c))
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

} // namespace

QString JoinExec(const QStringList& arguments)
{
    QStringList shown;
    for (const QString& argument : arguments)
        shown += NeedsQuotes(argument) ? Quoted(argument) : argument;
    return shown.join(u' ');
}

namespace {

QStringList AbsoluteDirs(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    QStringList dirs;
    // The fallback is used only when the variable is empty. Relative entries are dropped, and
    // cleanPath turns "/usr/share/" into "/usr/share".
    for (const QString& dir : (value.isEmpty() ? fallback : value).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs += QDir::cleanPath(dir);
    return dirs;
}

QString HomeDir(const char* variable, const QString& belowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset or relative value falls back to the folder below the home folder.
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + belowHome;
}

} // namespace

SearchFolders SearchFolders::FromEnvironment()
{
    SearchFolders folders;
    // The home folder comes first in each list, so a user's files take precedence over system
    // files.
    folders.configDirs += HomeDir("XDG_CONFIG_HOME", QStringLiteral(".config"));
    folders.configDirs += AbsoluteDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    folders.dataDirs += HomeDir("XDG_DATA_HOME", QStringLiteral(".local/share"));
    folders.dataDirs +=
        AbsoluteDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
    // "Foo:Bar" gives the desktops "foo" and "bar".
    folders.desktops = desktops.split(u':', Qt::SkipEmptyParts);
    return folders;
}

QStringList SearchFolders::MimeAppsFiles() const
{
    // All config folders come before any data applications folder. Within each folder, the
    // desktop-specific files come first in desktops order, then the plain mimeapps.list.
    QStringList folders = configDirs;
    for (const QString& dataDir : dataDirs)
        folders += dataDir + QStringLiteral("/applications");
    QStringList files;
    for (const QString& folder : std::as_const(folders)) {
        for (const QString& desktop : desktops)
            files += folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
        files += folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

namespace {

bool TryExecPasses(const QString& tryExec)
{
    if (tryExec.isEmpty())
        return true;
    if (QDir::isAbsolutePath(tryExec))
        return QFileInfo(tryExec).isExecutable();
    // A relative name counts as present when it is found on PATH.
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

std::optional<QString> ReadText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives no value, and the caller skips it. Content is decoded as
    // UTF-8.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// The installed .desktop files by desktop file id, each read and checked once per search.
class DesktopCatalogue
{
public:
    DesktopCatalogue(const SearchFolders& folders, const QString& locale) : m_locale(locale)
    {
        // The folders are indexed in dataDirs order, so the ids from the home folder come first.
        for (const QString& dataDir : folders.dataDirs)
            IndexFolder(dataDir + QStringLiteral("/applications"));
    }

    // Every id, by folder importance, then by name.
    const QStringList& Ids() const { return m_ids; }

    // The application of an id when it is installed and can be started.
    const std::optional<Application>& Usable(const QString& id)
    {
        // A failed load is cached as nullopt as well, so a bad entry is read only once. The
        // returned reference may not survive the next insert into the hash, so callers use or copy
        // it at once.
        auto cached = m_usable.find(id);
        if (cached == m_usable.end())
            cached = m_usable.insert(id, Load(id));
        return *cached;
    }

private:
    void IndexFolder(const QString& root)
    {
        QStringList found;
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path relative to the root with '/' turned into '-':
            // root/kde/foo.desktop gives "kde-foo.desktop".
            const QString id = QDir(root).relativeFilePath(path).replace(u'/', u'-');
            // The first folder that holds an id wins, so a home copy hides a system copy with the
            // same id.
            if (!m_paths.contains(id)) {
                m_paths.insert(id, path);
                found += id;
            }
        }
        // Sorting happens per folder, so folder order dominates and names order ids only within
        // one folder.
        found.sort();
        m_ids += found;
    }

    std::optional<Application> Load(const QString& id) const
    {
        const QString path = m_paths.value(id);
        // An id that is not in the index has an empty path and loads as nothing.
        const auto text = path.isEmpty() ? std::nullopt : ReadText(path);
        if (!text)
            return std::nullopt;
        const auto entry = DesktopEntry::Parse(*text, path, m_locale);
        if (!entry || entry->hidden || entry->type != QStringLiteral("Application") ||
            !TryExecPasses(entry->tryExec))
            return std::nullopt;
        const auto arguments = SplitExec(entry->exec);
        const ExecContext context{entry->icon, entry->name, path};
        // A trial expansion with the placeholder "file" checks the field codes. The split
        // arguments are stored unexpanded, so Arguments can expand them later for the real file.
        if (!arguments || !ExpandExec(*arguments, QStringLiteral("file"), context))
            return std::nullopt;
        return Application{id, *entry, *arguments};
    }

    QString m_locale;
    QHash<QString, QString> m_paths;
    QStringList m_ids;
    QHash<QString, std::optional<Application>> m_usable;
};

std::optional<Application> FirstUsable(const QStringList& ids, DesktopCatalogue& catalogue,
                                       const QSet<QString>& removed)
{
    for (const QString& id : ids) {
        if (removed.contains(id))
            continue;
        if (const auto& application = catalogue.Usable(id))
            return application;
    }
    return std::nullopt;
}

std::optional<Application> FindForType(const QString& mimeType, const QList<MimeAppsList>& lists,
                                       DesktopCatalogue& catalogue)
{
    // The defaults of every list are tried before any added association. Removals do not apply to
    // defaults, so an empty set is passed.
    for (const MimeAppsList& list : lists)
        if (auto application = FirstUsable(list.defaults.value(mimeType), catalogue, {}))
            return application;
    // A removal hides the associations of its own file and of less important ones.
    QSet<QString> removed;
    for (const MimeAppsList& list : lists) {
        for (const QString& id : list.removed.value(mimeType))
            removed.insert(id);
        // Removals gathered so far also apply here, so a removal in one list affects that list's
        // additions and those of every list after it.
        if (auto application = FirstUsable(list.added.value(mimeType), catalogue, removed))
            return application;
    }
    // The last resort is the first usable entry, in catalogue order, whose MimeType lists the
    // type. Removals from every list apply.
    for (const QString& id : catalogue.Ids()) {
        if (removed.contains(id))
            continue;
        const auto& application = catalogue.Usable(id);
        if (application && application->entry.mimeTypes.contains(mimeType))
            return application;
    }
    return std::nullopt;
}

} // namespace

std::optional<Application> FindDefaultApplication(const QStringList& mimeTypes,
                                                  const SearchFolders& folders,
                                                  const QString& locale)
{
    QList<MimeAppsList> lists;
    // mimeapps.list files that do not exist or cannot be read are skipped.
    for (const QString& path : folders.MimeAppsFiles())
        if (const auto text = ReadText(path))
            lists += MimeAppsList::Parse(*text);
    // One catalogue serves every type, so each .desktop file is parsed at most once per call.
    DesktopCatalogue catalogue(folders, locale);
    for (const QString& mimeType : mimeTypes)
        if (auto application = FindForType(mimeType.toLower(), lists, catalogue))
            return application;
    return std::nullopt;
}

} // namespace vardomel::xdg
