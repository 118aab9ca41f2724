#pragma once

#include "data/uLangConsts.h"
#include "data/uTranslate.h"
#include "tests/translate/temporarycurrentdir.h"

#include <QStringList>

#include <memory>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A language list of two small dictionaries, English and German, with the state the session
// keeps for them.
class SmallLanguages
{
public:
    SmallLanguages(const QStringList& english, const QStringList& german)
    {
        Add(QStringLiteral("English"), english);
        Add(QStringLiteral("German"), german);
        ReverseDictionary = english;
    }

    TranslationContext Context() { return {LanguageList, ReverseDictionary, LanguageIndex}; }

    TLangList LanguageList;
    QStringList ReverseDictionary;
    qint32 LanguageIndex = 0;

private:
    void Add(const QString& name, const QStringList& dictionary)
    {
        auto language = std::make_unique<TNLang>(name);
        language->Dictionary = dictionary;
        LanguageList.push_back(std::move(language));
    }
};
