#include "platform/ui/formtranslation.h"

#include <QDialog>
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
    // inside a panel does not reach it before then, nor at all while the window was never
    // shown (its controls do not tell their layouts of changes then).
    for (QLayout* nested : window.findChildren<QLayout*>())
        nested->invalidate();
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
    if (!window.layout())
        return;
    const QSize neededNow = LayoutMinimumSize(window);
    const QSize more = (neededNow - before.Window).expandedTo(QSize(0, 0));
    if (more.isNull())
        return;
    const QSize given = window.minimumSize();
    if (given == window.maximumSize()) {
        window.setFixedSize(given.expandedTo(neededNow));
        return;
    }
    // A dialog of free size grows by what its captions need more, so that its other parts
    // keep the room they had.
    if (qobject_cast<QDialog*>(&window))
        window.resize(window.size() + more);
}

void GrowToLayoutWidth(QWidget& window)
{
    window.ensurePolished(); // the style's sizes count, also before the window is first shown
    const int needed = LayoutMinimumSize(window).width();
    if (needed > window.width() && needed <= window.maximumWidth())
        window.resize(needed, window.height());
}

} // namespace vardomel
