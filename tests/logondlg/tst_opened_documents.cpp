/*
 * Tests the opened-documents window TfrmDocsOpend against a session cache holding one cached
 * folder and two opened documents, one of which lies in folder 9999, which is not cached. The
 * fixture adds records to FolderCache and DocumentCache and entries to OpenedDocuments, and
 * MakeCurrent copies a cached document into CurrentDocument before the window is built, because
 * the window selects the current document when it opens. Open builds the window into a member and
 * opens it as a user would. List, RowOf and Choose then find rows by the document id stored in
 * each row's key. The tests check the caption and buttons, the rows, readability in the program's
 * style, and what Return and Ignore do to the modal result and to the current document and folder.
 */
#include "demosession.h"

#include "client/dialogs/uFrmDocsOpend.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/steelstyle.h"
#include "platform/ui/twopicturetree.h"
#include "tests/uicontrols/contrast.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int kCachedFolder = 5001;
constexpr int kDocumentInCachedFolder = 7001;
constexpr int kDocumentElsewhere = 7002;

// A session cache holding one folder and two opened documents, one of them in a folder that
// is not cached.
class OpenedDocumentsTest : public DemoSessionTest
{
protected:
    void SetUp() override
    {
        DemoSessionTest::SetUp();
        AddFolder(kCachedFolder, "Contracts");
        AddOpenedDocument(kDocumentInCachedFolder, kCachedFolder, "Lease",
                          "/home/anna/AWork/lease.odt");
        // Folder 9999 is never added, so this document's folder is not cached.
        AddOpenedDocument(kDocumentElsewhere, 9999, "Offer", "/home/anna/AWork/offer.txt");
    }

    void AddFolder(int id, const char* code)
    {
        auto folder = std::make_unique<TFOLDER>();
        folder->FOLDID = id;
        folder->FOLDMASTERID = 11;
        folder->FOLDCODE = code;
        Cache->FolderCache.push_back(std::move(folder));
    }

    void AddOpenedDocument(int id, int folderId, const char* code, const char* file)
    {
        auto document = std::make_unique<TDOCUMENT>();
        document->DOCID = id;
        document->DOCFOLDID = folderId;
        document->DOCCODELOCAL = code;
        Cache->DocumentCache.push_back(std::move(document));
        Cache->OpenedDocuments.push_back({QString::fromLatin1(file), {RecordKind::Document, id}});
    }

    void MakeCurrent(int documentId)
    {
        // FindById's result is used without a check, so only ids added by AddOpenedDocument may be
        // passed here.
        Cache->CurrentDocument.CopyDocument(*Cache->DocumentCache.FindById(documentId));
    }

    TfrmDocsOpend& Open()
    {
        // The window is kept in a member so that List, RowOf and Choose can reach it and it lives
        // until the test or the fixture drops it.
        window = std::make_unique<TfrmDocsOpend>(*Cache, *LvwSubs);
        OpenLikeUser(*window);
        return *window;
    }

    QTreeWidget& List() { return *Child<QTreeWidget>(*window, "lvwDocs"); }

    // Scans the top-level rows in order and returns the first row whose key id equals documentId,
    // or nullptr when there is none.
    QTreeWidgetItem* RowOf(int documentId)
    {
        for (int i = 0; i < List().topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = List().topLevelItem(i);
            if (vardomel::TwoPictureTree::KeyOf(item).Id == documentId)
                return item;
        }
        return nullptr;
    }

    void Choose(int documentId)
    {
        QTreeWidgetItem* row = RowOf(documentId);
        // A fatal assertion in a helper ends only the helper, so the test goes on after a failed
        // Choose unless the caller checks for failures.
        ASSERT_NE(row, nullptr);
        List().setCurrentItem(row);
    }

    // Collects every column's text so that checks do not depend on which column shows the file
    // path.
    static QStringList Cells(const QTreeWidgetItem* item)
    {
        QStringList cells;
        for (int column = 0; column < item->columnCount(); ++column)
            cells << item->text(column);
        return cells;
    }

    std::unique_ptr<TfrmDocsOpend> window;
};

