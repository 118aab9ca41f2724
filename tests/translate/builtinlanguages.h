#pragma once

#include "data/uLangConsts.h"
#include "data/uTranslate.h"
#include "tests/translate/temporarycurrentdir.h"

#include <QStringList>

// The program's six built-in dictionaries, language index chosen, with the program-wide
// translation going through them until the object goes; texts it collects land in a
// temporary current directory.
class BuiltInLanguages
{
public:
    explicit BuiltInLanguages(qint32 languageIndex) : LanguageIndex(languageIndex)
    {
        TLangConsts::BuildLanguageList(LanguageList, ReverseDictionary);
        BuildReverseDictionary(Context());
        InstallTranslator(
            [this](const QString& text) { return LangConsts.LookupText(Context(), text); });
    }
    ~BuiltInLanguages() { InstallTranslator({}); }
    BuiltInLanguages(const BuiltInLanguages&) = delete;
    BuiltInLanguages& operator=(const BuiltInLanguages&) = delete;

    TranslationContext Context() { return {LanguageList, ReverseDictionary, LanguageIndex}; }

    TemporaryCurrentDir Cwd; // first: it must outlive LangConsts, which writes there
    TLangList LanguageList;
    QStringList ReverseDictionary;
    qint32 LanguageIndex = 0;
    TLangConsts LangConsts;
};
