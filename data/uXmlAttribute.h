#pragma once

#include <QString>

namespace vardomel {

// A text as an XML attribute value: & < > " as entities, CR, LF and TAB as character
// references, so a reader gets the same text back.
QString EscapeXmlAttribute(const QString& text);

} // namespace vardomel