TEST_F(OpenedDocumentsTest, HasItsCaptionAndButtons)
{
    TfrmDocsOpend docs(*Cache, *LvwSubs);
    EXPECT_EQ(docs.windowTitle(), QStringLiteral("Opened documents"));
    EXPECT_TRUE(docs.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* ret = Child<QPushButton>(docs, "btnOK");
    auto* ignore = Child<QPushButton>(docs, "SeSkinButton1");
    ASSERT_NE(ret, nullptr);
    ASSERT_NE(ignore, nullptr);
    EXPECT_EQ(ret->text(), QStringLiteral("Return"));
    EXPECT_TRUE(ret->isDefault());
    EXPECT_EQ(ignore->text(), QStringLiteral("Ignore"));
    // Before the window opens, no document is chosen, so DOCID is at most 0.
    EXPECT_LE(docs.ChosenDocument().DOCID, 0);
}

// Both opened entries get a row, even the one whose folder is not cached, and the current
// document's row is selected and reported by ChosenDocument.
TEST_F(OpenedDocumentsTest, ListsEveryEntryItIsGivenAndChoosesTheCurrentDocument)
{
    MakeCurrent(kDocumentElsewhere);
    Open();
    ASSERT_EQ(List().topLevelItemCount(), 2);
    ASSERT_NE(RowOf(kDocumentInCachedFolder), nullptr);
    ASSERT_NE(RowOf(kDocumentElsewhere), nullptr);
    EXPECT_TRUE(Cells(RowOf(kDocumentInCachedFolder))
                    .contains(QStringLiteral("/home/anna/AWork/lease.odt")));
    EXPECT_TRUE(
        Cells(RowOf(kDocumentElsewhere)).contains(QStringLiteral("/home/anna/AWork/offer.txt")));
    EXPECT_TRUE(RowOf(kDocumentElsewhere)->isSelected());
    EXPECT_EQ(window->ChosenDocument().DOCID, kDocumentElsewhere);
}

// In the program's style the rows' text reads on their background, the chosen row's too:
// of each row's pixels the one that stands out most from the row's background must stand out
// as text must.
TEST_F(OpenedDocumentsTest, RowsAreReadableInTheProgramsStyle)
{
    MakeCurrent(kDocumentElsewhere);
    // The program's palette from the start, as the program sets it before any window.
    const QPalette testsPalette = QApplication::palette();
    QApplication::setPalette(vardomel::SteelPalette());
    const auto restore = qScopeGuard([testsPalette] { QApplication::setPalette(testsPalette); });
    window = std::make_unique<TfrmDocsOpend>(*Cache, *LvwSubs);
    std::unique_ptr<QStyle> steel = vardomel::CreateSteelStyle();
    // Setting a widget's style does not reach its existing children in Qt, so every child is given
    // the style as well.
    window->setStyle(steel.get());
    for (QWidget* child : window->findChildren<QWidget*>())
        child->setStyle(steel.get());
    OpenLikeUser(*window);
    ASSERT_TRUE(RowOf(kDocumentElsewhere)->isSelected());
    ASSERT_FALSE(RowOf(kDocumentInCachedFolder)->isSelected());

    // The grab is taken after both row states have been asserted: the current document's row is
    // selected and the other row is not.
    const QImage drawn = List().viewport()->grab().toImage();
    for (const int document : {kDocumentElsewhere, kDocumentInCachedFolder}) {
        const QRect row = List().visualItemRect(RowOf(document)).intersected(drawn.rect());
        ASSERT_FALSE(row.isEmpty());
        // The background is sampled 3 pixels in from the row's right edge, at its vertical middle.
        const QColor background = drawn.pixelColor(row.right() - 3, row.center().y());
        // Starting at 1 means a row drawn all in its background colour stays at 1 and fails the
        // check.
        double strongest = 1;
        // The 2-pixel margins keep the row's edge pixels out of the scan.
        for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
            for (int x = row.left() + 2; x < row.right() - 1; ++x)
                strongest = std::max(strongest, ContrastRatio(drawn.pixelColor(x, y), background));
        EXPECT_GE(strongest, kReadableContrast)
            << "document " << document << " on " << background.name().toStdString();
    }
    window->close();
    // The window is destroyed here, while steel still lives, because the window and its children
    // were given that style's pointer.
    window.reset();
}

// With no row chosen, Return neither closes the window nor changes the current document.
TEST_F(OpenedDocumentsTest, ReturnWithNothingChosenKeepsTheWindowOpen)
{
    Open();
    EXPECT_TRUE(List().selectedItems().isEmpty());
    Click(*window, "btnOK");
    EXPECT_TRUE(window->isVisible());
    EXPECT_LE(Cache->CurrentDocument.DOCID, 0);
}

// Return on a document whose folder is cached closes the window with Accepted and makes that
// document and its folder current.
TEST_F(OpenedDocumentsTest, ReturnMakesTheChosenDocumentCurrentAndClosesWithOk)
{
    MakeCurrent(kDocumentElsewhere);
    Open();
    Choose(kDocumentInCachedFolder);
    Click(*window, "btnOK");
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Cache->CurrentDocument.DOCID, kDocumentInCachedFolder);
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, kCachedFolder);
}

// Return on a document whose folder is not cached closes the window with Rejected and leaves no
// current document.
TEST_F(OpenedDocumentsTest, ReturnOnDocumentWhoseFolderIsNotCachedLetsTheLogOffGoOn)
{
    Open();
    Choose(kDocumentElsewhere);
    Click(*window, "btnOK");
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(window->isVisible());
    EXPECT_LE(Cache->CurrentDocument.DOCID, 0);
}

// Ignore closes the window with Rejected and keeps the previous current document and folder, even
// though another row was chosen.
TEST_F(OpenedDocumentsTest, IgnoreClosesWithCancel)
{
    MakeCurrent(kDocumentElsewhere);
    const int folderBefore = Cache->CurrentFolder.FOLDID;
    Open();
    Choose(kDocumentInCachedFolder);
    Click(*window, "SeSkinButton1");
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(Cache->CurrentFolder.FOLDID, folderBefore);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, kDocumentElsewhere);
}

TEST_F(OpenedDocumentsTest, RunAnswersTheModalResult)
{
    // The first row is the lease document, so Run returns Accepted and makes document 7001
    // current.
    vardomel::ModalSeam::Install([this](QDialog& dialog) {
        OpenLikeUser(dialog);
        auto* list = Child<QTreeWidget>(dialog, "lvwDocs");
        list->setCurrentItem(list->topLevelItem(0));
        Click(dialog, "btnOK");
        return dialog.result();
    });
    EXPECT_EQ(TfrmDocsOpend::Run(*Cache, *LvwSubs, nullptr), QDialog::Accepted);
    EXPECT_EQ(Cache->CurrentDocument.DOCID, kDocumentInCachedFolder);
}

} // namespace
