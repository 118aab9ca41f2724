#pragma once

#include <QString>

#include <vector>

class QMenu;
class QObject;
class QWidget;

namespace vardomel {

// The underlined letters of menus and buttons, chosen from the captions as they are shown (so
// after translation) rather than written into the texts: within one menu, and among the
// menu bar and the controls of one window, no two captions share a letter.
namespace Mnemonics {

// A caption as shown, without markers, the index of the character its own text marks
// ("&x") or -1, and whether its command is enabled (those get their letters first).
struct Caption
{
    QString Text;
    int Wanted = -1;
    bool Enabled = true;
};

// The caption a marked text shows: each "&" before a character removed ("&&" shows "&").
Caption Unmarked(const QString& marked);
// The text that shows caption with the character at index underlined (none for -1); every
// "&" of the caption itself is doubled.
QString Marked(const QString& caption, int index);

// For each caption, the index of the character to underline, or -1 when no letter can be
// found for it. A letter a caption marks itself is kept where it is free; then the first
// letter of each caption's first word, then the first letters of its other words, then any
// letter or digit. A caption left without a letter then takes one from a caption that can
// move to another of its letters, so that every caption gets one whenever the letters of
// all of them allow it (enabled captions first). Letters are compared without regard to
// case; the text after a tab (a shortcut's name) is never used.
std::vector<int> PickLetters(const std::vector<Caption>& captions);

// The text a control showed before its letter was chosen: what the translation looks up.
// A text set after that (a new caption, a translation) is returned as it stands.
QString OriginalCaption(const QObject& owner, const QString& shown);

// The letter the control's caption takes, when its caption holds it and it is free: the
// desktop's usual letter of a command (Exit: x), kept in every program.
void PreferLetter(QObject& owner, QChar letter);

// Chooses the letters of the menu's entries.
void AssignMenu(QMenu& menu);
// Chooses the letters of the window's menu bar titles, buttons, check and radio boxes and the
// labels of fields, all reached with Alt in the same window.
void AssignWindow(QWidget& window);
// Chooses them again when the window had them chosen before (its captions changed language).
void RefreshWindow(QWidget& window);

} // namespace Mnemonics
} // namespace vardomel
