#pragma once

#include "data/uClasses.h"

#include <QString>
#include <QStringList>

#include <functional>

// The translation state of a session, kept by others: the language list and the reverse
// dictionary by the session cache, the language index by the session holder (TAboutBox).
// The start-up code fills one of these; the translation objects never own the state.
struct TranslationContext
{
    TLangList& LanguageList;
    QStringList& ReverseDictionary;
    qint32& LanguageIndex;
};

// Dictionary entries are written "<" + English text + ">=<" + translation + ">". The key of an
// entry is everything before its first "=", its value everything after it; keys match
// without regard to letter case and the first matching entry answers.
namespace DictionaryEntries {

QString KeyOf(const QString& text); // "<" + text + ">"
QString IdentityEntry(const QString& text);

// Index of the first entry whose key equals key (letter case ignored), or -1.
qsizetype IndexOfKey(const QStringList& dictionary, const QString& key);

// The value of the first entry with that key; a null string when there is none.
QString ValueOf(const QStringList& dictionary, const QString& key);

// The value of the first entry whose English text, without the blanks at its ends, is text
// without them (letter case ignored); a null string when there is none.
QString ValueOfTrimmed(const QStringList& dictionary, const QString& text);

// The trimmed translation with the blanks that stood at the ends of source around it.
QString KeepOuterBlanks(const QString& source, const QString& translation);

// Every entry of dictionary turned round: value + "=" + key, where the value is that of the
// first entry with the same key. Entries without "=" are left out.
QStringList Reversed(const QStringList& dictionary);

} // namespace DictionaryEntries

// Replaces the reverse dictionary by the reversed dictionary of the current language. Nothing
// changes while the language index is outside the language list or its entry is missing.
void BuildReverseDictionary(const TranslationContext& context);

// Program-wide translation for code without a window of its own (the data layer's prompts).
// The translation objects install their lookup at start-up; with none installed, Translate
// returns the text unchanged.
using TranslatorFunction = std::function<QString(const QString&)>;
void InstallTranslator(TranslatorFunction translator);
bool HasTranslator();
QString Translate(const QString& text);
