// Bodies, index attributes and stamps kept in the templates window, what Delete takes with
// it, and a new document made in the main window from a template built here.

#include "templatesfixture.h"

#include "data/uBodyFiles.h"
#include "data/uDBpack.h"
#include "platform/ui/filedialogseam.h"

#include "tests/templates/listtexts.h"

#include <QFile>
#include <QTest>

namespace {

using namespace templates;

// Tests what the templates window changes in the archive: uploaded bodies, the attributes of an
// index, stamps, deletions and what they take with them, and a document made in the main window
// from a template built here. Each test logs on as the domain manager, opens the window and builds
// its own templates with New and Edit, so none depends on templates made by another test. Files
// are offered through a file dialog seam and confirmations through the queued Answers. Results are
// read back from the caches, the table files and the blob folder.
constexpr int kTextType = 905;

void SelectTexts(QListWidget& list, const QStringList& texts)
{
    // Earlier selections are cleared first, so only the given texts end up selected; each text
    // must match exactly one item, or the helper stops at the failed assertion.
    list.clearSelection();
    for (const QString& text : texts) {
        const auto items = list.findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        items.front()->setSelected(true);
    }
}

class TemplateChangesTest : public TemplatesTest
{
protected:
    // A file of that many bytes in the work folder, chosen in the next open dialog.
    void ChooseFile(const QString& name, int size)
    {
        // The file is made under the work folder of the test directory and filled with size bytes
        // of 'x'.
        const QString path = Dir.filePath(QStringLiteral("AWork/") + name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();
        // The seam answers any file dialog request with this one path.
        vardomel::FileDialogSeam::Install(
            [path](const vardomel::FileDialogSeam::Request&) { return QStringList{path}; });
    }
    int AttributeCount(int ownerId) const
    {
        // The count comes from the cache, so a removal shows here as soon as the cache drops the
        // row.
        return int(std::count_if(Cache->AttributeCache.begin(), Cache->AttributeCache.end(),
                                 [ownerId](const auto& a) {
                                     return a->ATRMASTERID == ownerId && a->ATRMASTESSNS == 3;
                                 }));
    }
    const TSTAMPATTRS* StampOf(int ownerId, int nth = 0) const
    {
        for (const auto& stamp : Cache->StampCache)
            if (stamp->STMASTERID == ownerId && stamp->STMASTESSNS == 3 && nth-- == 0)
                return stamp.get();
        return nullptr;
    }
    // A new index in the domain with the "Customer" attribute.
    int NewCustomerIndex()
    {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a helper that returns a value;
        // a failed selection is reported and the steps still run.
        EXPECT_TRUE(SelectFolder(DomainId()));
        const int index = New(2);
        // Renaming the index to Customers lets later Edits pick it by that name.
        Edit(0, QStringLiteral("Customers"));
        SelectTexts(*Templates->lbxPars, {QStringLiteral("Customer (Text)")});
        Templates->btnAddFld->click();
        return index;
    }
};

TEST_F(TemplateChangesTest, ADocumentTemplateShowsItsBodyAndKeepsItWhenItsCodeChanges)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int document = New(1);
    ASSERT_EQ(Rows().Key(1), "Upload Document");
    EXPECT_EQ(Rows().Value(1), "Select>");
    EXPECT_EQ(Templates->pnlMand->text(), "Document Template");

    ChooseFile(QStringLiteral("offer.doc"), 24576);
    // Pressing the edit button of row 1 opens the upload dialog, which AnswerWindow runs, and the
    // chosen file becomes the template's body.
    Templates->ledMndatoryEditButtonClick(1);
    EXPECT_TRUE(ModalWindows.contains("TdlgUpload"));
    EXPECT_EQ(Rows().Value(1), "DOC[24576]");
    // The stored body file has the size of the chosen file.
    EXPECT_EQ(QFileInfo(BodyFiles::TemplateBodyFile(Dbpack->BlobFolder, document)).size(), 24576);

    // Changing the code afterwards keeps the body fields of the row.
    Edit(0, QStringLiteral("Offer"));
    const TDOCUMENT* stored = TemplateDocumentRow(document);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->DOCCODELOCAL, QStringLiteral("Offer"));
    EXPECT_EQ(stored->BodyExtension, QStringLiteral("DOC"));
    EXPECT_EQ(stored->BodySize, 24576);
    EXPECT_EQ(Rows().Value(1), "DOC[24576]");

