#include "data/uLangConsts.h"

#include "platform/core/ownfolders.h"

#include <QDir>
#include <QFile>
#include <QStringTokenizer>
#include <QtDebug>

#include <algorithm>
#include <array>

namespace {

// Design-time names that forms carry as captions, grid field names of the payment and search
// grids, the language names of the language menu and texts shown as stored.
constexpr std::array<const char*, 94> NoCollectNames = {
    "#",
    "-",
    "AmountPaid",
    "Book1",
    "btnAddFld",
    "btnAssingments",
    "btnAutosize",
    "btnConnect",
    "btnCopyToclplist",
    "btnCutToclplist",
    "btnDeleteFLD",
    "btnDisconnect",
    "btnEditBody",
    "btnEmpAdmin",
    "btnExit",
    "btnFilter",
    "btnFind",
    "btnHelp",
    "btnInfo",
    "btnMoveDown",
    "btnMoveUp",
    "btnNewFolder",
    "btnPasteFrmClplist",
    "btnQwickView",
    "btnReports",
    "btnSaveBody",
    "btnSaveasHTM",
    "btnSaveLAyas",
    "btnSaveXml",
    "btnSetViewer",
    "btnShowClplist",
    "btnSignFldAttrs",
    "btnTemplates",
    "btnUpdElem",
    "btnUpdFldAttrs",
    "BalanceCurrent",
    "BalanceYTD",
    "CustNo",
    "CustomItem1",
    "CustomItem2",
    "CustomItem3",
    "Dataset",
    "DomainID",
    "DomainName",
    "Editor2",
    "EMail",
    "EndDate",
    "English",
    "Extention",
    "French",
    "German",
    "InvoiceDate",
    "Italian",
    "Label16",
    "Language",
    "lbElename",
    "lbInfo",
    "lbMasterDoc",
    "lbResult",
    "lbTopDir",
    "Log on to start.",
    "MonthRate",
    "mniUpdFldAttrs",
    "PanelTopL",
    "PayDate",
    "PaymentDue",
    "PaymentMethod",
    "pnlAll",
    "pnlEmplList",
    "pnlInfo",
    "RecordDate",
    "RecordNo",
    "Russian",
    "RegularTotal",
    "SeSkinButton1",
    "SeSkinPanel1",
    "SeSkinPanel2",
    "SeSkinPanel3",
    "SeSkinPanel4",
    "SeSkinSpeedButton1",
    "SeSkinSpeedButton4",
    "SeSkinSpeedButton5",
    "SeSkinSpeedButton7",
    "SeSkinSpeedButton6",
    "Spanish",
    "StartDate",
    "TotalInvoice",
    "TransactionID",
    "UserID",
    "UserName",
    "UsersCnt",
    "v.303/5",
    "Viewer2",
    "www",
};

// The About window's texts that name the product, its program, version and maker; they must
// match what the About window shows.
constexpr std::array<const char*, 7> NoCollectAboutTexts = {
    "Vardomel",
    "Orvelle",
    "Vardomel @ Orvelle",
    "Product \"Vardomel\"",
    "Version \"Vardomel @ Orvelle\"",
    "Version \"Vardomel Administration @ Orvelle\"",
    "Copyright (c) Orvelle. All rights reserved.",
};

using FillRoutine = void (*)(QStringList&);

bool CaseInsensitiveLess(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) < 0;
}

QByteArray WithCrLfLineEnds(const QStringList& lines)
{
    QByteArray content;
    for (const QString& line : lines) {
        content += line.toUtf8();
        content += "\r\n";
    }
    return content;
}

bool WriteInto(const vardomel::FolderHandle& folder, const QByteArray& content, QString& written)
{
    if (!folder.IsOpen())
        return false;
    QString error;
    if (!vardomel::WriteFileIn(folder, TLangConsts::UntranslatedTextsFile, content, &error)) {
        qWarning().noquote() << error;
        return false;
    }
    written = folder.FilePath(TLangConsts::UntranslatedTextsFile);
    return true;
}

// The dictionaries are built in as text files (data/dictionaries), one entry a line in UTF-8;
// blank lines are skipped.
void AppendDictionary(const QString& language, QStringList& dictionary)
{
    QFile file(QStringLiteral(":/dictionaries/%1.txt").arg(language));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "The built-in dictionary" << language << "is missing";
        return;
    }
    const QString content = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringTokenizer(content, QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            dictionary.append(line.toString());
    }
}

} // namespace

TLangConsts::TLangConsts(QString fallbackFolder) : FallbackFolder(std::move(fallbackFolder))
{
    FillNoCollectList();
}

TLangConsts::~TLangConsts()
{
    SaveUntranslatedTexts();
}

void TLangConsts::FillNoCollectList()
{
    NoCollectList.clear();
    for (const char* text : NoCollectNames)
        NoCollectList.append(DictionaryEntries::IdentityEntry(QString::fromLatin1(text)));
    for (const char* text : NoCollectAboutTexts)
        NoCollectList.append(DictionaryEntries::IdentityEntry(QString::fromLatin1(text)));
}

