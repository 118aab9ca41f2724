#pragma once

#include "data/uLangConsts.h"
#include "data/uTranslate.h"

#include <QString>

class QObject;
class QWidget;

// Shared routines of the client's windows: the interface translation, and the list and tree
// fillers. One program-wide instance is created by the main window after TLangConsts.
class TLvwSubs
{
public:
    // Installs this instance's lookup as the program-wide translation (Translate() of the data
    // layer and the About window's TranslateForm); the destructor removes it again.
    TLvwSubs(TLangConsts& langConsts, TranslationContext context);
    ~TLvwSubs();
    TLvwSubs(const TLvwSubs&) = delete;
    TLvwSubs& operator=(const TLvwSubs&) = delete;

    // ======================== Interface translation ========================

    // Dynamic property that marks a control standing for the platform's plain (non-skinned)
    // buttons and menus; TranslateForm leaves such controls as they are.
    static constexpr const char* PlainControlProperty = "vardomelPlainControl";
    static void MarkPlain(QObject& control);
    static bool IsPlain(const QObject& control);

    // The text in the current language (see TLangConsts::LookupText).
    QString Translate(const QString& text) const;

    // Rebuilds the reverse dictionary for the current language index.
    void BuildReverseDictionary() const;

    // Translates, in place, the captions and hints of the window's controls in the order of
    // their creation: labels, buttons, check and radio boxes, group boxes, tab pages, dock
    // captions, menus and actions (caption and hint), panel hints, and the column headers of
    // lists, trees and grids. Edits, memos, plain controls and the window's own caption are
    // left as they are.
    void TranslateForm(QWidget& form) const;

    // ====================== End of interface translation ======================

private:
    TLangConsts& LangConsts;
    TranslationContext Context;
};
