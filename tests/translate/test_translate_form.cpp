/*
 * Checks, with gtest under a real QApplication, how TLvwSubs::TranslateForm rewrites the texts of
 * a Qt window from dictionaries whose entries have the form <source>=<target>. The
 * TranslateFormTest fixture builds a SampleWindow and sets SmallLanguages::LanguageIndex before
 * each TranslateForm call. Captions gathers the translated texts in one fixed order, so a single
 * comparison covers them all. Other tests cover which controls are left alone, which texts land in
 * TLangConsts::UntranslatedTexts, and switching back to English through the reverse dictionary.
 * Further tests cover the program-wide Translate lookup, which lasts as long as a TLvwSubs, and
 * how fixed-size and free-size dialogs grow when translated captions need more room.
 */
#include "translationfixture.h"

#include "client/common/About.h"
#include "client/common/uListViews.h"
#include "data/About.h"

#include "platform/ui/formtranslation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Turns each UTF-8 literal into a QString, so expected values and dictionary entries are built the
// same way.
QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// Identity dictionary: each entry maps a text to itself, so with LanguageIndex 0 every listed text
// stays as it is. SmallLanguages also starts its reverse dictionary from this list, which the
// switching test compares against. Spaces inside the brackets, as in < from >, are part of the
// text.
const QStringList& EnglishSample()
{
    static const QStringList dictionary = {
        Q("<Connect>=<Connect>"),   Q("<File>=<File>"),
        Q("<Log on>=<Log on>"),     Q("<Exit>=<Exit>"),
        Q("<Close>=<Close>"),       Q("<Name>=<Name>"),
        Q("<Size>=<Size>"),         Q("<General>=<General>"),
        Q("<Settings>=<Settings>"), Q("<Help>=<Help>"),
        Q("<Status>=<Status>"),     Q("<Public>=<Public>"),
        Q("<User>=<User>"),         Q("< from >=< from >"),
        Q("<View...>=<View...>"),   Q("<Show tool buttons>=<Show tool buttons>"),
    };
    return dictionary;
}

// Has the same keys in the same order as EnglishSample. The entry <Name>=<Name-de> makes a
// translated Name visible, where an identical German word would hide whether translation ran at
// all.
const QStringList& GermanSample()
{
    static const QStringList dictionary = {
        Q("<Connect>=<Verbinden>"),
        Q("<File>=<Datei>"),
        Q("<Log on>=<Anmelden>"),
        Q("<Exit>=<Verlassen>"),
        Q("<Close>=<Schliessen>"),
        Q("<Name>=<Name-de>"),
        Q("<Size>=<Grosse>"),
        Q("<General>=<Allgemein>"),
        Q("<Settings>=<Einstellungen>"),
        Q("<Help>=<Hilfe>"),
        Q("<Status>=<Zustand>"),
        Q("<Public>=<Offentlich>"),
        Q("<User>=<Benutzer>"),
        Q("< from >=< von >"),
        Q("<View...>=<Ansicht...>"),
        Q("<Show tool buttons>=<Knopfe>"),
    };
    return dictionary;
}

