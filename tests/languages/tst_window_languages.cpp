#include "programinlanguage.h"
#include "windowcatalogue.h"

#include "client/common/program.h"
#include "data/uArchParameters.h"
#include "data/uLangConsts.h"
#include "platform/core/datetime.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/valuelisteditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The English text of a dictionary entry (a text holding "=" kept whole).
QString EnglishTextOf(const QString& entry)
{
    return entry.mid(1, entry.indexOf(QStringLiteral(">=<")) - 1);
}

QString WithoutBlanks(const QString& text)
{
    QString folded;
    for (const QChar c : text)
        if (!c.isSpace())
            folded.append(c.toCaseFolded());
    return folded;
}

// True when one letter inserted, removed or replaced turns a into b (a stop or a digit is not
// a letter: "Due date" is not "Due Date  .", nor "Type 1" "Type 2").
bool OneLetterApart(const QString& a, const QString& b)
{
    const QString& longer = a.size() >= b.size() ? a : b;
    const QString& shorter = a.size() >= b.size() ? b : a;
    if (longer.size() - shorter.size() > 1)
        return false;
    qsizetype i = 0;
    while (i < shorter.size() && shorter.at(i) == longer.at(i))
        ++i;
    if (i == longer.size())
        return false; // the same
    const bool sameSize = longer.size() == shorter.size();
    if (!longer.at(i).isLetter() || (sameSize && !shorter.at(i).isLetter()))
        return false;
    return QStringView(longer).mid(i + 1) == QStringView(shorter).mid(sameSize ? i + 1 : i);
}

// Texts the windows show as the archive names them, not typos of the dictionary texts they
// resemble: the viewers grid's first key when nothing is registered (its trailing blank sets
// it apart from the editors grid's "Default") and a field of the payment logs.
bool ShownAsNamed(const QString& text)
{
    return text == QLatin1String("Default ") || text == QLatin1String("Monthes");
}

// The dictionary texts that a text differs from only in blanks, letter case or one letter:
// such a text is a typo in a window or in a dictionary, not a text without translation.
QStringList NearTexts(const QString& text, const QStringList& dictionary)
{
    QStringList near;
    const QString folded = WithoutBlanks(text);
    for (const QString& entry : dictionary) {
        const QString english = EnglishTextOf(entry);
        if (english.contains(QLatin1Char('='))) // never found, so collected as it stands
            continue;
        const QString key = WithoutBlanks(english);
        if ((key == folded || OneLetterApart(key, folded)) && !near.contains(english))
            near.append(english);
    }
    return near;
}

