#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace vardomel {

// Small makers for the named controls of the dialogs: tests and the translation find a
// control by its object name, so every control a dialog builds carries one.

// The frame that fills a window edge to edge and holds all its controls (the skinned
// frame of the original windows).
QFrame* NamedFrameFilling(const char* name, QWidget& window);

QLabel* NamedLabel(const char* name, const char* caption, QWidget* parent);
QLineEdit* NamedEdit(const char* name, bool masked, QWidget* parent);
// A push button that never becomes the dialog's default: Enter belongs to the dialog's own
// handling, never to whichever button had the focus last.
QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent);
// A flat tool button with a standard picture and a hint.
QToolButton* NamedSpeedButton(const char* name, const char* hint, QStyle::StandardPixmap picture,
                              QWidget* parent);
// The same with the desktop icon theme's picture (the standard one where the theme has none),
// taking the focus on a click, so that a value still being typed is finished first.
QToolButton* NamedSpeedButton(const char* name, const char* hint, const char* themeIcon,
                              QStyle::StandardPixmap picture, QWidget* parent);

} // namespace vardomel
