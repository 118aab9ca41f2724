/*
 * Tests the program's text lookup: how dictionary entries are found, how a reverse dictionary
 * leads back to English, and the six built-in language lists. They also cover how texts with no
 * translation are collected and written to "Dict.txt", and the program-wide translator hook. A
 * TLangConsts collects every unknown text it is asked about and writes them out when it is
 * destroyed. Each fixture therefore declares its TemporaryCurrentDir before the TLangConsts:
 * members are destroyed in reverse order, so the directory is still current while the file is
 * written. Lookups take a TranslationContext made of a language list, a reverse dictionary and a
 * language index.
 */
#include "translationfixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

// Converts from UTF-8, so the Cyrillic literals in this file reach QString intact.
QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file fails a comparison
    // with any non-empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Returns true only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Entries use the "<key>=<value>" form. Each one sets up an edge case the lookup tests rely on:
// two keys differing only in letter case, a key holding "=", empty and blank values, padding
// inside the brackets, extra angle brackets, and two keys sharing one translation.
const QStringList& GermanSample()
{
    // Static, so the list is built once and the returned reference stays valid across tests.
    static const QStringList dictionary = {
        Q("<Connect>=<Verbinden>"),
        Q("<Index>=<Index-de>"),
        Q("<index>=<indexklein>"),
        Q("<documents>=<Dokumente>"),
        Q("< documents >=< dokumentiert >"),
        Q("<File length=0>=<Dateilaenge=0>"),
        Q("<Empty>=<>"),
        Q("<Blank>=<   >"),
        Q("<Padded>=<  Gepolstert  >"),
        Q("<Select>>=<Wahlen Sie>>"),
        Q("<<No encription>>=<<Kein encription>>"),
        Q("<Close>=<Schliessen>"),
        Q("<Close window>=<Schliessen>"),
        Q("<\" consumes>=<\" verbraucht>"),
        Q("<bytes in Database>=<Bytes in der Datenbank>"),
        Q("<Folder >=<Ordner >"),
    };
    return dictionary;
}

class LookupTest : public ::testing::Test
{
protected:
    // The TLangConsts below is destroyed before this member, so its Dict.txt is written while the
    // temporary directory is still current.
    TemporaryCurrentDir cwd; // declared first: Dict.txt of langConsts lands in it
    // Empty English dictionary and the German sample, so language index 1 selects the German
    // sample.
    SmallLanguages languages{{}, GermanSample()};
    TLangConsts langConsts;

    // Builds the context on each call, so a change to languages.LanguageIndex takes effect on the
    // next lookup.
    QString Lookup(const QString& text) { return langConsts.LookupText(languages.Context(), text); }
    bool Collected(const QString& text) const
    {
        // Collected texts are stored as identity entries, for example "<Unknown text>=<Unknown
        // text>", so membership is checked in that form.
        return langConsts.UntranslatedTexts.contains(DictionaryEntries::IdentityEntry(text));
    }
};

// One lookup expectation: the text asked for, the text that should come back, and whether the text
// should end up in UntranslatedTexts.
struct LookupCase
{
    const char* text;
    const char* expected;
    bool collected;
};

