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

FixedSizeNeeds NeedsOf(QWidget& window)
{
    FixedSizeNeeds needs{LayoutMinimumSize(window), {}};
    for (QWidget* panel : window.findChildren<QWidget*>())
        if (panel->minimumWidth() == panel->maximumWidth() && panel->layout())
            needs.PanelWidths.emplace_back(panel, panel->minimumSizeHint().width());
    return needs;
}

void GrowFixedSizesToNeeds(QWidget& window, const FixedSizeNeeds& before)
{
    for (const auto& [panel, neededBefore] : before.PanelWidths) {
        if (!panel)
            continue;
        const int needed = panel->minimumSizeHint().width();
        if (needed > neededBefore && needed > panel->minimumWidth())
            panel->setFixedWidth(needed);
    }
    const QSize given = window.minimumSize();
    if (!window.layout() || given != window.maximumSize())
        return;
    const QSize neededNow = LayoutMinimumSize(window);
    if (neededNow.width() <= before.Window.width() && neededNow.height() <= before.Window.height())
        return;
    const QSize needed = given.expandedTo(neededNow);
    if (needed != given)
        window.setFixedSize(needed);
}

} // namespace vardomel