// A small window with one control of each kind the translation walks.
class SampleWindow : public QMainWindow
{
public:
    SampleWindow()
    {
        setObjectName(Q("frmSample"));
        // Settings is in both dictionaries, yet the second test expects this title unchanged, so
        // the window caption is one text TranslateForm skips.
        setWindowTitle(Q("Settings"));
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        setCentralWidget(central);

        lbName = Add<QLabel>(layout, "lbName", Q("Name"));
        lbName->setToolTip(Q("Size"));
        lbPicture = Add<QLabel>(layout, "lbPicture", QString());
        // A label showing only a picture has empty text. The test expects the pixmap to survive,
        // and QLabel::setText would replace it.
        lbPicture->setPixmap(QPixmap(4, 4));
        btnConnect = Add<QPushButton>(layout, "btnConnectSkinned", Q("Connect"));
        btnConnect->setToolTip(Q("Log on"));
        btnPlain = Add<QPushButton>(layout, "btnPlain", Q("Exit"));
        btnPlain->setToolTip(Q("Close"));
        // Marked plain, so TranslateForm keeps this button's English caption and hint, while
        // btnConnect, alike in all else, is translated.
        TLvwSubs::MarkPlain(*btnPlain);
        // A line edit holds user data: the test expects Name to stay, even though Name is in the
        // dictionary.
        edtName = Add<QLineEdit>(layout, "edtName", Q("Name"));

        // The radio button and check box inside this group box are expected in German too, so
        // translation descends into nested widgets.
        grpAccess = new QGroupBox(Q("Public"), central);
        grpAccess->setObjectName(Q("grpAccess"));
        auto* groupLayout = new QVBoxLayout(grpAccess);
        rbUser = Add<QRadioButton>(groupLayout, "rbUser", Q("User"));
        cbStatus = Add<QCheckBox>(groupLayout, "cbStatus", Q("Status"));
        layout->addWidget(grpAccess);

        pages = new QTabWidget(central);
        pages->setObjectName(Q("pages"));
        pages->addTab(new QWidget(pages), Q("General"));
        pages->addTab(new QWidget(pages), Q("Settings"));
        // Tab captions and the hint of tab 1 are kept per index by the tab widget, and all three
        // are expected in German.
        pages->setTabToolTip(1, Q("Help"));
        layout->addWidget(pages);

        lvwFiles = new QTreeWidget(central);
        lvwFiles->setObjectName(Q("lvwFiles"));
        // The third caption is in neither dictionary. It keeps its text and becomes the one entry
        // collected, as <Unlisted column>=<Unlisted column>.
        lvwFiles->setHeaderLabels({Q("Name"), Q("Size"), Q("Unlisted column")});
        layout->addWidget(lvwFiles);
        grdFiles = new QTableWidget(1, 2, central);
        grdFiles->setObjectName(Q("grdFiles"));
        // The second header keeps its outer spaces and is expected to become " von " with both
        // spaces, so lookup matches the text untrimmed.
        grdFiles->setHorizontalHeaderLabels({Q("Status"), Q(" from ")});
        layout->addWidget(grdFiles);

        mniFile = menuBar()->addMenu(Q("File"));
        mniFile->setObjectName(Q("mniFile"));
        mniConnect = mniFile->addAction(Q("Connect"));
        mniConnect->setObjectName(Q("mniConnect"));
        mniConnect->setToolTip(Q("Log on"));
        mniExit = mniFile->addAction(Q("Exit"));
        mniExit->setObjectName(Q("mniExit"));       // no hint of its own
        mniView = mniFile->addAction(Q("View...")); // its own hint would be "View"

        mnuPlain = new QMenu(Q("Help"), this);
        mnuPlain->setObjectName(Q("mnuPlain"));
        // The mark also covers the menu's own item: the test expects both the Help title and the
        // Exit item unchanged.
        TLvwSubs::MarkPlain(*mnuPlain);
        mniPlainItem = mnuPlain->addAction(Q("Exit"));

        tbrMain = addToolBar(Q("Show tool buttons"));
        tbrMain->setObjectName(Q("tbrMain"));
        // Because the action is shared, the walk can reach Connect twice. Looking up Verbinden a
        // second time would find no entry, and the third test expects no such text collected.
        tbrMain->addAction(mniConnect); // shares the menu item
    }

    // Builds a control from its text and the layout's parent widget, names it and adds it.
    // Controls placed in groupLayout therefore become children of the group box, and the walk
    // reaches them through it. Control needs a (QString, QWidget*) constructor.
    template <typename Control, typename Layout>
    Control* Add(Layout* layout, const char* name, const QString& text)
    {
        auto* control = new Control(text, layout->parentWidget());
        control->setObjectName(QLatin1String(name));
        layout->addWidget(control);
        return control;
    }

    // Each pointer refers to an object in the Qt tree below the window, which owns and deletes it.
    QLabel* lbName;
    QLabel* lbPicture;
    QPushButton* btnConnect;
    QPushButton* btnPlain;
    QLineEdit* edtName;
    QGroupBox* grpAccess;
    QRadioButton* rbUser;
    QCheckBox* cbStatus;
    QTabWidget* pages;
    QTreeWidget* lvwFiles;
    QTableWidget* grdFiles;
    QMenu* mniFile;
    QAction* mniConnect;
    QAction* mniExit;
    QAction* mniView;
    QMenu* mnuPlain;
    QAction* mniPlainItem;
    QToolBar* tbrMain;
};

