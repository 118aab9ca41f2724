#include "platform/picture/rtfreader.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace vardomel {

void FillTextDocument(const RtfDocument& rtf, QTextDocument& document)
{
    document.clear();
    QTextCursor cursor(&document);
    bool first = true;
    for (const RtfParagraph& paragraph : rtf.Paragraphs) {
        if (!first)
            cursor.insertBlock();
        first = false;
        for (const RtfRun& run : paragraph.Runs) {
            QTextCharFormat format;
            format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.Italic);
            format.setFontUnderline(run.Underline);
            format.setFontPointSize(run.HalfPoints / 2.0);
            cursor.insertText(run.Text, format);
        }
    }
}

} // namespace vardomel
