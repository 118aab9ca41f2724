#include "platform/ui/mnemonics.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace M = vardomel::Mnemonics;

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
    std::vector<int> Picks;
};

TEST(PickLetters, FirstLettersOfWordsFirstAndNeverOneLetterTwice)
{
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
    for (const PickCase& c : cases)
        EXPECT_EQ(M::PickLetters(Captions(c.Texts)), c.Picks) << c.Name;
}

TEST(MarkedText, UnderlinesOneLetterAndKeepsTheCaptionsOwnAmpersands)
{
    struct Case
    {
        const char* Caption;
        int Index;
        const char* Marked;
    };
    const Case cases[] = {
        {"File", 0, "&File"},     {"Save as", 5, "Save &as"}, {"Copy & paste", 0, "&Copy && paste"},
        {"R&D", 2, "R&&&D"},      {"<<", -1, "<<"},           {"A & B", -1, "A && B"},
        {"Правка", 1, "П&равка"},
    };
    for (const Case& c : cases) {
        const QString marked = M::Marked(QString::fromUtf8(c.Caption), c.Index);
        EXPECT_EQ(marked.toStdString(), std::string(c.Marked));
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
    QAction* both = menu.addAction(QStringLiteral("Drag && drop")); // shows "Drag & drop"

    M::AssignMenu(menu);
    EXPECT_EQ(save->text(), "&Save");
    EXPECT_EQ(saveAs->text(), "Save &as");
    EXPECT_EQ(hidden->text(), "Sort") << "a hidden entry keeps its text and takes no letter";
    EXPECT_EQ(both->text(), "&Drag && drop");
    EXPECT_EQ(M::OriginalCaption(*saveAs, saveAs->text()), "Save as");
    EXPECT_EQ(M::OriginalCaption(*both, both->text()), "Drag && drop");
    EXPECT_EQ(QKeySequence::mnemonic(saveAs->text()), QKeySequence(Qt::ALT | Qt::Key_A));

    // A caption set afterwards (a translation) is what is looked up, and is marked anew.
    saveAs->setText(QStringLiteral("Speichern unter"));
    EXPECT_EQ(M::OriginalCaption(*saveAs, saveAs->text()), "Speichern unter");
    M::AssignMenu(menu);
    EXPECT_EQ(saveAs->text(), "Speichern &unter");
    M::AssignMenu(menu);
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

    M::RefreshWindow(window);
    EXPECT_EQ(ok->text(), "OK") << "nothing chosen before the window was";

    M::AssignWindow(window);
    EXPECT_EQ(field->text(), "&Look up");
    EXPECT_EQ(label->text(), "Lo&gin");
    EXPECT_EQ(plain->text(), "Lonely label") << "a label of no field has no key";
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(hiddenButton->text(), "Open");

    ok->setText(QStringLiteral("Oui"));
    M::RefreshWindow(window);
    EXPECT_EQ(ok->text(), "&Oui");
}

} // namespace
