#pragma once

#include <QString>

#include <functional>

namespace vardomel {

// Program-wide translation of a text, for code without a window of its own (the data layer's
// prompts, the texts the platform's own controls show). The translation objects install their
// lookup at start-up; with none installed, a text is shown as written.
using TextTranslator = std::function<QString(const QString&)>;
void InstallTextTranslator(TextTranslator translator);
bool HasTextTranslator();
QString TranslatedText(const QString& text);

} // namespace vardomel
