#pragma once

#include "admin/ufrmARCHIVE.h"
#include "client/common/startup.h"
#include "client/shell/clientstart.h"

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TLangConsts;
namespace vardomel {
class TwoPictureTree;
}

enum class ProgramKind
{
    Client,
    Admin,
};

// One program in one interface language: a run of the tests that go through the languages.
struct ProgramRun
{
    ProgramKind Program;
    int Language;
};

// Both programs, each in every interface language.
std::vector<ProgramRun> EveryProgramAndLanguage();
// The run's name in the test list: "ClientEnglish", "AdminRussian"...
std::string NameOfRun(const ProgramRun& run);

// Whether Qt's own catalogue of the language is installed; the message says which package
// brings it.
::testing::AssertionResult QtCatalogueInstalled(int language);

// The captions of the buttons of the box the program shows for a message, as the user reads
// them (without the underlined letter's mark), in the order the box shows them.
QStringList ButtonCaptions(const QString& text, int type, int buttons);

// One of the two programs started as its main() starts it, on a fresh demo archive, with its
// main window shown; the screen is 1024 x 768 and the computer "WS-042". Boxes are answered
// Abort; every window run modally is recorded by name and closed again, after the step given
// for it (if any) has run inside it. The boxes are built as the program shows them, so that
// their buttons can be read.
class ProgramInLanguage
{
public:
    explicit ProgramInLanguage(ProgramKind kind);
    ~ProgramInLanguage();
    ProgramInLanguage(const ProgramInLanguage&) = delete;
    ProgramInLanguage& operator=(const ProgramInLanguage&) = delete;

    bool Started() const { return mainWindow_ != nullptr; }
    QString Error() const { return error_; }
    ProgramKind Kind() const { return kind_; }
    QMainWindow& MainWindow() const { return *mainWindow_; }
    TLangConsts& LangConsts() const;
    int LanguageIndex() const;
    // The dictionary of the current language.
    const QStringList& Dictionary() const;

    // Chooses the language from the main window's language menu, as a user does.
    void SwitchLanguage(int index);
    // Ends the program and starts it again on the same archive and settings, as a user does.
    void Restart();
    // Log on from the main window, answering the logon dialog with login and password.
    void LogOn(const char* login, const char* password);
    // Log off from the main window.
    void LogOff();
    // Presses the main window's tool button or chooses its menu item of that name; false when
    // there is none.
    bool Trigger(const char* name);
    // Client: opens the demo contracts of 2024 in the folder tree and selects the folder, or
    // its first document, as a user's clicks do; false when it cannot be reached.
    bool SelectDemoFolder();
    bool SelectDemoDocument();
    // Runs step inside the next window of that name that is run modally.
    void WhenShown(const QString& windowName, std::function<void(QDialog&)> step);
    // True when a window of that name was run modally, or is shown now.
    bool WasShown(const QString& windowName) const;

    // The modal windows run so far, by name, in order.
    QStringList ShownWindows;
    // The caption each of them showed, by name (the last one shown of a name).
    std::map<QString, QString> ShownCaptions;
    int BoxesShown = 0;
    // The captions of the buttons of every box shown, without their underlined letters.
    QStringList BoxButtons;

private:
    void Start();
    void Stop();
    void StartTheClient();
    void StartTheAdministration();
    vardomel::TwoPictureTree* View(const char* name) const;
    int RunModal(QDialog& dialog);

    ProgramKind kind_;
    QString error_;
    QTemporaryDir dir_;
    std::unique_ptr<vardomel::ProgramStartup> startup_;
    vardomel::ClientWindows clientWindows_;
    std::unique_ptr<vardomel::admin::TfrmARCHIVE> adminWindow_;
    QMainWindow* mainWindow_ = nullptr;
    std::map<QString, std::function<void(QDialog&)>> steps_;
};
