#pragma once

#include "platform/core/texttranslation.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace vardomel {

// How a window has its captions and hints translated. The translation objects install the
// program's translator when they are made and remove it when they go; until then windows
// keep their English texts.
using FormTranslator = std::function<void(QWidget&)>;

void InstallFormTranslator(FormTranslator translator);
bool HasFormTranslator();
// Translates the window's captions and hints, when a translator is installed.
void TranslateWindow(QWidget& window);

// What the window's layout needs at the least; empty without a layout.
QSize LayoutMinimumSize(const QWidget& window);

// What a window and its panels of fixed width need at the least, taken before the window's
// captions are translated.
struct FixedSizeNeeds
{
    QSize Window;
    std::vector<std::pair<QPointer<QWidget>, int>> PanelWidths;
};
FixedSizeNeeds NeedsOf(QWidget& window);

// Panels of fixed width, and a window of fixed size, that need more room than before grow to
// what they need, so that captions longer in another language are shown whole; a dialog of
// free size grows by the room its captions need more. Nothing shrinks, and what needs no more
// room than before keeps the size it was given (even where its design lacked room). Other
// windows and panels of free size are left alone.
void GrowFixedSizesToNeeds(QWidget& window, const FixedSizeNeeds& before);

// A window whose width is free grows to the width its layout needs at the least, for captions
// it sets after it was made (longer in some languages than in others). It never shrinks.
void GrowToLayoutWidth(QWidget& window);

} // namespace vardomel
