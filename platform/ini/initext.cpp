#include "platform/ini/initext.h"

#include <QStringDecoder>

namespace vardomel {

namespace {

const QByteArray kUtf8ByteOrderMark("\xEF\xBB\xBF");

QString DecodeLine(const QByteArray& bytes)
{
    // Only a mark at the very start of the file is one (taken off in Decode); anywhere
    // else it is a character of the line.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Qt built with ICU supplies the Windows code pages; without it the bytes are at least
    // kept one character each rather than lost.
    QStringDecoder windows1251("windows-1251");
    if (!windows1251.isValid())
        return QString::fromLatin1(bytes);
    return windows1251(bytes);
}

QString DetectLineEnding(const QByteArray& bytes)
{
    const qsizetype firstBreak = bytes.indexOf('\n');
    if (firstBreak > 0 && bytes.at(firstBreak - 1) == '\r')
        return QStringLiteral("\r\n");
    if (firstBreak >= 0)
        return QStringLiteral("\n");
    return QStringLiteral("\r\n");
}

} // namespace

IniText IniText::Decode(const QByteArray& fileBytes)
{
    IniText text;
    QByteArray bytes = fileBytes;
    if (bytes.startsWith(kUtf8ByteOrderMark)) {
        text.byteOrderMark = true;
        bytes.remove(0, kUtf8ByteOrderMark.size());
    }
    text.lineEnding = DetectLineEnding(bytes);
    text.endsWithLineBreak = bytes.isEmpty() || bytes.endsWith('\n');

    QList<QByteArray> rawLines = bytes.split('\n');
    if (text.endsWithLineBreak)
        rawLines.removeLast(); // the empty piece after the last line break
    // A CR is part of the line break only in a file that ends its lines with CRLF and only
    // before a LF; elsewhere it is part of the line, so that writing the file back keeps it.
    const bool crlf = text.lineEnding == QLatin1String("\r\n");
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        QByteArray& raw = rawLines[i];
        const bool brokenByLf = text.endsWithLineBreak || i + 1 < rawLines.size();
        if (crlf && brokenByLf && raw.endsWith('\r'))
            raw.chop(1);
        text.lines.append(DecodeLine(raw));
    }
    return text;
}

QByteArray IniText::Encode() const
{
    QString joined = lines.join(lineEnding);
    if (endsWithLineBreak && !lines.isEmpty())
        joined += lineEnding;
    QByteArray bytes = joined.toUtf8();
    if (byteOrderMark)
        bytes.prepend(kUtf8ByteOrderMark);
    return bytes;
}

} // namespace vardomel
