#pragma once

#include "admin/ufrmARCHIVE.h"
#include "client/common/startup.h"

#include <QAction>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

class TfrmArchParameters;
class TDbpack;
namespace vardomel {
class ValueListEditor;
}

// Types into a cell of the editor and leaves it, as a user does: F2, the text, Return.
void TypeIntoCell(vardomel::ValueListEditor& editor, int row, int column, const QString& text);

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// One box shown through the shared message box.
struct ShownBox
{
    QString Text;
    int Type = 0;
    int Buttons = 0;
};

// A demo archive in a temporary folder, the administration program's objects over it made
// by the program's own start-up, and its main window. The screen is 1024 x 768 and the
// computer "WS-042". Boxes are recorded and answered Abort; the logon dialog is answered
// with Login and Password. Nobody is logged on at first.
class AdminWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Before SetUp: changes an attribute of the demo user's row in the table file.
    void EditEmployee(const char* login, const char* attribute, const QString& value);
    // Starts the program objects and makes the window (SetUp does it unless told not to).
    void StartProgram();

    // Logs on through Log on and the logon dialog.
    void LogOn(const char* login, const char* password);
    void Trigger(const char* name);
    bool Enabled(const char* name) const;
    QStringList Panels() const;
    QString SettingsText() const;

    template <typename T> T* Child(const char* name) const
    {
        return Window->findChild<T*>(QLatin1String(name));
    }

    bool StartInSetUp = true;
    int LogonDialogsShown = 0;
    std::vector<ShownBox> Boxes;

    QTemporaryDir Dir;
    std::unique_ptr<vardomel::ProgramStartup> Startup;
    TfrmArchParameters* Cache = nullptr; // owned by Startup
    TDbpack* Dbpack = nullptr;
    std::unique_ptr<vardomel::admin::TfrmARCHIVE> Window;

private:
    QString login_;
    QString password_;
};
