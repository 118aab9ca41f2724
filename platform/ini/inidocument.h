#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vardomel {

// The parsed lines of an INI file, kept in file order so that a change touches only its own
// line. Section and key names are compared without regard to case; names and values are
// trimmed of blanks. Lines that are neither a section header nor "key=value" (blank lines,
// comments, stray text) are kept as they are. A section that appears more than once reads
// as one section whose parts follow each other; a key that appears more than once reads as
// its first occurrence.
class IniDocument
{
public:
    static IniDocument FromLines(const QStringList& lines);
    QStringList Lines() const;

    std::optional<QString> Value(const QString& section, const QString& key) const;
    QStringList Keys(const QString& section) const;
    QStringList SectionNames() const;
    bool HasSection(const QString& section) const;

    // Rewrites the key's line in place, or adds the key at the end of its section, or adds
    // the section at the end of the file. Line breaks in the value become blanks.
    // Returns whether the document changed.
    bool SetValue(const QString& section, const QString& key, const QString& value);
    // Removes every occurrence of the key in the section; returns whether one was there.
    bool RemoveKey(const QString& section, const QString& key);
    // Removes every part of the section with its lines; returns whether one was there.
    bool RemoveSection(const QString& section);

private:
    enum class LineKind
    {
        Other,
        SectionHeader,
        KeyValue
    };
    struct Line
    {
        QString text;
        LineKind kind = LineKind::Other;
        QString name; // trimmed section or key name
        QString foldedName;
        QString value; // trimmed value of a key line
    };
    // A part of a section: the header's index and one past its last line.
    struct SectionPart
    {
        std::size_t header;
        std::size_t end;
    };

    static Line ParseLine(const QString& text);
    std::vector<SectionPart> PartsOf(const QString& foldedSection) const;
    std::optional<std::size_t> FindKey(const QString& section, const QString& key) const;
    std::size_t InsertionPoint(const SectionPart& part) const;
    void IndexHeaders() const;
    void InsertLine(std::size_t point, const Line& line);
    void AppendLine(const Line& line);

    std::vector<Line> m_lines;
    // Where the section headers are, so that a key is found without reading every line (a
    // descriptor with thousands of sections is written key by key); built when first needed.
    mutable bool m_headersIndexed = false;
    mutable std::vector<std::size_t> m_headers; // the line of every header, in order
    // For each folded section name, where its headers stand in m_headers.
    mutable QHash<QString, std::vector<std::size_t>> m_headersByName;
};

} // namespace vardomel