TEST_F(LookupTest, GermanLookupFollowsTheEntryRules)
{
    // Traced example: "  Connect " has no entry of its own, so it is matched through "Connect" and
    // returns "Verbinden" wrapped in the same blanks, "  Verbinden ". "File length=0" cannot
    // match, because the stored key ends at its first "=", so it comes back unchanged and is
    // collected.
    const LookupCase cases[] = {
        {"Connect", "Verbinden", false},
        {"connect", "Verbinden", false}, // letter case of the key is ignored...
        {"CONNECT", "Verbinden", false}, // ...and the entry's value is returned as stored
        {"Index", "Index-de", false},
        {"index", "Index-de", false}, // the first of two matching entries answers
        {"documents", "Dokumente", false},
        {"Documents", "Dokumente", false},
        {" documents ", " dokumentiert ", false}, // its own entry, blanks kept around
        {"Padded", "Gepolstert", false},          // blanks inside the brackets are trimmed
        {"Select>", "Wahlen Sie>", false},        // only the outer brackets go
        {"<No encription>", "<Kein encription>", false},
        {"File length=0", "File length=0", true}, // a key ends at its first "="
        {"Empty", "Empty", true},                 // an empty translation counts as none
        {"Blank", "Blank", true},
        // Without an entry of their own, texts with blanks at their ends take the entry of
        // the text without them, and keep their blanks around its translation.
        {"  Connect ", "  Verbinden ", false},
        {"\" consumes ", "\" verbraucht ", false},
        {" bytes in Database", " Bytes in der Datenbank", false},
        {"Folder", "Ordner", false}, // and the other way round
        {" Folder", " Ordner", false},
        {"  Nowhere ", "  Nowhere ", true},
        // Numbers and signs are shown as they stand and never collected.
        {"1", "1", false},
        {" 2024 ", " 2024 ", false},
        {"12.5 %", "12.5 %", false},
        {"DefaltValue", "DefaltValue", true},
        {"English", "English", false}, // never collected
        {"btnConnect", "btnConnect", false},
        {"Log on to start.", "Log on to start.", false},
        {"", "", false},
        {"   ", "   ", false},
        {"\t", "\t", false},
    };
    languages.LanguageIndex = 1;
    for (const LookupCase& c : cases) {
        // Tags any failure with the text being looked up, since all cases share one loop.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Lookup(Q(c.text)), Q(c.expected));
        EXPECT_EQ(Collected(Q(c.text)), c.collected);
    }
}

TEST_F(LookupTest, IndexOutsideTheListLeavesTextsAloneAndCollectsNothing)
{
    // With two languages loaded, each of these indices names no language (-1, 2, 6 and 100).
    for (const qint32 index : {-1, 2, 6, 100}) {
        languages.LanguageIndex = index;
        EXPECT_EQ(Lookup(Q("Connect")), Q("Connect"));
        EXPECT_EQ(Lookup(Q("Nowhere")), Q("Nowhere"));
    }
    // Emptying the language pointer at index 1 makes a valid index with no language behind it,
    // which must also leave texts alone.
    languages.LanguageList.at(1).reset();
    languages.LanguageIndex = 1;
    EXPECT_EQ(Lookup(Q("Connect")), Q("Connect"));
    // None of the lookups above, with a missing index or a missing language, collected anything.
    EXPECT_TRUE(langConsts.UntranslatedTexts.isEmpty());
}

TEST_F(LookupTest, TextsAreCollectedOnceWithoutRegardToLetterCase)
{
    languages.LanguageIndex = 1;
    // Three rounds show that repeated lookups add nothing after the first.
    for (int i = 0; i < 3; ++i) {
        Lookup(Q("Unknown text"));
        Lookup(Q("UNKNOWN text"));
        Lookup(Q("a=b")); // a text with "=" never matches a key, yet is kept once
    }
    // Only the first spelling of "Unknown text" is kept, and entries stay in the order they were
    // first collected.
    EXPECT_EQ(langConsts.UntranslatedTexts,
              QStringList({Q("<Unknown text>=<Unknown text>"), Q("<a=b>=<a=b>")}));
}

TEST_F(LookupTest, EnglishGoesThroughTheReverseDictionaryOfTheLastLanguage)
{
    // Builds the reverse dictionary from German, then switches to English, which looks texts up
    // through it.
    languages.LanguageIndex = 1;
    BuildReverseDictionary(languages.Context());
    languages.LanguageIndex = 0;
    EXPECT_EQ(Lookup(Q("Verbinden")), Q("Connect"));
    EXPECT_EQ(Lookup(Q("verbinden")), Q("Connect"));
    EXPECT_EQ(Lookup(Q(" dokumentiert ")), Q(" documents "));
    // two texts that share one translation: the first entry's text comes back
    EXPECT_EQ(Lookup(Q("Schliessen")), Q("Close"));
    // the English text itself is not in a German reverse dictionary
    EXPECT_EQ(Lookup(Q("Connect")), Q("Connect"));
    // "Connect" finds no entry in the German reverse dictionary, so it is collected.
    EXPECT_TRUE(Collected(Q("Connect")));
}

TEST(ReverseDictionary, TurnsEachEntryRoundWithTheValueOfTheFirstEntryOfItsKey)
{
    const QStringList dictionary = {Q("<Index>=<X>"), Q("<index>=<Y>"), Q("<Folder>=<Ordner>"),
                                    Q("<Folder>=<Ordner>"), Q("no separator")};
    // Each reversed entry takes its new key from the value of the first entry whose key matches
    // without regard to case. That is why "<index>=<Y>" becomes "<X>=<index>". Duplicate entries
    // stay, and an entry without a separator is dropped.
    EXPECT_EQ(DictionaryEntries::Reversed(dictionary),
              QStringList({Q("<X>=<Index>"), Q("<X>=<index>"), Q("<Ordner>=<Folder>"),
                           Q("<Ordner>=<Folder>")}));
}

