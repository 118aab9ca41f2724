#pragma once

#include <QWidget>

#include <functional>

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

// A window of fixed size whose layout needs more room than neededBefore (taken before its
// captions were translated) grows to what the layout needs, so that captions longer in another
// language are shown whole. It never shrinks, and it keeps the size it was given while the
// captions need no more room than before. Other windows are left alone.
void GrowFixedSizeToLayout(QWidget& window, QSize neededBefore);

} // namespace vardomel