    // A shortcut to it shows the body, and "<blank>" for the missing index.
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int folderTemplate = New(0);
    ASSERT_TRUE(SelectTemplate(folderTemplate));
    // From a folder template, action 3 with the entry Offer makes a shortcut to the document
    // template, at level 15.
    New(3, QStringLiteral("Offer"));
    EXPECT_EQ(Templates->SelectionLevel, 15);
    EXPECT_EQ(Templates->pnlMand->text(), "Shortcut to Document Template");
    ASSERT_EQ(Rows().RowCount(), 3);
    EXPECT_EQ(Rows().Value(0), "Offer");
    EXPECT_EQ(Rows().Key(1), "Document file");
    EXPECT_EQ(Rows().Value(1), "DOC[24576]");
    EXPECT_EQ(Rows().Value(2), "<blank>");
}

TEST_F(TemplateChangesTest, IndexAttributesMoveBetweenAvailableAndIncluded)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int index = New(2);
    // The shared definitions and those of the domain's library, by name.
    EXPECT_EQ(ListTexts(*Templates->lbxPars),
              (QStringList{"Contract no. (Text)", "Customer (Text)"}));
    EXPECT_TRUE(ListTexts(*Templates->lbxAttrs).isEmpty());

    SelectTexts(*Templates->lbxPars, {QStringLiteral("Customer (Text)")});
    Templates->btnAddFld->click();
    EXPECT_EQ(ListTexts(*Templates->lbxAttrs), QStringList{"Customer (Text)"});
    EXPECT_EQ(ListTexts(*Templates->lbxPars), QStringList{"Contract no. (Text)"});
    // Adding writes one attribute row for the index, both to the cache and to the attributes table
    // file.
    ASSERT_EQ(AttributeCount(index), 1);
    const auto attribute = std::find_if(Cache->AttributeCache.begin(), Cache->AttributeCache.end(),
                                        [index](const auto& a) { return a->ATRMASTERID == index; });
    EXPECT_EQ((*attribute)->ATRGRPPAGE, 12);
    EXPECT_EQ((*attribute)->ATRKIND, kTextType);
    EXPECT_EQ((*attribute)->ATRPREFKS, QStringLiteral("Customer"));
    EXPECT_TRUE(RowOnDisk(TdmFiles::ATTRIBUTES_FILE, "ATRID", (*attribute)->ATRID));

    SelectTexts(*Templates->lbxAttrs, {QStringLiteral("Customer (Text)")});
    // Removing deletes the attribute row and puts the definition back in the available list, in
    // its order.
    Templates->btnDelFld->click();
    EXPECT_TRUE(ListTexts(*Templates->lbxAttrs).isEmpty());
    EXPECT_EQ(ListTexts(*Templates->lbxPars),
              (QStringList{"Contract no. (Text)", "Customer (Text)"}));
    EXPECT_EQ(AttributeCount(index), 0);
}

TEST_F(TemplateChangesTest, AnIndexHasAtMostTwoStampsAndApplyStoresTheChosenAction)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int index = New(2);
    // Three presses show that the third one makes no stamp.
    for (int i = 0; i < 3; ++i)
        Templates->btnNewStamp->click();
    EXPECT_EQ(Templates->lvwFldVisas->topLevelItemCount(), 2);
    ASSERT_NE(StampOf(index, 1), nullptr);
    EXPECT_EQ(StampOf(index, 2), nullptr) << "a third stamp is not made";
    EXPECT_EQ(Templates->CurrentStamp.STLABELID, 2201) << "the new stamp is selected";
    EXPECT_EQ(Templates->cbLabel->currentText(), "Approve");

    // The stamp id is kept so the same stamp can be looked up in the cache after each apply.
    const int stampId = Templates->CurrentStamp.STATTRID;
    Templates->cbLabel->setCurrentIndex(-1);
    Templates->btnUpdStamp->click();
    const TSTAMPATTRS* applied = FindStampById(Cache->StampCache, stampId);
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(applied->STLABELID, 2204) << "no action chosen";
    EXPECT_EQ(applied->STPOSITIONID, 2401);

    Templates->cbLabel->setCurrentIndex(Templates->cbLabel->findText("Sign"));
    Templates->btnUpdStamp->click();
    EXPECT_EQ(FindStampById(Cache->StampCache, stampId)->STLABELID, 2202);

    // btnDelValue removes the selected stamp, which leaves one stamp in the list and no current
    // stamp, id -1.
    Templates->btnDelValue->click();
    EXPECT_EQ(FindStampById(Cache->StampCache, stampId), nullptr);
    EXPECT_EQ(Templates->lvwFldVisas->topLevelItemCount(), 1);
    EXPECT_EQ(Templates->CurrentStamp.STATTRID, -1);
}

