#include "platform/ini/inifile.h"

#include "platform/core/atomicfile.h"
#include "platform/core/folderhandle.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

namespace vardomel {

namespace {

std::optional<int> ParseInteger(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression hexadecimal(QStringLiteral("^(?:0[xX]|\\$)([0-9A-Fa-f]+)$"));
    bool ok = false;
    if (const auto hex = hexadecimal.match(text); hex.hasMatch()) {
        // Hexadecimal covers the whole 32 bits, as the platform reads it: 0xFFFFFFFF is -1.
        const qulonglong value = hex.captured(1).toULongLong(&ok, 16);
        if (!ok || value > std::numeric_limits<quint32>::max())
            return std::nullopt;
        return static_cast<int>(static_cast<quint32>(value));
    }
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

bool HasLineBreak(const QString& name)
{
    return name.contains(u'\n') || name.contains(u'\r');
}

// Why the name cannot be written so that it reads back as itself, or nothing.
std::optional<QString> SectionNameProblem(const QString& section)
{
    const QString name = section.trimmed();
    if (name.isEmpty())
        return QStringLiteral("the section name is empty");
    if (name.contains(u']') || name.contains(u'=') || HasLineBreak(name))
        return QStringLiteral("the section name \"%1\" contains \"]\", \"=\" or a line break")
            .arg(section);
    return std::nullopt;
}

std::optional<QString> KeyNameProblem(const QString& key)
{
    const QString name = key.trimmed();
    if (name.isEmpty())
        return QStringLiteral("the key name is empty");
    if (name.contains(u']') || name.contains(u'=') || HasLineBreak(name))
        return QStringLiteral("the key name \"%1\" contains \"]\", \"=\" or a line break").arg(key);
    if (name.startsWith(u'[') || name.startsWith(u';'))
        return QStringLiteral("the key name \"%1\" starts with \"[\" or \";\"").arg(key);
    return std::nullopt;
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    Refresh();
    return m_document.Value(section, key).value_or(defaultValue);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    Refresh();
    const std::optional<QString> text = m_document.Value(section, key);
    if (!text)
        return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    Refresh();
    return m_document.Keys(section);
}

QStringList IniFile::ReadSections() const
{
    Refresh();
    return m_document.SectionNames();
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    Refresh();
    QStringList lines;
    for (const QString& key : m_document.Keys(section))
        lines.append(key + u'=' + m_document.Value(section, key).value_or(QString()));
    return lines;
}

bool IniFile::SectionExists(const QString& section) const
{
    Refresh();
    return m_document.HasSection(section);
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    Refresh();
    return m_document.Value(section, key).has_value();
}

IniResult IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const std::optional<QString> problem =
        SectionNameProblem(section).has_value() ? SectionNameProblem(section) : KeyNameProblem(key);
    if (problem)
        return Remember(IniResult::Failure(
            QStringLiteral("Cannot write \"%1\": %2").arg(m_fileName, *problem)));
    return Apply([&](IniDocument& document) { return document.SetValue(section, key, value); });
}

IniResult IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

IniResult IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

IniResult IniFile::EraseSection(const QString& section)
{
    return Apply([&](IniDocument& document) { return document.RemoveSection(section); });
}

IniResult IniFile::DeleteKey(const QString& section, const QString& key)
{
    return Apply([&](IniDocument& document) { return document.RemoveKey(section, key); });
}

void IniFile::BeginBatch()
{
    if (m_batchDepth == 0)
        Refresh();
    ++m_batchDepth;
}

IniResult IniFile::EndBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return IniResult::Success();
    // A change refused inside the batch fails the whole batch, even with nothing to write.
    if (!m_batchError.isEmpty())
        return Remember(IniResult::Failure(std::exchange(m_batchError, {})));
    if (!m_pendingChanges)
        return IniResult::Success();
    return Remember(WriteToDisk());
}

void IniFile::Refresh() const
{
    if (m_batchDepth > 0 && m_loaded)
        return;
    Reload();
}

IniFile IniFile::InOwnFolder(QString fileName)
{
    IniFile file(std::move(fileName));
    file.m_ownFolder = true;
    return file;
}

QString IniFile::FolderPath() const
{
    return QFileInfo(m_fileName).path();
}

// A missing file, or a missing folder, reads as an empty file.
bool IniFile::ReadThroughFolder(QByteArray* bytes, QString* readError) const
{
    const FolderHandle folder(FolderPath());
    if (!folder.IsOpen()) {
        if (errno == ENOENT)
            return false;
        *readError = FolderHandle::ProblemText(folder.Path(), errno);
        return true;
    }
    if (ReadFileIn(folder, QFileInfo(m_fileName).fileName(), bytes))
        return true;
    if (errno == ENOENT)
        return false;
    *readError = FileErrorText(QStringLiteral("Cannot read"), m_fileName, errno);
    return true;
}

bool IniFile::ReadByPath(QByteArray* bytes, QString* readError) const
{
    QFile file(m_fileName);
    if (!file.exists())
        return false;
    if (file.open(QIODevice::ReadOnly))
        *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        *readError = QStringLiteral("Cannot read \"%1\": %2").arg(m_fileName, file.errorString());
    return true;
}

void IniFile::Reload() const
{
    QByteArray bytes;
    QString readError;
    const bool exists =
        m_ownFolder ? ReadThroughFolder(&bytes, &readError) : ReadByPath(&bytes, &readError);
    if (m_loaded && exists == m_diskFileExists && bytes == m_diskBytes && readError == m_readError)
        return;
    m_loaded = true;
    m_diskFileExists = exists;
    m_diskBytes = bytes;
    m_readError = readError;
    m_text = IniText::Decode(bytes);
    m_document = IniDocument::FromLines(m_text.lines);
}

template <typename Change> IniResult IniFile::Apply(Change&& change)
{
    Refresh();
    if (!m_readError.isEmpty()) {
        if (m_batchDepth > 0 && m_batchError.isEmpty())
            m_batchError = m_readError;
        return Remember(IniResult::Failure(m_readError));
    }
    if (!change(m_document))
        return Remember(IniResult::Success());
    m_pendingChanges = true;
    if (m_batchDepth > 0)
        return IniResult::Success();
    return Remember(WriteToDisk());
}

IniResult IniFile::WriteToDisk()
{
    m_pendingChanges = false;
    m_text.lines = m_document.Lines();
    const QByteArray bytes = m_text.Encode();
    if (m_diskFileExists && bytes == m_diskBytes)
        return IniResult::Success();
    QString error;
    if (!WriteBytes(bytes, &error)) {
        // Forget the changes that did not reach the disk.
        m_loaded = false;
        Reload();
        return IniResult::Failure(error);
    }
    m_diskBytes = bytes;
    m_diskFileExists = true;
    return IniResult::Success();
}

bool IniFile::WriteBytes(const QByteArray& bytes, QString* error) const
{
    if (!m_ownFolder)
        return WriteFileAtomically(m_fileName, bytes, error, m_folderSync);
    const FolderHandle folder(FolderPath());
    if (!folder.IsOpen()) {
        *error = FolderHandle::ProblemText(folder.Path(), errno);
        return false;
    }
    return WriteFileIn(folder, QFileInfo(m_fileName).fileName(), bytes, error, m_folderSync);
}

IniResult IniFile::Remember(IniResult result)
{
    m_lastError = result.error;
    return result;
}

} // namespace vardomel