// Members are built in declaration order. TLvwSubs takes langConsts and the languages' context, so
// both must exist before it, and the window comes last.
class TranslateFormTest : public ::testing::Test
{
protected:
    TemporaryCurrentDir cwd;
    SmallLanguages languages{EnglishSample(), GermanSample()};
    TLangConsts langConsts;
    // Tests change languages.LanguageIndex after this point and expect TranslateForm to follow it.
    TLvwSubs lvwSubs{langConsts, languages.Context()};
    SampleWindow window;

    // The language switch of the main window, for this one window.
    void SwitchTo(qint32 index)
    {
        // The first pass, with index 0, is expected to turn whatever the window shows back into
        // English; the switching test checks this. For example, after SwitchTo(1) the button shows
        // Verbinden, and SwitchTo(0) brings back Connect.
        languages.LanguageIndex = 0;
        lvwSubs.TranslateForm(window);
        languages.LanguageIndex = index;
        // The reverse dictionary is rebuilt only after the new index is set. After SwitchTo(0) it
        // must equal EnglishSample, ready for the next switch.
        lvwSubs.BuildReverseDictionary();
        lvwSubs.TranslateForm(window);
    }

    // Eighteen texts in a fixed order. The hint of mniExit, the View item and column 2 are checked
    // on their own.
    QStringList Captions() const
    {
        return {window.lbName->text(),
                window.lbName->toolTip(),
                window.btnConnect->text(),
                window.btnConnect->toolTip(),
                window.grpAccess->title(),
                window.rbUser->text(),
                window.cbStatus->text(),
                window.pages->tabText(0),
                window.pages->tabText(1),
                window.pages->tabToolTip(1),
                window.lvwFiles->headerItem()->text(0),
                window.lvwFiles->headerItem()->text(1),
                window.grdFiles->horizontalHeaderItem(0)->text(),
                window.grdFiles->horizontalHeaderItem(1)->text(),
                window.mniFile->title(),
                window.mniConnect->text(),
                window.mniConnect->toolTip(),
                window.mniExit->text()};
    }
};

TEST_F(TranslateFormTest, TranslatesCaptionsHintsMenusAndColumnHeaders)
{
    // Index 1 selects German, the second dictionary SmallLanguages adds.
    languages.LanguageIndex = 1;
    lvwSubs.TranslateForm(window);
    EXPECT_EQ(Captions(),
              QStringList({Q("Name-de"), Q("Grosse"), Q("Verbinden"), Q("Anmelden"),
                           Q("Offentlich"), Q("Benutzer"), Q("Zustand"), Q("Allgemein"),
                           Q("Einstellungen"), Q("Hilfe"), Q("Name-de"), Q("Grosse"), Q("Zustand"),
                           Q(" von "), Q("Datei"), Q("Verbinden"), Q("Anmelden"), Q("Verlassen")}));
    EXPECT_EQ(window.mniExit->toolTip(), Q("Verlassen")); // follows its caption
    EXPECT_EQ(window.mniView->text(), Q("Ansicht..."));
    // Qt derives an action's missing hint from its caption without the trailing dots. Once the
    // caption becomes Ansicht..., the hint reads Ansicht.
    EXPECT_EQ(window.mniView->toolTip(), Q("Ansicht"));
    // A text missing from the dictionary keeps its English form rather than becoming empty.
    EXPECT_EQ(window.lvwFiles->headerItem()->text(2), Q("Unlisted column"));
}

TEST_F(TranslateFormTest, LeavesPlainControlsEditsPicturesAndTheWindowCaptionAlone)
{
    languages.LanguageIndex = 1;
    lvwSubs.TranslateForm(window);
    EXPECT_EQ(window.btnPlain->text(), Q("Exit"));
    EXPECT_EQ(window.btnPlain->toolTip(), Q("Close"));
    EXPECT_EQ(window.mnuPlain->title(), Q("Help"));
    EXPECT_EQ(window.mniPlainItem->text(), Q("Exit"));
    EXPECT_EQ(window.edtName->text(), Q("Name"));
    EXPECT_EQ(window.windowTitle(), Q("Settings"));
    // Writing the label's empty text back would have cleared its pixmap.
    EXPECT_FALSE(window.lbPicture->pixmap().isNull());
}

