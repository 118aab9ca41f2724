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
    if (!layout)
        return {};
    // A layout keeps the sizes of the panels in it until it is next run; a caption changed
    // inside a panel does not reach it before then.
    for (QWidget* panel : window.findChildren<QWidget*>())
        if (panel->layout())
            panel->updateGeometry();
    return layout->totalMinimumSize();
}

void GrowFixedSizeToLayout(QWidget& window, QSize neededBefore)
{
    const QSize given = window.minimumSize();
    if (!window.layout() || given != window.maximumSize())
        return;
    // Captions that need no more room than before leave the size the window was given, even
    // where its design lacked room (the window is then as it was designed).
    const QSize neededNow = LayoutMinimumSize(window);
    if (neededNow.width() <= neededBefore.width() && neededNow.height() <= neededBefore.height())
        return;
    const QSize needed = given.expandedTo(neededNow);
    if (needed != given)
        window.setFixedSize(needed);
}

} // namespace vardomel
