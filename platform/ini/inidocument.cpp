#include "platform/ini/inidocument.h"

#include <QRegularExpression>
#include <QSet>


namespace vardomel {

namespace {

QString Fold(const QString& name)
{
    return name.trimmed().toCaseFolded();
}

QString WithoutLineBreaks(const QString& value)
{
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString flat = value;
    return flat.replace(lineBreak, QStringLiteral(" "));
}

} // namespace

IniDocument::Line IniDocument::ParseLine(const QString& text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u'[')) {
        // As Windows does, the name runs to the last "]" of the line.
        const qsizetype close = trimmed.lastIndexOf(u']');
        const qsizetype nameEnd = close > 0 ? close : trimmed.size();
        line.kind = LineKind::SectionHeader;
        line.name = trimmed.mid(1, nameEnd - 1).trimmed();
    } else if (!trimmed.startsWith(u';')) {
        const qsizetype equals = trimmed.indexOf(u'=');
        if (equals > 0) {
            line.name = trimmed.left(equals).trimmed();
            line.value = trimmed.mid(equals + 1).trimmed();
            if (!line.name.isEmpty())
                line.kind = LineKind::KeyValue;
        }
    }
    if (line.kind == LineKind::Other)
        line.name.clear();
    line.foldedName = line.name.toCaseFolded();
    return line;
}

IniDocument IniDocument::FromLines(const QStringList& lines)
{
    IniDocument document;
    document.m_lines.reserve(lines.size());
    for (const QString& text : lines)
        document.m_lines.push_back(ParseLine(text));
    return document;
}

QStringList IniDocument::Lines() const
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(m_lines.size()));
    for (const Line& line : m_lines)
        lines.append(line.text);
    return lines;
}

void IniDocument::IndexHeaders() const
{
    if (m_headersIndexed)
        return;
    m_headers.clear();
    m_headersByName.clear();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == LineKind::SectionHeader) {
            m_headersByName[m_lines[i].foldedName].push_back(m_headers.size());
            m_headers.push_back(i);
        }
    }
    m_headersIndexed = true;
}

std::vector<IniDocument::SectionPart> IniDocument::PartsOf(const QString& foldedSection) const
{
    IndexHeaders();
    std::vector<SectionPart> parts;
    const auto found = m_headersByName.constFind(foldedSection);
    if (found == m_headersByName.cend())
        return parts;
    for (const std::size_t ordinal : found.value()) {
        const std::size_t end =
            ordinal + 1 < m_headers.size() ? m_headers[ordinal + 1] : m_lines.size();
        parts.push_back({m_headers[ordinal], end});
    }
    return parts;
}

// Inserts a line; the headers after it move down by one.
void IniDocument::InsertLine(std::size_t point, const Line& line)
{
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(point), line);
    if (line.kind == LineKind::SectionHeader)
        m_headersIndexed = false;
    if (!m_headersIndexed)
        return;
    for (std::size_t& header : m_headers) {
        if (header >= point)
            ++header;
    }
}

void IniDocument::AppendLine(const Line& line)
{
    m_lines.push_back(line);
    if (m_headersIndexed && line.kind == LineKind::SectionHeader) {
        m_headersByName[line.foldedName].push_back(m_headers.size());
        m_headers.push_back(m_lines.size() - 1);
    }
}

std::optional<std::size_t> IniDocument::FindKey(const QString& section, const QString& key) const
{
    const QString foldedKey = Fold(key);
    for (const SectionPart& part : PartsOf(Fold(section))) {
        for (std::size_t i = part.header + 1; i < part.end; ++i) {
            if (m_lines[i].kind == LineKind::KeyValue && m_lines[i].foldedName == foldedKey)
                return i;
        }
    }
    return std::nullopt;
}

std::optional<QString> IniDocument::Value(const QString& section, const QString& key) const
{
    if (const auto index = FindKey(section, key))
        return m_lines[*index].value;
    return std::nullopt;
}

QStringList IniDocument::Keys(const QString& section) const
{
    QStringList keys;
    QSet<QString> seen;
    for (const SectionPart& part : PartsOf(Fold(section))) {
        for (std::size_t i = part.header + 1; i < part.end; ++i) {
            const Line& line = m_lines[i];
            if (line.kind == LineKind::KeyValue && !seen.contains(line.foldedName)) {
                seen.insert(line.foldedName);
                keys.append(line.name);
            }
        }
    }
    return keys;
}

QStringList IniDocument::SectionNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Line& line : m_lines) {
        if (line.kind == LineKind::SectionHeader && !seen.contains(line.foldedName)) {
            seen.insert(line.foldedName);
            names.append(line.name);
        }
    }
    return names;
}

bool IniDocument::HasSection(const QString& section) const
{
    return !PartsOf(Fold(section)).empty();
}

std::size_t IniDocument::InsertionPoint(const SectionPart& part) const
{
    std::size_t point = part.end;
    while (point > part.header + 1 && m_lines[point - 1].text.trimmed().isEmpty())
        --point;
    return point;
}

bool IniDocument::SetValue(const QString& section, const QString& key, const QString& value)
{
    const QString flatValue = WithoutLineBreaks(value);
    if (const auto index = FindKey(section, key)) {
        Line& line = m_lines[*index];
        if (line.value == flatValue.trimmed())
            return false;
        line = ParseLine(line.name + u'=' + flatValue);
        return true;
    }
    const Line keyLine = ParseLine(key.trimmed() + u'=' + flatValue);
    const std::vector<SectionPart> parts = PartsOf(Fold(section));
    if (!parts.empty()) {
        InsertLine(InsertionPoint(parts.front()), keyLine);
        return true;
    }
    AppendLine(ParseLine(u'[' + section.trimmed() + u']'));
    AppendLine(keyLine);
    return true;
}

bool IniDocument::RemoveKey(const QString& section, const QString& key)
{
    bool removed = false;
    while (const auto index = FindKey(section, key)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*index));
        m_headersIndexed = false;
        removed = true;
    }
    return removed;
}

bool IniDocument::RemoveSection(const QString& section)
{
    const std::vector<SectionPart> parts = PartsOf(Fold(section));
    // From the last part backwards, so the earlier indexes stay valid.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(part->header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(part->end));
        m_headersIndexed = false;
    }
    return !parts.empty();
}

} // namespace vardomel
