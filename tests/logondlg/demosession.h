#pragma once

#include "client/common/uListViews.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uLangConsts.h"
#include "data/uLocData.h"
#include "data/ulpkgArch.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// One box shown through the shared message box.
struct ShownBox
{
    QString Text;
    int Type;
    int Buttons;
};

// A demo archive in a temporary folder with the program's objects over it in start-up
// order (tables, archive operations, the program's session holder, session cache, package
// facade, list fillers). Nobody is logged on at first. Boxes and plain notices are recorded;
// the modal-run seam is restored after each test.
class DemoSessionTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TAboutBox& About() const { return AboutBox(); }
    QString SettingsFile() const { return About().SettingsFile; }
    // Replaces the settings file by these lines of the last-connection section.
    void WriteLastConnection(const QStringList& lines) const;
    QString SavedValue(const char* key) const;
    bool SavedValueExists(const char* key) const;
    QByteArray EmployeesFile() const;

    // Logs on through the archive like a successful logon dialog; true when it worked.
    bool LogOnDirectly(const QString& login, const QString& password);

    // Shows the dialog and waits until it is the active window, as a user would meet it.
    static void OpenLikeUser(QDialog& dialog);
    static void Type(QWidget& dialog, const char* editName, const QString& text);
    static void PressEnter(QWidget& dialog, const char* editName);
    static void Click(QWidget& dialog, const char* buttonName);
    template <typename Widget> static Widget* Child(QWidget& parent, const char* name)
    {
        return parent.findChild<Widget*>(QLatin1String(name));
    }

    std::vector<ShownBox> Boxes;
    QStringList Notices;

    QTemporaryDir Dir;
    std::unique_ptr<TdmFiles> Files;
    std::unique_ptr<TfrmLocData> LocData;
    std::unique_ptr<TDbpack> Dbpack;
    std::unique_ptr<TfrmArchParameters> Cache;
    std::unique_ptr<TlpkgArch> Package;

    TLangList LanguageList;
    QStringList ReverseDictionary;
    qint32 LanguageIndex = 0;
    TLangConsts LangConsts;
    std::unique_ptr<TLvwSubs> LvwSubs;
};