TEST(ReverseDictionary, StaysWhenTheLanguageIndexHasNoLanguage)
{
    // The reverse dictionary starts as the single entry "<a>=<a>", so any rebuild would show as a
    // change.
    SmallLanguages languages({Q("<a>=<a>")}, GermanSample());
    for (const qint32 index : {-1, 2}) {
        languages.LanguageIndex = index;
        BuildReverseDictionary(languages.Context());
        EXPECT_EQ(languages.ReverseDictionary, QStringList({Q("<a>=<a>")}));
    }
    languages.LanguageList.at(1).reset();
    languages.LanguageIndex = 1;
    BuildReverseDictionary(languages.Context());
    EXPECT_EQ(languages.ReverseDictionary, QStringList({Q("<a>=<a>")}));
}

// KeepOuterBlanks trims the translation and puts the source's leading and trailing whitespace
// around it. For example, "Category:  " with " Art: " gives "Art:  ".
TEST(OuterBlanks, SurroundTheTrimmedTranslation)
{
    EXPECT_EQ(DictionaryEntries::KeepOuterBlanks(Q(" from "), Q("von")), Q(" von "));
    EXPECT_EQ(DictionaryEntries::KeepOuterBlanks(Q("Category:  "), Q(" Art: ")), Q("Art:  "));
    EXPECT_EQ(DictionaryEntries::KeepOuterBlanks(Q("\tx"), Q("y")), Q("\ty"));
    EXPECT_EQ(DictionaryEntries::KeepOuterBlanks(Q("x"), Q("  y  ")), Q("y"));
}

// ---- the language list and the English dictionary ----

class LanguageListTest : public ::testing::Test
{
protected:
    // Builds the six built-in languages and the starting reverse dictionary before each test.
    void SetUp() override { TLangConsts::BuildLanguageList(languageList, reverseDictionary); }

    const QStringList& English() const { return languageList.at(0)->Dictionary; }

    TemporaryCurrentDir cwd;
    TLangList languageList;
    QStringList reverseDictionary;
    // Tests set this after building a context and expect the following lookups and rebuilds to use
    // the new index.
    qint32 languageIndex = 0;
    TLangConsts langConsts;
};

TEST_F(LanguageListTest, HoldsTheSixLanguagesAndStartsWithTheEnglishReverseDictionary)
{
    QStringList names;
    for (const auto& language : languageList)
        names.append(language->Name);
    EXPECT_EQ(names, QStringList({Q("English"), Q("German"), Q("Russian"), Q("French"),
                                  Q("Italian"), Q("Spanish")}));
    EXPECT_EQ(reverseDictionary, English());

    reverseDictionary.clear();
    // After a rebuild the list still holds six languages rather than twelve, and the reverse
    // dictionary is the English one again.
    TLangConsts::BuildLanguageList(languageList, reverseDictionary); // a rebuild starts afresh
    EXPECT_EQ(languageList.size(), 6u);
    EXPECT_EQ(reverseDictionary, English());
}

TEST_F(LanguageListTest, EnglishDictionaryHoldsEveryKeyWithItselfAsTranslation)
{
    // 574 entries but 571 distinct keys, because three keys appear twice.
    ASSERT_EQ(English().size(), 574);
    std::map<QString, int> occurrences;
    for (const QString& entry : English()) {
        ASSERT_TRUE(entry.startsWith(QLatin1Char('<')) && entry.endsWith(QLatin1Char('>')))
            << entry.toStdString();
        // Keeps the text up to and including the ">" that starts ">=<", so a key holding "=" stays
        // whole.
        const QString key = entry.left(entry.indexOf(Q(">=<")) + 1);
        EXPECT_EQ(entry, key + QLatin1Char('=') + key) << entry.toStdString();
        ++occurrences[key];
    }
    EXPECT_EQ(occurrences.size(), 571u);
    QStringList twice;
    for (const auto& [key, count] : occurrences)
        if (count > 1)
            twice.append(key);
    EXPECT_EQ(twice, QStringList({Q("<Client Default>"), Q("<Document>"), Q("<Folder>")}));
    // A trailing blank inside the brackets is part of the stored English text.
    EXPECT_EQ(occurrences.count(Q("<Domain manager log in name>")), 0u);
    EXPECT_EQ(occurrences.count(Q("<Domain manager log in name >")), 1u);
    EXPECT_EQ(occurrences.count(Q("<\" is registered DB user >")), 1u);
    EXPECT_EQ(occurrences.count(Q("<Download document  \">")), 1u);
}

