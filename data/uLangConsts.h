#pragma once

#include "data/uClasses.h"
#include "data/uTranslate.h"

#include <QString>
#include <QStringList>

// The interface languages: builds the language list from the built-in dictionaries, looks
// texts up and collects the texts that had no translation. One program-wide instance lives
// from the main window's creation to its destruction; when it is destroyed the collected
// texts are written to "Dict.txt" so that the dictionaries can be completed.
class TLangConsts
{
public:
    static constexpr int LanguageCount = 6;
    static inline const QString UntranslatedTextsFile = QStringLiteral("Dict.txt");

    // fallbackFolder receives "Dict.txt" when the current directory cannot be written (the
    // "Admin" folder of the archive home); empty for none.
    explicit TLangConsts(QString fallbackFolder = {});
    ~TLangConsts();
    TLangConsts(const TLangConsts&) = delete;
    TLangConsts& operator=(const TLangConsts&) = delete;

    // Lines "<" + text + ">=<" + text + ">": the texts collected during the run.
    QStringList UntranslatedTexts;
    // Identity entries of the texts that are never collected.
    QStringList NoCollectList;

    void FillNoCollectList();

    // The language names in index order: English, German, Russian, French, Italian, Spanish.
    static const QStringList& LanguageNames();
    // Their language codes in the same order: "en", "de", "ru", "fr", "it", "es".
    static const QStringList& LanguageCodes();

    // Refills the language list with one language per name, each with its dictionary, and
    // makes the reverse dictionary a copy of the English dictionary.
    static void BuildLanguageList(TLangList& languageList, QStringList& reverseDictionary);

    // Append the built-in entries of one language, "<" + English text + ">=<" + translation +
    // ">", in their fixed order. English holds every text with itself as its translation.
    static void FillEnglishDictionary(QStringList& dictionary);
    static void FillGermanDictionary(QStringList& dictionary);
    static void FillRussianDictionary(QStringList& dictionary);
    static void FillFrenchDictionary(QStringList& dictionary);
    static void FillItalianDictionary(QStringList& dictionary);
    static void FillSpanishDictionary(QStringList& dictionary);

    // The text in language index: through the reverse dictionary for index 0, through the
    // language's own dictionary otherwise. A text without an entry of its own takes the entry
    // of the text without the blanks at its ends, and keeps its blanks around the translation.
    // A blank text, an index outside the list or a text without translation comes back
    // unchanged; a text without translation is collected unless it holds no letter.
    QString LookupText(const TLangList& languageList, int languageIndex, const QString& text,
                       const QStringList& reverseDictionary);
    QString LookupText(const TranslationContext& context, const QString& text);

    // Sorts the collected texts without regard to letter case and, when there is at least
    // one, writes them with CR LF line ends to "Dict.txt" in the current directory, or in the
    // fallback folder when the current directory cannot be written. Returns the path written,
    // empty when nothing was written.
    QString SaveUntranslatedTexts();

private:
    void Collect(const QString& text);
    bool IsCollected(const QString& key, const QString& line) const;

    QString FallbackFolder;
};
