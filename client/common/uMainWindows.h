#pragma once

// What the client's and the administration program's main windows share: their caption,
// their translation objects, the language menu and the web help command.

#include "data/uTranslate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class TAboutBox;
class TLangConsts;
class TLvwSubs;
class TShellExt;

// The caption of a main window: the product caption, " / PC: " and the host name.
QString MainWindowCaption(const QString& productCaption, const QString& hostName);

// ---- translation objects ----

// Makes the program-wide translation objects a main window owns, TLangConsts and then
// TLvwSubs over the session cache's language list and the session holder's language index
// (the stand-ins while those do not exist yet), and publishes them in vardomel::Program().
void CreateProgramTranslation(std::unique_ptr<TLangConsts>& langConsts,
                              std::unique_ptr<TLvwSubs>& lvwSubs,
                              const TranslationContext& standIns);
// Withdraws them from vardomel::Program() and destroys TLvwSubs, then TLangConsts (which
// writes the texts that found no translation).
void DestroyProgramTranslation(std::unique_ptr<TLangConsts>& langConsts,
                               std::unique_ptr<TLvwSubs>& lvwSubs);

// ---- language menu ----

// The language menu item's name and whether a click on it switches the language.
QString LanguageItemName(int index);
bool LanguageItemSwitches(const QString& itemName, int itemTag, int languageIndex);
// The language a click on this language menu item switches to; -1 when it switches nothing
// (not a language item, or the language already in use).
int ChosenLanguage(const QObject* sender, int languageIndex);
// Translates the windows back to English, then into the language (Qt's own texts with them),
// and stores it in the settings file.
void SwitchLanguage(TAboutBox& holder, TLvwSubs& lvwSubs, int language,
                    const std::function<void()>& translateWindows);

// ---- web help ----

// The address of the user guide the help command opens.
QString UserGuideAddress();
// The argument vector that opens the address with the program registered for the looked-up
// extension; empty without an association.
QStringList WebHelpCommand(const TShellExt& association, const QString& address);
// Why a program the user asked for did not start: the command (program first; empty when no
// program is registered for the file type) and the start's result code (0: started).
// Empty when it started.
QString ProgramStartFailure(const QString& purpose, const QString& fileType,
                            const QStringList& command, int resultCode);
// Opens the user guide with the program registered for ".htm", without waiting for it; says
// in the shared message box which program failed, or that none is registered.
void OpenWebHelp();
