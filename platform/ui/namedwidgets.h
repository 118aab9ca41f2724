#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vardomel {

// Small makers for the named controls of the dialogs: tests and the translation find a
// control by its object name, so every control a dialog builds carries one.

QLabel* NamedLabel(const char* name, const char* caption, QWidget* parent);
QLineEdit* NamedEdit(const char* name, bool masked, QWidget* parent);
// A push button that never becomes the dialog's default: Enter belongs to the dialog's own
// handling, never to whichever button had the focus last.
QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent);

} // namespace vardomel