TEST_F(LanguageListTest, EnglishTextsComeBackAsTheirFirstEntryAndMissingOnesAreCollected)
{
    const TranslationContext context{languageList, reverseDictionary, languageIndex};
    // In English the first entry's spelling answers, so "index" returns "Index". "Extention" and
    // "Russian" are never collected, while "DefaltValue" is.
    const LookupCase cases[] = {
        {"Connect", "Connect", false},
        {"Index", "Index", false},
        {"index", "Index", false},
        {" from ", " from ", false},
        {"Select>", "Select>", false},
        {"Domain manager log in name ", "Domain manager log in name ", false},
        // found without the blank its entry has
        {"Domain manager log in name", "Domain manager log in name", false},
        {"File length=0", "File length=0", true},
        {"Extention", "Extention", false},
        {"Russian", "Russian", false},
        {"DefaltValue", "DefaltValue", true},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(langConsts.LookupText(context, Q(c.text)), Q(c.expected));
        EXPECT_EQ(
            langConsts.UntranslatedTexts.contains(DictionaryEntries::IdentityEntry(Q(c.text))),
            c.collected);
    }
}

TEST_F(LanguageListTest, AfterASwitchBackToEnglishEnglishTextsAreFoundAgain)
{
    const TranslationContext context{languageList, reverseDictionary, languageIndex};
    // Switching to German and back rebuilds the reverse dictionary twice. After the second
    // rebuild, every English text must come back unchanged and nothing may be collected.
    languageIndex = 1;
    BuildReverseDictionary(context);
    languageIndex = 0;
    BuildReverseDictionary(context);
    for (const char* text : {"Connect", " from ", "Select>", "<No encription>", "Index"})
        EXPECT_EQ(langConsts.LookupText(context, Q(text)), Q(text));
    EXPECT_TRUE(langConsts.UntranslatedTexts.isEmpty());
}

// ---- the translated dictionaries ----

// The English text of an entry; unlike KeyOfEntry it keeps a text holding "=" whole.
QString EnglishTextOf(const QString& entry)
{
    // For "<File length=0>=<...>", indexOf finds the ">=<" after "0", so the result is "<File
    // length=0>".
    return entry.left(entry.indexOf(Q(">=<")) + 1);
}

struct DictionaryCase
{
    // Position of the language in the built-in list, from 1 to 5.
    int index;
    int entries;
    // Number of distinct English texts in that dictionary.
    int differentTexts;
    std::vector<const char*> missing; // English texts the dictionary lacks
};

TEST_F(LanguageListTest, EveryDictionaryHasTheEnglishTextsSaveItsOwnGapsAndExtras)
{
    // German has one entry more than English: the form without a trailing blank. Russian lacks two
    // texts.
    const DictionaryCase cases[] = {
        {1, 575, 572, {}}, {2, 572, 569, {"<EMail>", "<Folder Category>"}},
        {3, 574, 571, {}}, {4, 574, 571, {}},
        {5, 574, 571, {}},
    };
    QStringList englishTexts;
    for (const QString& entry : English())
        englishTexts.append(EnglishTextOf(entry));

    for (const DictionaryCase& c : cases) {
        const QStringList& dictionary =
            languageList.at(static_cast<std::size_t>(c.index))->Dictionary;
        SCOPED_TRACE(languageList.at(static_cast<std::size_t>(c.index))->Name.toStdString());
        EXPECT_EQ(dictionary.size(), c.entries);
        std::map<QString, int> occurrences;
        for (const QString& entry : dictionary) {
            ASSERT_TRUE(entry.startsWith(QLatin1Char('<')) && entry.endsWith(QLatin1Char('>')) &&
                        entry.contains(Q(">=<")))
                << entry.toStdString();
            ++occurrences[EnglishTextOf(entry)];
        }
        EXPECT_EQ(occurrences.size(), static_cast<std::size_t>(c.differentTexts));
        QStringList missing;
        // Missing texts are gathered in English order, each only once, because the English list
        // repeats three texts.
        for (const QString& text : englishTexts)
            if (occurrences.count(text) == 0 && !missing.contains(text))
                missing.append(text);
        QStringList expectedMissing;
        for (const char* text : c.missing)
            expectedMissing.append(Q(text));
        EXPECT_EQ(missing, expectedMissing);
        // The three texts doubled in English are doubled in every translated dictionary too.
        for (const char* twice : {"<Client Default>", "<Document>", "<Folder>"})
            EXPECT_EQ(occurrences[Q(twice)], 2) << twice;
        // the form without a trailing blank is German only
        EXPECT_EQ(occurrences.count(Q("<Domain manager log in name>")), c.index == 1 ? 1u : 0u);
    }
}

