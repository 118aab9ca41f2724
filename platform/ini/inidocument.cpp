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

std::vector<IniDocument::SectionPart> IniDocument::PartsOf(const QString& foldedSection) const
{
    std::vector<SectionPart> parts;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != LineKind::SectionHeader)
            continue;
        if (!parts.empty() && parts.back().end == 0)
            parts.back().end = i;
        if (m_lines[i].foldedName == foldedSection)
            parts.push_back({i, 0});
    }
    if (!parts.empty() && parts.back().end == 0)
        parts.back().end = m_lines.size();
    return parts;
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
        const auto point = static_cast<std::ptrdiff_t>(InsertionPoint(parts.front()));
        m_lines.insert(m_lines.begin() + point, keyLine);
        return true;
    }
    m_lines.push_back(ParseLine(u'[' + section.trimmed() + u']'));
    m_lines.push_back(keyLine);
    return true;
}

bool IniDocument::RemoveKey(const QString& section, const QString& key)
{
    bool removed = false;
    while (const auto index = FindKey(section, key)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*index));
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
    }
    return !parts.empty();
}

} // namespace vardomel