const QStringList& TLangConsts::LanguageNames()
{
    static const QStringList names = {
        QStringLiteral("English"), QStringLiteral("German"),  QStringLiteral("Russian"),
        QStringLiteral("French"),  QStringLiteral("Italian"), QStringLiteral("Spanish"),
    };
    return names;
}

const QStringList& TLangConsts::LanguageCodes()
{
    static const QStringList codes = {
        QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ru"),
        QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("es"),
    };
    return codes;
}

void TLangConsts::BuildLanguageList(TLangList& languageList, QStringList& reverseDictionary)
{
    static constexpr std::array<FillRoutine, LanguageCount> fillRoutines = {
        &FillEnglishDictionary, &FillGermanDictionary,  &FillRussianDictionary,
        &FillFrenchDictionary,  &FillItalianDictionary, &FillSpanishDictionary,
    };
    languageList.clear();
    for (int index = 0; index < LanguageCount; ++index) {
        auto language = std::make_unique<TNLang>(LanguageNames().at(index));
        fillRoutines[static_cast<std::size_t>(index)](language->Dictionary);
        if (index == 0)
            reverseDictionary = language->Dictionary;
        languageList.push_back(std::move(language));
    }
}

void TLangConsts::FillEnglishDictionary(QStringList& dictionary)
{
    AppendDictionary(QStringLiteral("English"), dictionary);
}

void TLangConsts::FillGermanDictionary(QStringList& dictionary)
{
    AppendDictionary(QStringLiteral("German"), dictionary);
}

void TLangConsts::FillRussianDictionary(QStringList& dictionary)
{
    AppendDictionary(QStringLiteral("Russian"), dictionary);
}

void TLangConsts::FillFrenchDictionary(QStringList& dictionary)
{
    AppendDictionary(QStringLiteral("French"), dictionary);
}

void TLangConsts::FillItalianDictionary(QStringList& dictionary)
{
    AppendDictionary(QStringLiteral("Italian"), dictionary);
}

void TLangConsts::FillSpanishDictionary(QStringList& dictionary)
{
    AppendDictionary(QStringLiteral("Spanish"), dictionary);
}

QString TLangConsts::LookupText(const TLangList& languageList, int languageIndex,
                                const QString& text, const QStringList& reverseDictionary)
{
    if (text.trimmed().isEmpty())
        return text;
    if (languageIndex < 0 || static_cast<std::size_t>(languageIndex) >= languageList.size())
        return text;
    const TNLang* language = languageList.at(static_cast<std::size_t>(languageIndex)).get();
    if (!language)
        return text;
    const QStringList& dictionary = languageIndex == 0 ? reverseDictionary : language->Dictionary;

    QString value = DictionaryEntries::ValueOf(dictionary, DictionaryEntries::KeyOf(text));
    // Pieces of composed messages carry blanks at their ends that their entries may not
    // have, or the other way round: the entry of the text without them answers, and the
    // text's own blanks are put back around the translation.
    if (value.trimmed().isEmpty())
        value = DictionaryEntries::ValueOfTrimmed(dictionary, text);
    if (!value.trimmed().isEmpty())
        value = value.mid(1, value.size() - 2); // the angle brackets
    if (!value.trimmed().isEmpty())
        return DictionaryEntries::KeepOuterBlanks(text, value);
    Collect(text);
    return text;
}

QString TLangConsts::LookupText(const TranslationContext& context, const QString& text)
{
    return LookupText(context.LanguageList, context.LanguageIndex, text, context.ReverseDictionary);
}

void TLangConsts::Collect(const QString& text)
{
    // Numbers, dates and signs have nothing to translate.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        return;
    const QString key = DictionaryEntries::KeyOf(text);
    if (DictionaryEntries::IndexOfKey(NoCollectList, key) >= 0)
        return;
    const QString line = DictionaryEntries::IdentityEntry(text);
    if (!IsCollected(key, line))
        UntranslatedTexts.append(line);
}

// A text holding "=" never matches a key, so it is also compared as a whole line; otherwise it
// would be appended again at every lookup.
bool TLangConsts::IsCollected(const QString& key, const QString& line) const
{
    return DictionaryEntries::IndexOfKey(UntranslatedTexts, key) >= 0 ||
           UntranslatedTexts.contains(line, Qt::CaseInsensitive);
}

QString TLangConsts::SaveUntranslatedTexts()
{
    std::stable_sort(UntranslatedTexts.begin(), UntranslatedTexts.end(), CaseInsensitiveLess);
    if (UntranslatedTexts.isEmpty())
        return {};
    const QByteArray content = WithCrLfLineEnds(UntranslatedTexts);
    QString written;
    if (WriteInto(vardomel::FolderHandle::Following(QDir::currentPath()), content, written))
        return written;
    if (!FallbackFolder.isEmpty() &&
        WriteInto(vardomel::OpenOwnFolder(FallbackFolder), content, written))
        return written;
    return {};
}
