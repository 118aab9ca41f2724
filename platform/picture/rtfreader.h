#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QTextDocument;

namespace vardomel {

// A small reader of rich text files: text and paragraphs, bold, italic, underline, font
// size, code-page escapes (\'hh in the document's \ansicpg code page), Unicode escapes
// (\uN with its \ucN replacement characters) and the destinations a viewer skips (font and
// colour tables, style sheets, pictures, headers and every {\* ...} group). Anything else is
// ignored as a word processor ignores words it does not know.
struct RtfRun
{
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int HalfPoints = 24; // \fsN
    friend bool operator==(const RtfRun&, const RtfRun&) = default;
};

struct RtfParagraph
{
    std::vector<RtfRun> Runs;
    QString PlainText() const;
};

struct RtfDocument
{
    std::vector<RtfParagraph> Paragraphs;
    QString PlainText() const; // paragraphs joined by "\n"
};

struct RtfResult
{
    bool Ok = false;
    QString Error; // why the file was refused
    RtfDocument Document;
};

// The bytes are untrusted. A file that does not open with "{\rtf", whose groups do not
// close (a truncated file), that nests groups absurdly deep, or whose \binN claims more
// bytes than it has is refused.
RtfResult ReadRtf(const QByteArray& bytes);

// Whether the bytes look like a rich text file at all.
bool LooksLikeRtf(const QByteArray& bytes);

// Replaces the text document's content with the runs, formatted.
void FillTextDocument(const RtfDocument& rtf, QTextDocument& document);

} // namespace vardomel