TEST_F(TemplateChangesTest, DeletingAFolderTemplateTakesItsContentsAndTheShortcutsToIt)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int doomed = New(0);
    Edit(0, QStringLiteral("Doomed"));
    // New(0) from a selected template makes a sub-folder and selects it, so the New(2) below makes
    // a document inside that sub-folder, not an index.
    const int subFolder = New(0);
    const int inside = New(2);
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int other = New(0);
    // Action 1 from the other folder template, with Doomed chosen, makes a folder shortcut to
    // Doomed.
    const int shortcut = New(1, QStringLiteral("Doomed"));
    ASSERT_GT(shortcut, 0);

    ASSERT_TRUE(SelectTemplate(doomed));
    // Answers queues the reply to the next message box; answering Abort first shows that nothing
    // is deleted.
    Answers = {Box::AnswerAbort};
    // The key click reaches the tree's Delete handling only with the window active and the tree
    // focused.
    Templates->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Templates.get(), 2000));
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "You are about to delete  template folder \"Doomed\"");
    EXPECT_NE(TemplateRow(doomed), nullptr) << "Abort deletes nothing";

    Answers = {Box::AnswerYes};
    Templates->btnRemove->click();
    // The sub-folder and the shortcut held by another template go with Doomed, from the cache and
    // from the table file alike.
    for (int id : {doomed, subFolder, shortcut}) {
        EXPECT_EQ(TemplateRow(id), nullptr) << id;
        EXPECT_FALSE(RowOnDisk(TdmFiles::TEMPLATES_FILE, "TEMPLID", id)) << id;
    }
    EXPECT_EQ(TemplateDocumentRow(inside), nullptr);
    EXPECT_NE(TemplateRow(other), nullptr);
    EXPECT_EQ(Templates->SelectionLevel, 1) << "the holder is selected";
    EXPECT_EQ(Tree().currentItem(), Node(kArchiveFolderNode, DomainId()));
}

TEST_F(TemplateChangesTest, DeletingAnIndexInUseSaysHowManyUseItAndAsks)
{
    LogOnManager();
    OpenTemplates();
    // The index gets two users below: a document template through row 2 and a folder template
    // through row 4.
    const int index = NewCustomerIndex();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int document = New(1);
    Edit(2, QStringLiteral("Customers"));
    ASSERT_EQ(TemplateDocumentRow(document)->DOCKINDID, index);
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int folderTemplate = New(0);
    Edit(4, QStringLiteral("Customers"));
    ASSERT_EQ(TemplateRow(folderTemplate)->FOLDCATEGORY, index);

    ASSERT_TRUE(SelectTemplate(index));
    Answers = {Box::AnswerAbort};
    Templates->btnRemove->click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].Text.startsWith("You are about to delete  index \"Customers\""));
    EXPECT_TRUE(Boxes[0].Text.contains("used by 2 templates")) << Boxes[0].Text.toStdString();
    EXPECT_NE(TemplateRow(index), nullptr);

    Answers = {Box::AnswerYes};
    Templates->btnRemove->click();
    // Yes deletes the index together with each template that uses it, and the document's body file
    // as well.
    EXPECT_EQ(TemplateRow(index), nullptr);
    EXPECT_EQ(AttributeCount(index), 0) << "its attributes left the cache with it";
    EXPECT_EQ(TemplateRow(folderTemplate), nullptr);
    EXPECT_EQ(TemplateDocumentRow(document), nullptr);
    EXPECT_FALSE(QFile::exists(BodyFiles::TemplateBodyFile(Dbpack->BlobFolder, document)));
}