// True when text is the translation of another text in the dictionary: a text translated
// twice.
bool IsATranslation(const QString& text, const QStringList& dictionary)
{
    for (const QString& entry : dictionary) {
        const QString english = EnglishTextOf(entry);
        const QString translation = entry.mid(english.size() + 4).chopped(1);
        if (translation.trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0 &&
            english.trimmed().compare(text.trimmed(), Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

// True when the dictionary has an entry for the text (its key, letter case ignored) whose
// translation is another text: the text should not be shown as it stands.
bool HasOtherTranslation(const QString& text, const QStringList& dictionary)
{
    const QString key = QLatin1Char('<') + text + QLatin1Char('>');
    for (const QString& entry : dictionary) {
        const QString english = EnglishTextOf(entry);
        if (english.size() + 2 != key.size() || !entry.startsWith(key, Qt::CaseInsensitive))
            continue;
        const QString translation = entry.mid(english.size() + 4).chopped(1).trimmed();
        return !translation.isEmpty() && translation != text.trimmed();
    }
    return false;
}

std::string NameOf(const ::testing::TestParamInfo<ProgramRun>& info)
{
    return NameOfRun(info.param);
}

class WindowsInEveryLanguage : public ::testing::TestWithParam<ProgramRun>
{
};

TEST_P(WindowsInEveryLanguage, EveryWindowOpensAndNoTextMissesItsEntryByATypo)
{
    ProgramInLanguage program(GetParam().Program);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.SwitchLanguage(GetParam().Language);
    ASSERT_EQ(program.LanguageIndex(), GetParam().Language);

    for (const WindowOpening& opening : EveryWindow()) {
        if (opening.Program != GetParam().Program)
            continue;
        SCOPED_TRACE(opening.Window);
        EXPECT_TRUE(opening.Open(program));
        EXPECT_TRUE(program.WasShown(QLatin1String(opening.Window)));
    }
    for (const auto& [window, caption] : program.ShownCaptions)
        EXPECT_FALSE(HasOtherTranslation(caption, program.Dictionary()))
            << window.toStdString() << " shows the caption \"" << caption.toStdString()
            << "\" untranslated";

    for (const QString& line : program.LangConsts().UntranslatedTexts) {
        const QString text = EnglishTextOf(line);
        if (ShownAsNamed(text))
            continue;
        EXPECT_EQ(NearTexts(text, program.Dictionary()), QStringList())
            << "collected: \"" << text.toStdString() << "\"";
        EXPECT_FALSE(IsATranslation(text, program.Dictionary()))
            << "translated twice: \"" << text.toStdString() << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowsInEveryLanguage,
                         ::testing::ValuesIn(EveryProgramAndLanguage()), NameOf);

TEST(NearTexts, FindDictionaryTextsApartByBlanksCaseOrOneLetter)
{
    const QStringList dictionary = {
        QStringLiteral("<Log on>=<Anmelden>"),
        QStringLiteral("<Documents  .>=<Dokumente  .>"),
        QStringLiteral("<File length=0>=<Dateilange=0>"),
        QStringLiteral("<Search and presentation>=<Suche>"),
    };
    struct Case
    {
        const char* text;
        QStringList near;
    };
    const Case cases[] = {
        {"Log on", {QStringLiteral("Log on")}},
        {"Logon", {QStringLiteral("Log on")}},
        {"Log in", {QStringLiteral("Log on")}},
        {"Log onn", {QStringLiteral("Log on")}},
        {"Documents .", {QStringLiteral("Documents  .")}},
        {"Documents", {}}, // the stop is no letter
        {"Search and Presentation", {QStringLiteral("Search and presentation")}},
        {"Search and presentations", {QStringLiteral("Search and presentation")}},
        {"Log off", {}},
        {"File length=0", {}},
        {"Search", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearTexts(QLatin1String(c.text), dictionary), c.near) << c.text;
}

// Every caption and hint of a window, each with the name of its control.
QStringList TextsOf(const QWidget& window)
{
    QStringList texts;
    const auto add = [&texts](const QObject& control, const QString& what, const QString& text) {
        if (!text.isEmpty())
            texts.append(control.objectName() + QLatin1Char('.') + what + QLatin1Char('=') + text);
    };
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        add(*control, QStringLiteral("hint"), control->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(control))
            add(*label, QStringLiteral("caption"), label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            add(*button, QStringLiteral("caption"), button->text());
        else if (const auto* group = qobject_cast<const QGroupBox*>(control))
            add(*group, QStringLiteral("caption"), group->title());
        else if (const auto* pages = qobject_cast<const QTabWidget*>(control))
            for (int i = 0; i < pages->count(); ++i)
                add(*pages, QStringLiteral("tab"), pages->tabText(i));
        else if (const auto* list = qobject_cast<const QTreeWidget*>(control))
            for (int i = 0; i < list->columnCount(); ++i)
                add(*list, QStringLiteral("column"), list->headerItem()->text(i));
    }
    for (const QAction* item : window.findChildren<QAction*>()) {
        add(*item, QStringLiteral("caption"), item->text());
        add(*item, QStringLiteral("hint"), item->toolTip());
    }
    return texts;
}

const QWidget* TopLevelWindow(const QString& name)
{
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name)
            return window;
    return nullptr;
}

struct ProgramWindows
{
    ProgramKind Program;
    std::vector<const char*> Windows; // the main window first
};

class LanguageSwitch : public ::testing::TestWithParam<ProgramWindows>
{
protected:
    QStringList TextsOfWindows(const ProgramInLanguage& program) const
    {
        QStringList texts;
        for (const char* name : GetParam().Windows) {
            const QWidget* window = name == GetParam().Windows.front()
                                        ? &program.MainWindow()
                                        : TopLevelWindow(QLatin1String(name));
            EXPECT_NE(window, nullptr) << name;
            if (!window)
                continue;
            texts += TextsOf(*window);
            // the main window's title is the product's name and the computer's
            if (window != &program.MainWindow())
                texts += window->windowTitle();
        }
        return texts;
    }
};

TEST_P(LanguageSwitch, TranslatesTheProgramsWindowsAndBringsTheEnglishTextsBack)
{
    ProgramInLanguage program(GetParam().Program);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.SwitchLanguage(0); // no switch, but the language menu holds its items from now on
    const QStringList english = TextsOfWindows(program);
    ASSERT_FALSE(english.isEmpty());

    for (int language = 1; language < TLangConsts::LanguageCount; ++language) {
        SCOPED_TRACE(language);
        program.SwitchLanguage(language);
        const QStringList translated = TextsOfWindows(program);
        ASSERT_EQ(translated.size(), english.size());
        int changed = 0;
        for (qsizetype i = 0; i < english.size(); ++i)
            changed += translated.at(i) != english.at(i) ? 1 : 0;
        // most captions have a translation; a few are the same in both languages
        EXPECT_GT(changed, english.size() / 2);

        program.SwitchLanguage(0);
        EXPECT_EQ(TextsOfWindows(program), english);
    }
    // texts without an entry stay as they are; no translated text failed to come back
    for (const QString& line : program.LangConsts().UntranslatedTexts)
        for (const auto& language : vardomel::Program().frmArchParameters->LanguageList)
            EXPECT_FALSE(IsATranslation(EnglishTextOf(line), language->Dictionary))
                << line.toStdString() << " " << language->Name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, LanguageSwitch,
    ::testing::Values(ProgramWindows{ProgramKind::Client,
                                     {"frmARCHIVE", "frmBrlndVewer", "frmShowClip"}},
                      ProgramWindows{ProgramKind::Admin, {"frmARCHIVE"}}),
    [](const ::testing::TestParamInfo<ProgramWindows>& info) {
        return std::string(info.param.Program == ProgramKind::Client ? "Client" : "Admin");
    });

// The captions, hints and titles of the client's windows that live beside its main window.
QStringList TextsOfWindowsBesideTheMainWindow()
{
    QStringList texts;
    for (const char* name : {"frmBrlndVewer", "frmShowClip"}) {
        const QWidget* window = TopLevelWindow(QLatin1String(name));
        EXPECT_NE(window, nullptr) << name;
        if (window)
            texts << TextsOf(*window) << window->windowTitle();
    }
    return texts;
}

// Started again after a switch, the client shows the windows beside its main window in the
// language chosen last, as it showed them right after the switch.
TEST(SavedLanguage, TheClientStartsWithItsWindowsInTheLanguageChosenLast)
{
    constexpr int german = 1;
    ProgramInLanguage program(ProgramKind::Client);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.SwitchLanguage(german);
    const QStringList afterTheSwitch = TextsOfWindowsBesideTheMainWindow();

    program.Restart();
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    ASSERT_EQ(program.LanguageIndex(), german);
    EXPECT_EQ(TextsOfWindowsBesideTheMainWindow(), afterTheSwitch);
}

// What the translated captions leave of the room of the parts beside them.
struct Room
{
    int TreeWidth = 0;        // the access window's folder tree, inside
    int TreeEntriesWidth = 0; // what its widest entry needs, the demo document opened
    bool AccessFits = false;  // the access window is as wide as its layout needs
    int NarrowestValue = 0;   // the narrowest value column of the users window's lists
    bool KeysWhole = false;   // and their key columns show every key whole
    int UsersWindowWidth = 0;
    int UsersTreeWidth = 0;        // the users window's department tree, inside
    int UsersTreeEntriesWidth = 0; // what its widest entry needs
};

Room RoomIn(int language)
{
    Room room;
    ProgramInLanguage program(ProgramKind::Client);
    EXPECT_TRUE(program.Started()) << program.Error().toStdString();
    if (!program.Started())
        return room;
    program.SwitchLanguage(language);
    program.LogOn("MANAGER", "keller1");
    program.WhenShown(QStringLiteral("frmAssingments"), [&room](QDialog& window) {
        window.layout()->activate();
        const auto& tree = *window.findChild<QTreeWidget*>(QStringLiteral("trvFolders"));
        room.TreeWidth = tree.viewport()->width();
        room.TreeEntriesWidth = tree.header()->sectionSize(0);
        room.AccessFits = vardomel::LayoutMinimumSize(window).width() <= window.width();
    });
    EXPECT_TRUE(program.SelectDemoDocument() && program.Trigger("mniAssingments"));
    program.WhenShown(QStringLiteral("frmEmpAdmin"), [&room](QDialog& window) {
        window.layout()->activate();
        room.UsersWindowWidth = window.width();
        auto& tree = *window.findChild<QTreeWidget*>(QStringLiteral("tvwDEPART"));
        tree.expandAll();
        room.UsersTreeWidth = tree.viewport()->width();
        tree.header()->setStretchLastSection(false); // to read what the entries need
        tree.resizeColumnToContents(0);
        room.UsersTreeEntriesWidth = tree.columnWidth(0);
        room.NarrowestValue = std::numeric_limits<int>::max();
        room.KeysWhole = true;
        for (const char* name : {"ledDpt", "ledEmp", "ledUser"}) {
            const QTableWidget& grid =
                *window.findChild<vardomel::ValueListEditor*>(QLatin1String(name))->Grid();
            // what the value column shows of itself
            room.NarrowestValue =
                std::min(room.NarrowestValue, grid.viewport()->width() - grid.columnWidth(0));
            for (int row = 0; row < grid.rowCount(); ++row)
                room.KeysWhole = room.KeysWhole &&
                                 grid.fontMetrics().horizontalAdvance(grid.item(row, 0)->text()) <
                                     grid.columnWidth(0);
        }
    });
    EXPECT_TRUE(program.Trigger("mniEmpAdmin"));
    return room;
}

TEST(TranslatedCaptions, LeaveTheAccessTreeAndTheUsersValuesTheirRoom)
{
    // narrower, a value shows hardly a word
    constexpr int usableValueWidth = 100;
    for (int language = 0; language < TLangConsts::LanguageCount; ++language) {
        SCOPED_TRACE(language);
        const Room room = RoomIn(language);
        EXPECT_GE(room.TreeWidth, room.TreeEntriesWidth) << "tree entries cut short";
        EXPECT_TRUE(room.AccessFits);
        EXPECT_GE(room.NarrowestValue, usableValueWidth);
        EXPECT_TRUE(room.KeysWhole);
        EXPECT_LE(room.UsersWindowWidth, 1024) << "wider than the screen";
        EXPECT_GE(room.UsersTreeWidth, room.UsersTreeEntriesWidth) << "department tree cut short";
    }
}

// The texts the main window makes itself from the language: its status bar and the client's
// captions above the document list and the details.
QStringList MadeTexts(const QMainWindow& window)
{
    QStringList texts;
    const auto add = [&texts](const QLabel& label) {
        texts.append(label.objectName() + QLatin1Char('=') + label.text());
    };
    if (const auto* bar = window.findChild<QStatusBar*>())
        for (const QLabel* panel : bar->findChildren<QLabel*>())
            add(*panel);
    for (const char* caption : {"pnlDocs1Caption", "pnlAttrs1Caption"})
        if (const auto* label = window.findChild<QLabel*>(QLatin1String(caption)))
            add(*label);
    return texts;
}

struct SessionSteps
{
    ProgramKind Program;
    const char* Login;
    const char* Password;
};

// A logged-on session, with the client's demo document selected.
void StartSession(ProgramInLanguage& program, const SessionSteps& steps)
{
    program.LogOn(steps.Login, steps.Password);
    ASSERT_TRUE(vardomel::Program().frmArchParameters->Connected());
    if (steps.Program == ProgramKind::Client) {
        ASSERT_TRUE(program.SelectDemoDocument());
    }
}

class SwitchedTexts : public ::testing::TestWithParam<SessionSteps>
{
protected:
    // What each language shows when it was chosen before the user logged on, and after the
    // user logged off again.
    void MakeReferences()
    {
        for (int language = 0; language < TLangConsts::LanguageCount; ++language) {
            ProgramInLanguage program(GetParam().Program);
            ASSERT_TRUE(program.Started()) << program.Error().toStdString();
            program.SwitchLanguage(language);
            StartSession(program, GetParam());
            LoggedOn.push_back(MadeTexts(program.MainWindow()));
            program.LogOff();
            LoggedOff.push_back(MadeTexts(program.MainWindow()));
        }
    }

    vardomel::ScopedClock clock{vardomel::EncodeDateTime(2026, 3, 4, 9, 8, 7)};
    std::vector<QStringList> LoggedOn;
    std::vector<QStringList> LoggedOff;
};

TEST_P(SwitchedTexts, AfterASwitchEqualWhatTheLanguageShowsWhenChosenFirst)
{
    ASSERT_NO_FATAL_FAILURE(MakeReferences());
    ProgramInLanguage program(GetParam().Program);
    ASSERT_TRUE(program.Started()) << program.Error().toStdString();
    program.SwitchLanguage(0);
    StartSession(program, GetParam());
    // each language once, and back to English at the end
    const int languages[] = {1, 2, 3, 4, 5, 0};
    for (const int language : languages) {
        SCOPED_TRACE(language);
        program.SwitchLanguage(language);
        EXPECT_EQ(MadeTexts(program.MainWindow()), LoggedOn.at(language));
    }
    program.LogOff();
    for (const int language : languages) {
        SCOPED_TRACE(language);
        program.SwitchLanguage(language);
        EXPECT_EQ(MadeTexts(program.MainWindow()), LoggedOff.at(language));
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SwitchedTexts,
                         ::testing::Values(SessionSteps{ProgramKind::Client, "MANAGER", "keller1"},
                                           SessionSteps{ProgramKind::Admin, "ADMIN", "admin"}),
                         [](const ::testing::TestParamInfo<SessionSteps>& info) {
                             return std::string(
                                 info.param.Program == ProgramKind::Client ? "Client" : "Admin");
                         });

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
