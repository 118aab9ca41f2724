/*
 * Holds the helpers both main windows share: the caption, making and withdrawing the program-wide
 * translation objects, reading a language menu click and switching to that language, and opening
 * the web user guide. CreateProgramTranslation publishes raw pointers in vardomel::Program(), and
 * DestroyProgramTranslation must run before the unique_ptrs are let go so those pointers are
 * withdrawn first. OpenWebHelp chains the association lookup, WebHelpCommand and
 * ProgramStartFailure, so a missing association and a failed start end in the same error box.
 */
#include "client/common/uMainWindows.h"

#include "client/common/ShellExt.h"
#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uLangConsts.h"
#include "data/uTranslate.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"

#include <QAction>

namespace {

const char* const kUserGuideAddress = "https://vardomel.orvelle.com/help/userguide.htm";

} // namespace

QString MainWindowCaption(const QString& productCaption, const QString& hostName)
{
    return productCaption + QStringLiteral(" / PC: ") + hostName;
}

void CreateProgramTranslation(std::unique_ptr<TLangConsts>& langConsts,
                              std::unique_ptr<TLvwSubs>& lvwSubs,
                              const TranslationContext& standIns)
{
    vardomel::ProgramObjects& program = vardomel::Program();
    TfrmArchParameters* cache = program.frmArchParameters;
    TAboutBox* aboutBox = program.AboutBox;
    langConsts = std::make_unique<TLangConsts>(aboutBox ? aboutBox->AdminFolder : QString());
    TranslationContext context{cache ? cache->LanguageList : standIns.LanguageList,
                               cache ? cache->ReverseDictionary : standIns.ReverseDictionary,
                               aboutBox ? aboutBox->LanguageIndex : standIns.LanguageIndex};
    // TLangConsts is built first because TLvwSubs is made over it.
    lvwSubs = std::make_unique<TLvwSubs>(*langConsts, context);
    program.LangConsts = langConsts.get();
    program.LvwSubs = lvwSubs.get();
}

void DestroyProgramTranslation(std::unique_ptr<TLangConsts>& langConsts,
                               std::unique_ptr<TLvwSubs>& lvwSubs)
{
    vardomel::ProgramObjects& program = vardomel::Program();
    // Withdrawn only while Program() still points at these objects, so a window never clears
    // another window's entries.
    if (program.LvwSubs == lvwSubs.get())
        program.LvwSubs = nullptr;
    if (program.LangConsts == langConsts.get())
        program.LangConsts = nullptr;
    // TLvwSubs goes first, as it was made over the TLangConsts.
    lvwSubs.reset();
    langConsts.reset();
}

QString LanguageItemName(int index)
{
    return QStringLiteral("mniNLS") + QString::number(index);
}

bool LanguageItemSwitches(const QString& itemName, int itemTag, int languageIndex)
{
    // A click on the language already in use switches nothing, even on a language item.
    return itemName.startsWith(QLatin1String("mniNLS")) && itemTag != languageIndex;
}

int ChosenLanguage(const QObject* sender, int languageIndex)
{
    const auto* item = qobject_cast<const QAction*>(sender);
    if (!item)
        return -1;
    bool numeric = false;
    // A missing or non-numeric "tag" sets numeric to false; an action named "mniNLS2" with tag 2
    // while languageIndex is 0 yields 2.
    const int language = item->property("tag").toInt(&numeric);
    if (!numeric || !LanguageItemSwitches(item->objectName(), language, languageIndex))
        return -1;
    return language;
}

void SwitchLanguage(TAboutBox& holder, TLvwSubs& lvwSubs, int language,
                    const std::function<void()>& translateWindows)
{
    // Index 0 must be in force for the first pass, so that the texts now shown are mapped back to
    // English before they are translated again.
    holder.LanguageIndex = 0;
    translateWindows(); // back to English through the reverse dictionary
    holder.LanguageIndex = language;
    lvwSubs.FollowLanguage();
    translateWindows();
    holder.SaveLanguage();
}

QString UserGuideAddress()
{
    return QLatin1String(kUserGuideAddress);
}

QStringList WebHelpCommand(const TShellExt& association, const QString& address)
{
    if (!association.HasAssociation())
        return {};
    QStringList arguments = association.Arguments(address);
    // Without arguments from the association, the address alone is passed.
    if (arguments.isEmpty())
        arguments << address;
    return QStringList{association.OpenWith()} + arguments;
}

void OpenWebHelp()
{
    TShellExt association;
    association.SetExtension(QStringLiteral(".htm"));
    association.LookupAssociation();
    const QStringList command = WebHelpCommand(association, UserGuideAddress());
    // An empty command skips the start with result 0, which ProgramStartFailure still reports as
    // no registered program because it tests the command first.
    const int result = command.isEmpty() ? 0 : TlpkgArch::RunCommand(command, 1, false);
    const QString failure = ProgramStartFailure(Translate(QStringLiteral("Help on the WEB")),
                                                QStringLiteral(".htm"), command, result);
    if (!failure.isEmpty())
        vardomel::MessageBoxSeam::Show(failure, vardomel::MessageBoxSeam::Error,
                                       vardomel::MessageBoxSeam::Ok);
}

QString ProgramStartFailure(const QString& purpose, const QString& fileType,
                            const QStringList& command, int resultCode)
{
    if (command.isEmpty())
        return QStringLiteral("%1: no program is registered to open \"%2\" files.")
            .arg(purpose, fileType);
    if (resultCode == 0)
        return {};
    QString reason = TlpkgArch::ShellErrorText(resultCode, 1);
    // Falls back to the raw code when the shell gives no text, e.g. "error 5".
    if (reason.isEmpty())
        reason = QStringLiteral("error %1").arg(resultCode);
    return QStringLiteral("%1: the program \"%2\" could not be started (%3).")
        .arg(purpose, command.front(), reason);
}
