/*
 * Builds the escaped text in one pass, reserving the source length because most characters copy
 * through unchanged. Only the eight characters in the cases are replaced, each by a fixed entity
 * or character reference.
 */
#include "data/uXmlAttribute.h"

namespace vardomel {

QString EscapeXmlAttribute(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text)
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        case '\r':
            escaped += QStringLiteral("&#13;");
            break;
        case '\n':
            escaped += QStringLiteral("&#10;");
            break;
        case '\t':
            escaped += QStringLiteral("&#9;");
            break;
        default:
            escaped += c;
        }
    return escaped;
}

} // namespace vardomel