TEST_F(LanguageListTest, EveryEnglishTextHasATranslationOfItsOwnKindInEachLanguage)
{
    for (int index = 1; index < TLangConsts::LanguageCount; ++index) {
        const TNLang& language = *languageList.at(static_cast<std::size_t>(index));
        SCOPED_TRACE(language.Name.toStdString());
        for (const QString& entry : language.Dictionary) {
            // Strips the angle brackets from the English text. For "<Index>=<Indice>", "<Index>"
            // becomes "Index".
            const QString english = EnglishTextOf(entry).mid(1).chopped(1);
            // Skips the bracketed English text plus "=<" and drops the closing ">". In the same
            // example, mid(9) gives "Indice>", which becomes "Indice".
            const QString translation = entry.mid(EnglishTextOf(entry).size() + 2).chopped(1);
            // A blank translation would count as none, so every translation must have visible
            // characters.
            EXPECT_FALSE(translation.trimmed().isEmpty()) << entry.toStdString();
            // blanks at the ends of a text stay, so a switch back to English finds it again
            EXPECT_EQ(DictionaryEntries::KeepOuterBlanks(english, translation), translation)
                << entry.toStdString();
            // Russian text is checked for Cyrillic instead; all other languages must stay within
            // printable ASCII.
            if (language.Name == Q("Russian")) {
                const bool cyrillic =
                    std::any_of(translation.begin(), translation.end(),
                                [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
                EXPECT_TRUE(cyrillic) << entry.toStdString();
                continue;
            }
            for (const QChar c : translation)
                EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7f) << entry.toStdString();
            // a letter lost to "?" inside a word (a German sharp s) would show here
            static const QRegularExpression lostLetter(Q("\\w\\?\\w"));
            EXPECT_FALSE(lostLetter.match(translation).hasMatch()) << entry.toStdString();
        }
    }
}

TEST_F(LanguageListTest, TheTellingRowsReadAsGivenInEachLanguage)
{
    struct Row
    {
        const char* english;
        // Array position 0 holds German, so language index i reads translations.at(i - 1).
        std::array<const char*, 5> translations; // German, Russian, French, Italian, Spanish
    };
    const Row rows[] = {
        {"Action    .", {"Tatigkeit.", "Действие    .", "Action.", "Azione   .", "Accion   ."}},
        {"Type    .", {"Art.", "Тип    .", "Type.", "Tipo .", "Tipo   ."}},
        {"Position    .",
         {"Position.", "Должность    .", "Position    .", "Posizione    .", "Posicion    ."}},
        {"&Close", {".Nah", ".Закрыть", ".Etroit", ".Cierre", ".Cercano"}},
        {" documents ",
         {" dokumentiert ", " документы ", " documente ", " documenta ", " documenta "}},
        {"<No encription>",
         {"<Kein encription>", "<Не защищен>", "<Aucun encription>", "<Nessun encription>",
          "<Ningun encription>"}},
        {"Select>", {"Wahlen Sie>", "Выбрать>", "Choisissez>", "Selezioni>", "Seleccione>"}},
        {"Index", {"Index", "Индекс", "Index", "Indice", "Indice"}},
        {"index", {"Index", "индекс", "Index", "indice", "indice"}},
        {"Vers.#", {"Vers. #", "№ версии.", "Vers. #", "Vers. #", "Vers. #"}},
        {"Continue?", {"Fahren Sie?", "Продолжить?", "Continuez?", "Continui?", "Continue?"}},
    };
    for (const Row& row : rows)
        for (int index = 1; index < TLangConsts::LanguageCount; ++index) {
            const QStringList& dictionary =
                languageList.at(static_cast<std::size_t>(index))->Dictionary;
            // Builds the exact entry expected, bracketed English text "=" bracketed translation,
            // and tests it for membership as a whole line.
            const QString entry = DictionaryEntries::KeyOf(Q(row.english)) + QLatin1Char('=') +
                                  DictionaryEntries::KeyOf(Q(row.translations.at(index - 1)));
            EXPECT_TRUE(dictionary.contains(entry)) << entry.toStdString();
        }
}

TEST_F(LanguageListTest, LookupFollowsTheFirstEntryAndTheKeysEachLanguageLacks)
{
    const TranslationContext context{languageList, reverseDictionary, languageIndex};
    struct Case
    {
        int index;
        const char* text;
        const char* expected;
        bool collected;
    };
    const Case cases[] = {
        // "Index" and "index" are one key to the lookup: the first entry answers both
        {1, "index", "Index", false},
        {4, "index", "Indice", false},
        {2, "Index", "индекс", false}, // the Russian dictionary has "index" first
        {2, "index", "индекс", false},
        {1, "Connect", "Verbinden", false},
        {1, "connect", "Verbinden", false},
        {1, " from ", " von ", false},
        {1, "Domain manager log in name", "Anmeldename des Domanenverwalters", false},
        {3, "Domain manager log in name", "Nom de connexion du gestionnaire", false},
        {3, "Domain manager log in name ", "Nom de connexion du gestionnaire ", false},
        {2, "EMail", "EMail", false}, // no entry, but never collected
        {2, "Folder Category", "Folder Category", true},
        {5, "Folder Category", "Categoria de la carpeta", false},
        {5, "File length=0", "File length=0", true}, // a key ends at its first "="
        {2, "Extention", "Extention", false},
        {3, "Spanish", "Spanish", false},
        {4, "DefaltValue", "DefaltValue", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.text);
        languageIndex = c.index;
        // A case that must not be collected is checked by count, so collecting any spelling at all
        // would fail it.
        const qsizetype collectedBefore = langConsts.UntranslatedTexts.size();
        EXPECT_EQ(langConsts.LookupText(context, Q(c.text)), Q(c.expected));
        if (c.collected)
            EXPECT_TRUE(
                langConsts.UntranslatedTexts.contains(DictionaryEntries::IdentityEntry(Q(c.text))));
        else
            EXPECT_EQ(langConsts.UntranslatedTexts.size(), collectedBefore);
    }
}

// Round trip for each language: translate every English text, rebuild the reverse dictionary from
// that language, switch to English, then look each translation up again.
TEST_F(LanguageListTest, EveryTranslationLeadsBackToItsEnglishText)
{
    const TranslationContext context{languageList, reverseDictionary, languageIndex};
    for (int index = 1; index < TLangConsts::LanguageCount; ++index) {
        SCOPED_TRACE(languageList.at(static_cast<std::size_t>(index))->Name.toStdString());
        QStringList translated;
        languageIndex = index;
        for (const QString& entry : English())
            translated.append(
                langConsts.LookupText(context, EnglishTextOf(entry).mid(1).chopped(1)));
        BuildReverseDictionary(context);
        languageIndex = 0;
        for (qsizetype i = 0; i < English().size(); ++i) {
            const QString english = EnglishTextOf(English().at(i)).mid(1).chopped(1);
            // texts that differ only in letter case share the first one's entry
            EXPECT_EQ(langConsts.LookupText(context, translated.at(i)).toLower(), english.toLower())
                << english.toStdString();
        }
        languageIndex = 0;
        // Rebuilds with index 0, so the next language starts from the state a switch back to
        // English leaves.
        BuildReverseDictionary(context);
    }
}

TEST(NoCollectList, HoldsTheIdentityEntriesOfTheTextsNeverCollected)
{
    const TLangConsts langConsts;
    EXPECT_EQ(langConsts.NoCollectList.size(), 101);
    // The set is as large as the list, so all 101 entries are distinct.
    EXPECT_EQ(
        QSet<QString>(langConsts.NoCollectList.begin(), langConsts.NoCollectList.end()).size(),
        101);
    for (const char* text : {"#", "-", "English", "Spanish", "Extention", "EMail", "v.303/5", "www",
                             "Product \"Vardomel\"", "Vardomel @ Orvelle"})
        EXPECT_TRUE(langConsts.NoCollectList.contains(DictionaryEntries::IdentityEntry(Q(text))))
            << text;
}

// ---- the untranslated texts file ----

class UntranslatedTextsFileTest : public ::testing::Test
{
protected:
    TemporaryCurrentDir cwd;
    // Both dictionaries are empty, so ordinary texts find no entry and are collected.
    SmallLanguages languages{{}, {}};

    // Lookup results are discarded; only the collecting side effect matters here.
    void CollectWith(TLangConsts& langConsts, const QStringList& texts)
    {
        for (const QString& text : texts)
            langConsts.LookupText(languages.Context(), text);
    }
    QString DictFile() const { return cwd.FilePath(Q("Dict.txt")); }
};

TEST_F(UntranslatedTextsFileTest, IsWrittenAtTheEndSortedWithoutRegardToCaseWithCrLf)
{
    // Stale content is written first, to show the save replaces the file rather than appending to
    // it.
    ASSERT_TRUE(WriteAll(DictFile(), "older content\r\n"));
    {
        // The inner block ends this object's life, which writes Dict.txt before the file is read.
        TLangConsts langConsts;
        CollectWith(langConsts, {Q("Beta"), Q("alpha"), Q("Gamma"), Q("delta"), Q("alpha")});
    }
    // Sorted without regard to case (alpha, Beta, delta, Gamma). The repeated "alpha" appears
    // once, and every line, the last included, ends in CRLF.
    EXPECT_EQ(ReadAll(DictFile()),
              QByteArray("<alpha>=<alpha>\r\n<Beta>=<Beta>\r\n<delta>=<delta>\r\n"
                         "<Gamma>=<Gamma>\r\n"));
}

TEST_F(UntranslatedTextsFileTest, IsNotWrittenWhenNothingWasCollected)
{
    {
        TLangConsts langConsts;
        // Empty, blank and never-collected texts add nothing, so no file is created.
        CollectWith(langConsts, {Q(""), Q("  "), Q("English")});
    }
    EXPECT_FALSE(QFile::exists(DictFile()));

    ASSERT_TRUE(WriteAll(DictFile(), "older content\r\n"));
    {
        TLangConsts langConsts;
    }
    // With nothing collected, an existing file is left as it was.
    EXPECT_EQ(ReadAll(DictFile()), QByteArray("older content\r\n"));
}

TEST_F(UntranslatedTextsFileTest, GoesToTheFallbackFolderWhenTheCurrentDirectoryIsGone)
{
    // Both paths lie inside the temporary directory, so they are removed with it.
    const QString gone = cwd.FilePath(Q("gone"));
    const QString admin = cwd.FilePath(Q("home/Admin"));
    ASSERT_TRUE(QDir().mkpath(gone));
    ASSERT_TRUE(QDir::setCurrent(gone));
    // The current directory is removed while still current, so the file cannot be written there.
    ASSERT_TRUE(QDir().rmdir(gone));
    QString written;
    {
        // The fallback folder is not created here; the read below expects the save to create it.
        TLangConsts langConsts(admin);
        CollectWith(langConsts, {Q("Lost text")});
        // The path actually written is returned, so the test can check that the fallback was used.
        written = langConsts.SaveUntranslatedTexts();
    }
    EXPECT_EQ(written, QDir(admin).filePath(Q("Dict.txt")));
    EXPECT_EQ(ReadAll(written), QByteArray("<Lost text>=<Lost text>\r\n"));
}

// ---- the program-wide translation ----

TEST(ProgramWideTranslate, GoesThroughTheInstalledTranslatorOnly)
{
    // Relies on no translator being installed at the start, so any test that installs one must
    // remove it again.
    EXPECT_FALSE(HasTranslator());
    EXPECT_EQ(Translate(Q("Connect")), Q("Connect"));
    InstallTranslator([](const QString& text) { return text.toUpper(); });
    EXPECT_EQ(Translate(Q("Connect")), Q("CONNECT"));
    // An empty function removes the translator, and Translate goes back to returning text
    // unchanged.
    InstallTranslator({});
    EXPECT_EQ(Translate(Q("Connect")), Q("Connect"));
}

} // namespace
