#include "demosession.h"

#include "platform/core/messageseam.h"
#include "platform/ini/inifile.h"
#include "platform/ui/modalseam.h"
#include "tests/cache/cachefixture.h"
#include "tools/mkarchive/mkarchive.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace Box = vardomel::MessageBoxSeam;

void DemoSessionTest::SetUp()
{
    ASSERT_TRUE(Dir.isValid());
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    ASSERT_TRUE(vardomel::mkarchive::WriteArchive(Dir.path(), options, &error))
        << error.toStdString();
    Files = std::make_unique<TdmFiles>(Dir.path());
    ASSERT_TRUE(Files->DataModuleCreate(&error)) << error.toStdString();
    LocData = std::make_unique<TfrmLocData>(Dir.path());
    LocData->FormCreate();
    About() = TAboutBox();
    About().FormCreate(Dir.path(), ProductIdentity::Client());
    Dbpack = std::make_unique<TDbpack>(*Files, *LocData, About());
    Cache = std::make_unique<TfrmArchParameters>(*Dbpack);
    Package = std::make_unique<TlpkgArch>(*Cache, *Dbpack, About());
    LvwSubs = std::make_unique<TLvwSubs>(
        LangConsts, TranslationContext{LanguageList, ReverseDictionary, LanguageIndex});
    Box::Install([this](const QString& text, int type, int buttons) {
        Boxes.push_back({text, type, buttons});
        return int(Box::AnswerAbort);
    });
    Box::InstallNotice([this](const QString& text) { Notices.append(text); });
}

void DemoSessionTest::TearDown()
{
    Box::Install({});
    Box::InstallNotice({});
    vardomel::ModalSeam::Install({});
}

void DemoSessionTest::WriteLastConnection(const QStringList& lines) const
{
    ASSERT_TRUE(QDir().mkpath(About().AdminFolder));
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = QLatin1Char('[') + About().LastConnectionSection + QStringLiteral("]\r\n");
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    file.write(text.toUtf8());
}

QString DemoSessionTest::SavedValue(const char* key) const
{
    return vardomel::IniFile(SettingsFile())
        .ReadString(About().LastConnectionSection, QLatin1String(key), QString());
}

bool DemoSessionTest::SavedValueExists(const char* key) const
{
    return vardomel::IniFile(SettingsFile())
        .ValueExists(About().LastConnectionSection, QLatin1String(key));
}

QByteArray DemoSessionTest::EmployeesFile() const
{
    QFile file(Dir.path() + QStringLiteral("/DBfiles/EMPLOYEES.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool DemoSessionTest::LogOnDirectly(const QString& login, const QString& password)
{
    if (!LogOnLikeTheDialog(*Dbpack, *Cache, *Package, login, password))
        return false;
    Cache->LoadSessionData();
    return true;
}

void DemoSessionTest::OpenLikeUser(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, 2000));
}

void DemoSessionTest::Type(QWidget& dialog, const char* editName, const QString& text)
{
    auto* edit = Child<QLineEdit>(dialog, editName);
    ASSERT_NE(edit, nullptr) << editName;
    edit->clear();
    QTest::keyClicks(edit, text);
}

void DemoSessionTest::PressEnter(QWidget& dialog, const char* editName)
{
    auto* edit = Child<QLineEdit>(dialog, editName);
    ASSERT_NE(edit, nullptr) << editName;
    QTest::keyClick(edit, Qt::Key_Return);
}

void DemoSessionTest::Click(QWidget& dialog, const char* buttonName)
{
    auto* button = Child<QPushButton>(dialog, buttonName);
    ASSERT_NE(button, nullptr) << buttonName;
    QTest::mouseClick(button, Qt::LeftButton);
}
