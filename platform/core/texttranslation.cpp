#include "platform/core/texttranslation.h"

namespace vardomel {
namespace {

TextTranslator& InstalledTextTranslator()
{
    static TextTranslator translator;
    return translator;
}

} // namespace

void InstallTextTranslator(TextTranslator translator)
{
    InstalledTextTranslator() = std::move(translator);
}

bool HasTextTranslator()
{
    return static_cast<bool>(InstalledTextTranslator());
}

QString TranslatedText(const QString& text)
{
    const TextTranslator& translator = InstalledTextTranslator();
    return translator ? translator(text) : text;
}

} // namespace vardomel