TEST_F(TemplateChangesTest, DeletingADocumentShortcutInASubFolderLeavesTheSubFolderSelected)
{
    LogOnManager();
    OpenTemplates();
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int target = New(1);
    Edit(0, QStringLiteral("Target"));
    ASSERT_TRUE(SelectFolder(DomainId()));
    New(0);
    const int subFolder = New(0);
    // Target sits in the domain, and the shortcut is made from a sub-folder of a new folder
    // template, at level 16.
    const int shortcut = New(3, QStringLiteral("Target"));
    ASSERT_EQ(Templates->SelectionLevel, 16);

    // With its target gone from the cache the text names the target's id.
    const TDOCUMENT* cachedTarget = TemplateDocumentRow(target);
    ASSERT_NE(cachedTarget, nullptr);
    // The row is copied before removal because cachedTarget points into the cache that
    // RemoveDocument changes.
    TDOCUMENT kept;
    kept.CopyDocument(*cachedTarget);
    RemoveDocument(Cache->TemplateDocumentCache, kept);
    Answers = {Box::AnswerYes};
    Templates->btnRemove->click();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QStringLiteral("You are about to delete  Shortcut to Document with id "
                                            "\"%1\"")
                                 .arg(target));
    EXPECT_EQ(TemplateDocumentRow(shortcut), nullptr);
    // The sub-folder that held the shortcut stays selected, at level 3.
    EXPECT_EQ(Templates->SelectionLevel, 3);
    EXPECT_EQ(Templates->SubFolder.FOLDID, subFolder);
    EXPECT_NE(TemplateDocumentRow(target), nullptr) << "the reloaded cache has the target again";
}

// The whole road: a document template with a body and an index attribute made in the window,
// then a document made from it with the main window's New.
TEST_F(TemplateChangesTest, ANewDocumentFromTheTemplateTakesItsBodyAndItsIndexAttribute)
{
    LogOnManager();
    OpenTemplates();
    const int index = NewCustomerIndex();
    ASSERT_EQ(AttributeCount(index), 1);
    ASSERT_TRUE(SelectFolder(DomainId()));
    const int document = New(1);
    Edit(0, QStringLiteral("Offer"));
    Edit(2, QStringLiteral("Customers"));
    ChooseFile(QStringLiteral("offer.doc"), 2048);
    Templates->ledMndatoryEditButtonClick(1);
    ASSERT_EQ(Rows().Value(1), "DOC[2048]");
    // Cancel closes the window, and releasing it leaves only the main window for the rest of the
    // test.
    Templates->btnCancelClick();
    Templates.reset();

    // The main window gets the factories for making from a template, so its New folder button
    // opens the chooser that AnswerChooser answers.
    WindowFactories factories;
    factories.NewFromTemplate = NewFromTemplateFactory();
    factories.PasteTemplate = TemplatePasteFactory();
    Window->SetWindowFactories(std::move(factories));
    CommandsTest::SelectFolder({"Main library", "NORDA", "Projects"});
    const int folder = Cache->CurrentFolder.FOLDID;
    // Action 1 with the entry Offer chooses the document template built above.
    ChooserAction = 1;
    ChooserEntry = QStringLiteral("Offer");
    Click("btnNewFolder");

    const TDOCUMENT* made = CachedDocument(QStringLiteral("Offer"), folder);
    ASSERT_NE(made, nullptr);
    // A new document row is made rather than the template row being reused; it takes the
    // template's body and the Customer attribute.
    EXPECT_NE(made->DOCID, document);
    EXPECT_EQ(made->BodyExtension, QStringLiteral("DOC"));
    EXPECT_EQ(made->BodySize, 2048);
    const auto attribute =
        std::find_if(Cache->AttributeCache.begin(), Cache->AttributeCache.end(),
                     [made](const auto& a) { return a->ATRMASTERID == made->DOCID; });
    ASSERT_NE(attribute, Cache->AttributeCache.end());
    EXPECT_EQ((*attribute)->ATRPREFKS, QStringLiteral("Customer"));
}

} // namespace
