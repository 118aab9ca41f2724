#include "viewerfixture.h"

#include "client/dialogs/uFrmViewSettings.h"
#include "client/common/uListViews.h"
#include "data/uLangConsts.h"
#include "platform/ui/filedialogseam.h"
#include "platform/ui/valuelisteditor.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// The window over the demo archive's registrations (.TXT, .RTF and .JPG for every computer,
// .PDF with a program), with the file dialog answering ChosenFile.
class ViewSettingsTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        cache().ReloadShowTypes();
        lvwSubs = std::make_unique<TLvwSubs>(
            langConsts,
            TranslationContext{cache().LanguageList, cache().ReverseDictionary, languageIndex});
        vardomel::FileDialogSeam::Install([this](const vardomel::FileDialogSeam::Request& r) {
            DialogFolders << r.folder;
            return ChosenFile.isEmpty() ? QStringList() : QStringList{ChosenFile};
        });
        window = std::make_unique<TfrmViewSettings>(cache(), *lvwSubs);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        vardomel::FileDialogSeam::Install({});
        ViewerTest::TearDown();
    }

    void SelectType(const QString& extension)
    {
        auto* list = window->findChild<QTreeWidget*>("lvwFileTypes");
        const QList<QTreeWidgetItem*> found = list->findItems(extension, Qt::MatchFixedString);
        ASSERT_EQ(found.size(), 1) << extension.toStdString();
        list->clearSelection();
        found.front()->setSelected(true);
    }
    vardomel::ValueListEditor& Grid(const char* name)
    {
        return *window->findChild<vardomel::ValueListEditor*>(name);
    }
    // The archive's registrations of the extension, as its table holds them now.
    std::vector<TSHOWTYPE> Stored(const QString& extension)
    {
        TShowTypeList rows;
        pack().SelectByFilter(TDbpack::SHOWTYPES_CODE, QStringLiteral("SHID <> -1"), rows);
        std::vector<TSHOWTYPE> matching;
        for (const auto& row : rows) {
            if (row->SHEXTENT.str().trimmed().compare(extension, Qt::CaseInsensitive) == 0) {
                matching.emplace_back();
                matching.back().CopyShowType(*row);
            }
        }
        return matching;
    }

    TLangConsts langConsts;
    qint32 languageIndex = 0;
    std::unique_ptr<TLvwSubs> lvwSubs;
    std::unique_ptr<TfrmViewSettings> window;
    QString ChosenFile;
    QStringList DialogFolders;
};

TEST_F(ViewSettingsTest, AnEveryComputerTypeGetsThisComputersEditor)
{
    SelectType(".TXT");
    EXPECT_TRUE(
        window->findChild<QGroupBox*>("grpSelExt")->title().startsWith("Document type: .TXT ["));
    EXPECT_EQ(Grid("ledViewers").Key(0), "System Default");
    EXPECT_EQ(Grid("ledViewers").Value(0), "Internal");
    EXPECT_EQ(Grid("ledEditors").Key(0), "Default");
    EXPECT_EQ(Grid("ledEditors").Value(0), "Unavailable");

    ChosenFile = RecordingProgram();
    Q_EMIT Grid("ledEditors").EditButtonClicked(0);
    const std::vector<TSHOWTYPE> stored = Stored(".TXT");
    ASSERT_EQ(stored.size(), 2u);
    const TSHOWTYPE& own = stored[1];
    EXPECT_EQ(own.SHMACHINE.str(), cache().HostName.trimmed().toUpper());
    EXPECT_EQ(own.SHCLIENTID, -1);
    EXPECT_EQ(own.SHKIND, 701);
    EXPECT_EQ(own.SHEDEDITOR.str(), ChosenFile);
    EXPECT_EQ(Grid("ledEditors").Key(0), "Client Default");
    EXPECT_EQ(Grid("ledEditors").Value(0), ChosenFile);
    EXPECT_EQ(Grid("ledViewers").Key(0), "System Default");
    // The built-in viewer still shows the type, and the editor now edits it.
    const ShowKindChoice kind = FindShowKind(cache().ShowTypeCache, cache().HostName, ".TXT");
    EXPECT_EQ(kind.Kind, ShowRichText);
    EXPECT_EQ(kind.EditorPath, ChosenFile);
}

TEST_F(ViewSettingsTest, AddingAnEditorNeedsTheDefaultEditorFirst)
{
    SelectType(".PDF");
    window->findChild<QTabWidget*>("pgsEditors")->setCurrentIndex(1);
    EXPECT_EQ(window->findChild<QPushButton*>("btnAdd")->text(), "Add editor");
    EXPECT_EQ(window->findChild<QPushButton*>("btnDelViewer")->text(), "Delete editor");
    ChosenFile = RecordingProgram();
    // The demo's .PDF registration is every computer's: there is no own default editor.
    const size_t before = Stored(".PDF").size();
    window->findChild<QPushButton*>("btnAdd")->click();
    EXPECT_EQ(Stored(".PDF").size(), before);
    EXPECT_TRUE(Messages.empty()) << "no own default registration at all: nothing happens";

    Q_EMIT Grid("ledEditors").EditButtonClicked(0); // the default editor first
    window->findChild<QPushButton*>("btnAdd")->click();
    ASSERT_EQ(Stored(".PDF").size(), before + 2);
    EXPECT_EQ(Grid("ledEditors").RowCount(), 2);
    EXPECT_EQ(Grid("ledEditors").Key(1), "New editor");

    // The list now shows this computer's registration: removing the type takes it and its
    // editor, and leaves every computer's.
    window->findChild<QPushButton*>("btnDelShowType")->click();
    EXPECT_EQ(Stored(".PDF").size(), before);
    SelectType(".PDF");
    EXPECT_EQ(Grid("ledViewers").Key(0), "System Default");
    EXPECT_EQ(Grid("ledEditors").RowCount(), 1);
    // Every computer's registration is not removed from here.
    window->findChild<QPushButton*>("btnDelShowType")->click();
    EXPECT_EQ(Stored(".PDF").size(), before);
}

TEST_F(ViewSettingsTest, ANewTypeTheDesktopDoesNotKnowIsRegisteredWithoutProgram)
{
    ChosenFile = disk.filePath("sample.qqzz");
    window->findChild<QPushButton*>("btnNewExtent")->click();
    const std::vector<TSHOWTYPE> stored = Stored(".qqzz");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].SHKIND, -1);
    EXPECT_TRUE(stored[0].SHCOMMAND.str().trimmed().isEmpty());
    EXPECT_EQ(window->SelectedRegistration().SHID, stored[0].SHID);
    EXPECT_EQ(Grid("ledViewers").Key(0), "Client Default");

    // Its own row can be removed again; the grids then show no type.
    window->findChild<QPushButton*>("btnDelShowType")->click();
    EXPECT_TRUE(Stored(".qqzz").empty());
    EXPECT_EQ(window->SelectedRegistration().SHID, TSHOWTYPE().SHID);
    EXPECT_EQ(Grid("ledViewers").Value(0), "Unavailable");
    EXPECT_EQ(Grid("ledEditors").Value(0), "Unavailable");
    // Choosing a program starts in the desktop's program folder.
    SelectType(".TXT");
    ChosenFile.clear();
    Q_EMIT Grid("ledEditors").EditButtonClicked(0);
    ASSERT_FALSE(DialogFolders.isEmpty());
    EXPECT_FALSE(DialogFolders.back().isEmpty());
}

} // namespace