TEST_F(TranslateFormTest, LooksEachTextUpOnceSoNoTranslationIsCollected)
{
    languages.LanguageIndex = 1;
    lvwSubs.TranslateForm(window);
    // Only the text absent from German is collected, as an identity entry ready to be filled in.
    EXPECT_EQ(langConsts.UntranslatedTexts,
              QStringList({Q("<Unlisted column>=<Unlisted column>")}));
}

TEST_F(TranslateFormTest, TreesWithoutColumnCaptionsGiveNoNumberToTranslate)
{
    QWidget form;
    QTreeWidget tree(&form); // its one column is captioned "1" by default
    // With the header hidden, the default caption 1 is not shown. In both languages it must stay 1
    // and never be collected.
    tree.setHeaderHidden(true);
    for (const qint32 language : {0, 1}) {
        languages.LanguageIndex = language;
        lvwSubs.TranslateForm(form);
        EXPECT_EQ(tree.headerItem()->text(0), Q("1"));
    }
    EXPECT_EQ(langConsts.UntranslatedTexts, QStringList());
}

TEST_F(TranslateFormTest, SwitchingToGermanAndBackRestoresTheEnglishCaptions)
{
    const QStringList english = Captions();
    SwitchTo(1);
    EXPECT_EQ(window.btnConnect->text(), Q("Verbinden"));
    SwitchTo(0);
    EXPECT_EQ(Captions(), english);
    // Back in English, the reverse dictionary is the English list again.
    EXPECT_EQ(languages.ReverseDictionary, EnglishSample());
    // A second round trip must still work, including the spaced " von " header.
    SwitchTo(1);
    EXPECT_EQ(window.mniFile->title(), Q("Datei"));
    EXPECT_EQ(window.grdFiles->horizontalHeaderItem(1)->text(), Q(" von "));
}

TEST_F(TranslateFormTest, InstallsItselfAsTheProgramWideTranslation)
{
    languages.LanguageIndex = 1;
    // This lookup works without any TranslateForm call: the fixture's TLvwSubs installed it when
    // it was built.
    EXPECT_EQ(Translate(Q("Connect")), Q("Verbinden"));
    ASSERT_TRUE(vardomel::HasFormTranslator());

    TAboutBox holder;
    holder.ProductCaption = Q("Vardomel @ Orvelle");
    holder.VersionLabel = Q("v.303/5");
    TAboutBoxForm about(holder);
    // No TranslateForm is called here. FormShow itself must apply the installed translation, since
    // the Exit button appears in German.
    about.FormShow();
    auto* exit = about.findChild<QPushButton*>(Q("btnCancel"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text(), Q("Verlassen"));
    EXPECT_EQ(exit->toolTip(), Q("Schliessen"));
    // the About window's product, version and maker texts are never collected
    EXPECT_EQ(langConsts.UntranslatedTexts, QStringList());
}

// A window of fixed size with a bar of buttons below its content, as the windows have.
class FixedSizeWindowTest : public ::testing::Test
{
protected:
    // Builds a dialog with a label, a group box and a bar of two buttons. Both German captions are
    // far longer than the English ones.
    FixedSizeWindowTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(Q("Name"), &window));
        panel = new QGroupBox(Q("Library"), &window);
        (new QVBoxLayout(panel))->addWidget(new QLabel(Q("Name"), panel));
        // Fixed at 4 pixels more than the English contents need, so the long German title cannot
        // fit and the panel has to grow.
        panel->setFixedWidth(panel->minimumSizeHint().width() + 4);
        layout->addWidget(panel);
        auto* bar = new QWidget(&window);
        auto* buttons = new QHBoxLayout(bar);
        buttons->addWidget(new QPushButton(Q("Close"), bar));
        buttons->addWidget(new QPushButton(Q("Help"), bar));
        layout->addWidget(bar);
    }

    // The least width the window's layout needs for its current captions; it is read again after
    // each translation.
    int Needed() const { return vardomel::LayoutMinimumSize(window).width(); }
    void TranslateTo(qint32 language)
    {
        languages.LanguageIndex = language;
        lvwSubs.TranslateForm(window);
    }

    TemporaryCurrentDir cwd;
    // The English dictionary is empty, so index 0 changes nothing and only the two German entries
    // alter captions.
    SmallLanguages languages{{},
                             {Q("<Close>=<Fenster schliessen und alles vergessen, was war>"),
                              Q("<Library>=<Bibliotheken der Datenbank und noch mehr>")}};
    TLangConsts langConsts;
    TLvwSubs lvwSubs{langConsts, languages.Context()};
    QDialog window;
    QGroupBox* panel = nullptr;
};

