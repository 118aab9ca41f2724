/*
 * Looks up and reshapes dictionary entries kept as QStringList lines, scanning them in order and
 * splitting each at its first '='. Reversed builds the map from translation back to English, and
 * BuildReverseDictionary stores it through the references in TranslationContext. The translator
 * functions pass straight through to the platform's text-translation hooks.
 */
#include "data/uTranslate.h"

#include "platform/core/texttranslation.h"

namespace {

bool IsBlankCharacter(QChar c)
{
    // Control characters below 0x20 also count as blank, beyond what isSpace covers.
    return c.isSpace() || c.unicode() < 0x20;
}

} // namespace

namespace DictionaryEntries {

QString KeyOf(const QString& text)
{
    return QLatin1Char('<') + text + QLatin1Char('>');
}

QString IdentityEntry(const QString& text)
{
    return KeyOf(text) + QLatin1Char('=') + KeyOf(text);
}

qsizetype IndexOfKey(const QStringList& dictionary, const QString& key)
{
    for (qsizetype i = 0; i < dictionary.size(); ++i) {
        const QString& entry = dictionary.at(i);
        const qsizetype separator = entry.indexOf(QLatin1Char('='));
        if (separator < 0)
            continue;
        if (QStringView(entry).left(separator).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ValueOf(const QStringList& dictionary, const QString& key)
{
    const qsizetype index = IndexOfKey(dictionary, key);
    if (index < 0)
        return {};
    const QString& entry = dictionary.at(index);
    const QString value = entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
    // Turns a null mid() result into an empty string, so a found key always gives a non-null value
    // and only a missing key gives a null one.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

QString ValueOfTrimmed(const QStringList& dictionary, const QString& text)
{
    const QString wanted = text.trimmed();
    for (const QString& entry : dictionary) {
        const qsizetype separator = entry.indexOf(QLatin1Char('='));
        // A separator below 2 leaves no room for both angle brackets, so such an entry is skipped.
        if (separator < 2)
            continue;
        // For "<Save >=<Sichern>" the separator is at 7 and the view is "Save ", which trims to
        // "Save".
        const QStringView english = QStringView(entry).mid(1, separator - 2); // inside <>
        if (english.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            const QString value = entry.mid(separator + 1);
            return value.isNull() ? QString(QLatin1String("")) : value;
        }
    }
    return {};
}

QString KeepOuterBlanks(const QString& source, const QString& translation)
{
    qsizetype lead = 0;
    while (lead < source.size() && IsBlankCharacter(source.at(lead)))
        ++lead;
    // An all-blank source keeps none of its blanks; otherwise lead and trail would each count the
    // whole string and double it.
    if (lead == source.size())
        return translation.trimmed();
    qsizetype trail = 0;
    while (trail < source.size() && IsBlankCharacter(source.at(source.size() - 1 - trail)))
        ++trail;
    // For the source "  Open " and the translation "Ouvrir", lead is 2 and trail is 1, giving "
    // Ouvrir ".
    return source.left(lead) + translation.trimmed() + source.right(trail);
}

QStringList Reversed(const QStringList& dictionary)
{
    QStringList reversed;
    reversed.reserve(dictionary.size());
    for (const QString& entry : dictionary) {
        const qsizetype separator = entry.indexOf(QLatin1Char('='));
        if (separator < 0)
            continue;
        const QString key = entry.left(separator);
        // The value is looked up again by key instead of taken from this entry, so with duplicate
        // keys every reversed line carries the first entry's value.
        reversed.append(ValueOf(dictionary, key) + QLatin1Char('=') + key);
    }
    return reversed;
}

} // namespace DictionaryEntries

void BuildReverseDictionary(const TranslationContext& context)
{
    const qint32 index = context.LanguageIndex;
    // The index is checked before at(), because an index outside the list would be out of range.
    if (index < 0 || static_cast<std::size_t>(index) >= context.LanguageList.size())
        return;
    const TNLang* language = context.LanguageList.at(static_cast<std::size_t>(index)).get();
    if (!language)
        return;
    context.ReverseDictionary = DictionaryEntries::Reversed(language->Dictionary);
}

void InstallTranslator(TranslatorFunction translator)
{
    vardomel::InstallTextTranslator(std::move(translator));
}

bool HasTranslator()
{
    return vardomel::HasTextTranslator();
}

QString Translate(const QString& text)
{
    return vardomel::TranslatedText(text);
}
