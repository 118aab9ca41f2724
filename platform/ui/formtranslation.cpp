#include "platform/ui/formtranslation.h"

namespace vardomel {
namespace {

FormTranslator& Installed()
{
    static FormTranslator translator;
    return translator;
}

} // namespace

void InstallFormTranslator(FormTranslator translator)
{
    Installed() = std::move(translator);
}

bool HasFormTranslator()
{
    return static_cast<bool>(Installed());
}

void TranslateWindow(QWidget& window)
{
    if (const FormTranslator& translator = Installed())
        translator(window);
}

} // namespace vardomel