TEST_F(FixedSizeWindowTest, GrowsToCaptionsLongerInAnotherLanguageAndNeverShrinks)
{
    // Twenty pixels of slack over what English needs. For example, Needed 200 gives a fixed 220 by
    // 300 that the English pass must keep.
    const QSize designed(Needed() + 20, 300);
    window.setFixedSize(designed);
    const int panelWidth = panel->width();
    TranslateTo(0); // the English captions fit
    EXPECT_EQ(window.size(), designed);
    EXPECT_EQ(panel->width(), panelWidth);

    TranslateTo(1);
    EXPECT_GT(panel->width(), panelWidth); // its title is shown whole
    // The panel grows to exactly its new minimum hint and stays fixed, with minimum and maximum
    // width equal.
    EXPECT_EQ(panel->width(), panel->minimumSizeHint().width());
    EXPECT_EQ(panel->minimumWidth(), panel->maximumWidth());
    EXPECT_GT(window.width(), designed.width());
    // The window grows just to the new need, dropping the 20 pixels of slack, and keeps its height
    // of 300.
    EXPECT_EQ(window.width(), Needed());
    EXPECT_EQ(window.height(), designed.height());
    EXPECT_EQ(window.minimumSize(), window.maximumSize()); // still of fixed size

    const QSize grown = window.size();
    TranslateTo(0);
    // Going back to English keeps the grown size: translation never shrinks a window.
    EXPECT_EQ(window.size(), grown);
}

TEST_F(FixedSizeWindowTest, KeepsADesignTooSmallForItsEnglishCaptionsUntilTheyAreTranslated)
{
    // Ten pixels narrower than English needs. The English pass must not correct this; only German,
    // which needs more, widens it to exactly Needed.
    const QSize designed(Needed() - 10, 300);
    window.setFixedSize(designed);
    TranslateTo(0);
    EXPECT_EQ(window.size(), designed);

    TranslateTo(1);
    EXPECT_EQ(window.width(), Needed());
}

TEST_F(FixedSizeWindowTest, ADialogOfFreeSizeGrowsByTheRoomItsCaptionsNeedMore)
{
    window.setMinimumWidth(Needed());
    window.resize(Needed() + 50, 300);
    const int englishNeeds = Needed();
    TranslateTo(0);
    EXPECT_EQ(window.size(), QSize(englishNeeds + 50, 300));

    TranslateTo(1);
    // A free-size dialog keeps its 50 pixels of slack over the need. For example, needs of 200 and
    // then 260 give widths of 250 and 310.
    EXPECT_EQ(window.width(), Needed() + 50);
    EXPECT_EQ(window.height(), 300);
}

// Runs without the fixture, so TLvwSubs can leave scope in the middle of the test.
TEST(TLvwSubsLifetime, RemovesTheProgramWideTranslationWhenDestroyed)
{
    TemporaryCurrentDir cwd;
    SmallLanguages languages(EnglishSample(), GermanSample());
    languages.LanguageIndex = 1;
    TLangConsts langConsts;
    {
        TLvwSubs lvwSubs(langConsts, languages.Context());
        EXPECT_EQ(Translate(Q("Exit")), Q("Verlassen"));
    }
    // Once the TLvwSubs is gone, Translate returns its text unchanged even though German is still
    // selected.
    EXPECT_EQ(Translate(Q("Exit")), Q("Exit"));
    EXPECT_FALSE(vardomel::HasFormTranslator());
}

TEST(AboutTexts, TheAboutWindowsNoticeIsNeverCollected)
{
    const TLangConsts langConsts;
    // The notice is listed in the same identity form collected texts take, which keeps it out of
    // UntranslatedTexts.
    EXPECT_TRUE(langConsts.NoCollectList.contains(
        DictionaryEntries::IdentityEntry(TAboutBoxForm::CopyrightNotice())));
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before any widget, so it is built before gtest runs the
    // tests.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
