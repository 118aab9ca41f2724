/*
 * Tests how mnemonic letters are chosen and written into captions. PickLetters is fed lists of
 * captions, and the expected answer is one index per caption into the caption's unmarked text,
 * with -1 for no letter. Marked and Unmarked must undo each other. AssignMenu, AssignWindow,
 * RefreshWindow and PreferLetter are run on real Qt menus and widgets, and the tests then read the
 * action and widget texts back. In the table-driven tests, each case's name is streamed into the
 * failure message, so one failing case names itself.
 */
#include "platform/ui/mnemonics.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

#include <string>
#include <vector>

namespace {

namespace M = vardomel::Mnemonics;

// Each text goes through Unmarked, so an "&" in a test text becomes that caption's wished letter
// instead of part of its text. The MarkedText test checks the same step through Caption::Wanted.
std::vector<M::Caption> Captions(const std::vector<const char*>& texts)
{
    std::vector<M::Caption> captions;
    for (const char* text : texts)
        captions.push_back(M::Unmarked(QString::fromUtf8(text)));
    return captions;
}

struct PickCase
{
    const char* Name;
    std::vector<const char*> Texts; // a "&" in a text marks its own wish, as in Qt
    // One entry per text: the index in the unmarked text of the letter chosen, or -1. For example,
    // "Save as" expects 5, the "a" of "as", because "Save" holds S.
    std::vector<int> Picks;
};

TEST(PickLetters, FirstLettersOfWordsFirstAndNeverOneLetterTwice)
{
    // "Paste", "Print" gives {0, 1} because P is taken and "Print" has no second word, so its next
    // letter r is used. "R&&D" unmarks to "R&D" with no wish, so the R is ordinary and "Rules"
    // falls back to u. In "Go\tQ" the o is picked and the Q after the tab is never considered.
    const PickCase cases[] = {
        {"first letters", {"File", "Edit", "View"}, {0, 0, 0}},
        {"a later word's first letter before any other letter", {"Save", "Save as"}, {0, 5}},
        {"every first word before the other words", {"Save", "Save to", "Tools"}, {0, 1, 0}},
        {"letter case does not count", {"open", "Options"}, {0, 1}},
        {"a letter of the word when no word start is free", {"Paste", "Print"}, {0, 1}},
        {"all letters taken", {"ab", "ba", "ab"}, {0, 0, -1}},
        {"the same caption three times", {"A", "a", "A"}, {0, -1, -1}},
        {"an empty caption", {"", "Close"}, {-1, 0}},
        {"a caption's own letter kept", {"Open", "C&lose", "Copy"}, {0, 1, 0}},
        {"two captions asking for one letter", {"&Yes", "&Yellow"}, {0, 1}},
        {"a wished letter taken by an earlier wish", {"&No", "&None"}, {0, 1}},
        {"a literal ampersand is no letter", {"R&&D", "Rules"}, {0, 1}},
        {"not after a tab", {"G", "Go\tQ"}, {0, 1}},
        {"nothing after a tab", {"G", "G\tQ"}, {0, -1}},
        {"digits when no letter is free", {"1. Step", "2. Step"}, {3, 0}},
        {"non-Latin letters", {"Файл", "Фильтр", "Правка"}, {0, 1, 0}},
        {"non-Latin letter case", {"файл", "Файлы"}, {0, 1}},
        {"accented letters", {"Éditer", "Étiquette"}, {0, 1}},
        {"signs only", {"<<", "..."}, {-1, -1}},
    };
    // The case name follows the comparison so that a failing row names itself.
    for (const PickCase& c : cases)
        EXPECT_EQ(M::PickLetters(Captions(c.Texts)), c.Picks) << c.Name;
}

// Whole menus: the letters of one menu are chosen together, so an entry whose letters are all
// taken by the first choices of others still gets one when another entry can move.
struct MenuCase
{
    const char* Name;
    std::vector<const char*> Entries;
    // A disabled entry yields: in {"Ab", "A", "Bb"}, with the first disabled, A goes to "A" and B
    // to "Bb", leaving "Ab" with -1.
    std::vector<bool> Enabled; // empty: all enabled
    std::vector<int> Picks;
};

TEST(PickLetters, EveryEntryOfAMenuGetsALetterWhenTheLettersGoRound)
{
    const MenuCase cases[] = {
        {"German Edit menu: \"Neu\" gets N, \"Nach oben\" moves to o",
         {"Nach oben", "Nach unten", "Neu", "Kopieren", "Ausschneiden", "Einfugen",
          "Dokument herunterladen", "Loschen", "Eigenschaft", "Dokument bearbeiten",
          "Dokument bearbeiten mit...", "Speicher"},
         {},
         {5, 5, 0, 0, 0, 0, 0, 0, 1, 9, 20, 0}},
        {"English Edit menu keeps its first letters",
         {"Move Up", "MoveDown", "New", "Copy", "Cut", "Paste", "Download document", "Delete",
          "Property", "Edit document", "Edit document with...", "Storage"},
         {},
         {0, 1, 0, 0, 1, 0, 0, 2, 1, 0, 14, 0}},
        {"a chain of moves", {"ab", "bcd", "c", "a"}, {}, {1, 2, 0, 0}},
        {"an entry whose only letter is another's first choice", {"Xy", "X"}, {}, {1, 0}},
        {"three entries, two letters", {"ab", "ab", "ba"}, {}, {0, -1, 0}},
        {"an enabled entry before a disabled one",
         {"Ab", "A", "Bb"},
         {false, true, true},
         {-1, 0, 0}},
        {"a disabled entry keeps its letter when it can move", {"Ab", "A"}, {false, true}, {1, 0}},
        {"a marked letter stays where it can", {"E&xit", "Export", "Exact"}, {}, {1, 0, 2}},
    };
    for (const MenuCase& c : cases) {
        std::vector<M::Caption> captions = Captions(c.Entries);
        // Only the first Enabled.size() captions are changed, so Enabled must be empty or as long
        // as Entries.
        for (size_t i = 0; i < c.Enabled.size(); ++i)
            captions[i].Enabled = c.Enabled[i];
        const std::vector<int> picks = M::PickLetters(captions);
        EXPECT_EQ(picks, c.Picks) << c.Name;
        // This check does not depend on the expected picks. Even if a table row were wrong, two
        // entries sharing a letter would still fail here.
        std::set<QChar> letters;
        for (size_t i = 0; i < picks.size(); ++i) {
            if (picks[i] >= 0) {
                // The letter is lowered because "S" and "s" are one mnemonic. insert().second is
                // false when the letter was already in the set.
                EXPECT_TRUE(letters.insert(captions[i].Text.at(picks[i]).toLower()).second)
                    << c.Name << ": a letter twice";
            }
        }
    }
}

TEST(PreferLetter, ExitTakesItsUsualLetterWhereItsCaptionHoldsIt)
{
    // The second menu adds "Export", which also holds x, so the preference has to win against a
    // competing entry.
    for (const std::vector<const char*>& entries :
         {std::vector<const char*>{"Language", "Log on", "Log off", "Change password", "Exit"},
          std::vector<const char*>{"Language", "Log on", "Log off", "Change password",
                                   "Load snapshot", "Export", "Exit"}}) {
        QMenu menu;
        for (const char* entry : entries)
            menu.addAction(QString::fromLatin1(entry));
        QAction* exit = menu.actions().back();
        M::PreferLetter(*exit, QLatin1Char('x'));
        M::AssignMenu(menu);
        // entries.size() tells which menu failed: 5 is the short one, 7 the long one.
        EXPECT_EQ(exit->text(), "E&xit") << entries.size();
        exit->setText(QStringLiteral("Beenden")); // a language without the letter
        // The preference only holds while the caption contains the letter. "Beenden" has no x, so
        // the next AssignMenu falls back to the first letter.
        M::AssignMenu(menu);
        EXPECT_EQ(exit->text(), "&Beenden");
    }
}

TEST(MarkedText, UnderlinesOneLetterAndKeepsTheCaptionsOwnAmpersands)
{
    struct Case
    {
        const char* Caption;
        int Index;
        const char* Marked;
    };
    // Marked doubles the caption's own "&" and puts a single "&" before the chosen index. So "R&D"
    // with index 2 becomes "R&&" for the literal, then "&D", giving "R&&&D". With -1, only the
    // doubling is done.
    const Case cases[] = {
        {"File", 0, "&File"},     {"Save as", 5, "Save &as"}, {"Copy & paste", 0, "&Copy && paste"},
        {"R&D", 2, "R&&&D"},      {"<<", -1, "<<"},           {"A & B", -1, "A && B"},
        {"Правка", 1, "П&равка"},
    };
    for (const Case& c : cases) {
        const QString marked = M::Marked(QString::fromUtf8(c.Caption), c.Index);
        EXPECT_EQ(marked.toStdString(), std::string(c.Marked));
        // Unmarked must give back both the plain caption and the same index, so the two functions
        // round-trip.
        const M::Caption back = M::Unmarked(marked);
        EXPECT_EQ(back.Text, QString::fromUtf8(c.Caption)) << c.Marked;
        EXPECT_EQ(back.Wanted, c.Index) << c.Marked;
    }
}

TEST(AssignMenu, MarksTheShownCaptionsAndLooksTheOriginalsUpAgain)
{
    QMenu menu;
    QAction* save = menu.addAction(QStringLiteral("Save"));
    QAction* saveAs = menu.addAction(QStringLiteral("Save as"));
    menu.addSeparator();
    QAction* hidden = menu.addAction(QStringLiteral("Sort"));
    hidden->setVisible(false);
    // "&&" is already a literal ampersand in Qt, so it must stay doubled and the D must still be
    // free.
    QAction* both = menu.addAction(QStringLiteral("Drag && drop")); // shows "Drag & drop"

    M::AssignMenu(menu);
    EXPECT_EQ(save->text(), "&Save");
    EXPECT_EQ(saveAs->text(), "Save &as");
    EXPECT_EQ(hidden->text(), "Sort") << "a hidden entry keeps its text and takes no letter";
    EXPECT_EQ(both->text(), "&Drag && drop");
    // OriginalCaption returns the text as it was before marking.
    EXPECT_EQ(M::OriginalCaption(*saveAs, saveAs->text()), "Save as");
    EXPECT_EQ(M::OriginalCaption(*both, both->text()), "Drag && drop");
    // Qt itself must read Alt+A out of the marked text, not only this code.
    EXPECT_EQ(QKeySequence::mnemonic(saveAs->text()), QKeySequence(Qt::ALT | Qt::Key_A));

    // A caption set afterwards (a translation) is what is looked up, and is marked anew.
    saveAs->setText(QStringLiteral("Speichern unter"));
    // After setText, the new text is taken as the original, not the earlier marked one.
    EXPECT_EQ(M::OriginalCaption(*saveAs, saveAs->text()), "Speichern unter");
    M::AssignMenu(menu);
    EXPECT_EQ(saveAs->text(), "Speichern &unter");
    M::AssignMenu(menu);
    // Running AssignMenu again on marked captions must not move or double the marks.
    EXPECT_EQ(saveAs->text(), "Speichern &unter") << "choosing again changes nothing";
}

TEST(AssignWindow, ButtonsAndTheLabelsOfFieldsShareNoLetter)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("Login"), &window);
    auto* field = new QPushButton(QStringLiteral("Look up"), &window);
    label->setBuddy(field);
    auto* plain = new QLabel(QStringLiteral("Lonely label"), &window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &window);
    auto* hiddenButton = new QPushButton(QStringLiteral("Open"), &window);
    hiddenButton->hide();
    for (QWidget* control : std::vector<QWidget*>{label, field, plain, ok, hiddenButton})
        layout->addWidget(control);

    // RefreshWindow only redoes windows that AssignWindow has already handled; before that, it
    // leaves texts alone.
    M::RefreshWindow(window);
    EXPECT_EQ(ok->text(), "OK") << "nothing chosen before the window was";

    M::AssignWindow(window);
    EXPECT_EQ(field->text(), "&Look up");
    // "Login" is the buddy label of "Look up", so they share one pool with "OK". L goes to "Look
    // up" and o to "OK", which leaves g at index 2.
    EXPECT_EQ(label->text(), "Lo&gin");
    EXPECT_EQ(plain->text(), "Lonely label") << "a label of no field has no key";
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(hiddenButton->text(), "Open");

    ok->setText(QStringLiteral("Oui"));
    // After assignment, RefreshWindow marks a changed caption again, so "Oui" gets its O.
    M::RefreshWindow(window);
    EXPECT_EQ(ok->text(), "&Oui");
}

} // namespace
