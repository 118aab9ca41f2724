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

} // namespace vardomel
