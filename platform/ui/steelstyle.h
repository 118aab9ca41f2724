#pragma once

#include <QColor>
#include <QPalette>

#include <memory>

class QApplication;
class QStyle;

namespace vardomel {

// The programs' look in place of the original skin: Qt's Fusion style with a cool grey,
// steel-blue palette.
QPalette SteelPalette();
// The style alone, for a window drawn apart; null when Qt has no Fusion style.
std::unique_ptr<QStyle> CreateSteelStyle();
// Sets the style and palette, and shows the focus mark.
void ApplySteelStyle(QApplication& application);
// A band in the highlight colour along the edge of whatever control has the focus, in every window
// (tool buttons, grids and fields alike), drawn by the steel style's focus frame.
void ShowFocusMark(QApplication& application);

// The colours the windows use for their own highlights (active pane frames and the like).
namespace SteelColors {
inline const QColor SkyBlue{0xA6, 0xCA, 0xF0};
inline const QColor Teal{0x00, 0x80, 0x80};
inline const QColor Navy{0x00, 0x00, 0x80};
} // namespace SteelColors

} // namespace vardomel
