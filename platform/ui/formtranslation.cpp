#include "platform/ui/formtranslation.h"

#include <QLayout>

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

QSize LayoutMinimumSize(const QWidget& window)
{
    const QLayout* layout = window.layout();
    return layout ? layout->totalMinimumSize() : QSize();
}

void GrowFixedSizeToLayout(QWidget& window, QSize neededBefore)
{
    const QSize given = window.minimumSize();
    if (!window.layout() || given != window.maximumSize())
        return;
    // Room the window's design already lacked is not made up for here.
    const QSize lacking = (neededBefore - given).expandedTo(QSize(0, 0));
    const QSize needed = given.expandedTo(LayoutMinimumSize(window) - lacking);
    if (needed != given)
        window.setFixedSize(needed);
}

} // namespace vardomel
