#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vardomel {

// The lines of an INI file with what is needed to write them back the way the file was:
// its line ending, a leading UTF-8 byte-order mark and whether the last line was ended.
struct IniText
{
    QStringList lines;
    QString lineEnding = QStringLiteral("\r\n");
    bool byteOrderMark = false;
    bool endsWithLineBreak = true;

    // Lines are UTF-8; a line that is not valid UTF-8 is read as Windows-1251, the code
    // page the original program wrote its files in. CRLF and LF both end a line.
    static IniText Decode(const QByteArray& bytes);

    // Always UTF-8, with the line ending (and byte-order mark) the file was read with.
    QByteArray Encode() const;
};

} // namespace vardomel
