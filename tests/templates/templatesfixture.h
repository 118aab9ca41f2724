/*
 * Fixture for the templates window tests. It extends the commands fixture and builds a
 * TfrmTemlateSys over the shared Cache, Package and Pics, then drives it through its tree, its
 * detail-row editor and its New chooser. SetUp routes each modal dialog to AnswerWindow, which
 * answers the chooser from ChooserAction and ChooserEntry, so those two fields must be set before
 * New is pressed; New does that itself. The helpers read results back from the window's selection
 * state and from the template caches, so they see what was stored and not only what is shown.
 */
#pragma once

#include "tests/commands/commandsfixture.h"

#include "client/common/program.h"
#include "client/dialogs/uDlgNewTemplt.h"
#include "client/dialogs/uDlgUpload.h"
#include "client/templates/uFrmTemlateSys.h"
#include "data/uRecordLists.h"
#include "platform/core/messageseam.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace Box = vardomel::MessageBoxSeam;

// The demo archive with the templates window over the program's objects. The New chooser is
// answered with ChooserAction and ChooserEntry; the transfer dialog runs its copy.
class TemplatesTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // Only the chooser and the upload dialog get an answer; any other modal dialog is rejected
        // without being run.
        AnswerWindow = [this](QDialog& dialog) {
            if (auto* chooser = qobject_cast<TdlgNewTemplt*>(&dialog))
                return AnswerChooser(*chooser);
            if (qobject_cast<TdlgUpload*>(&dialog))
                return dialog.exec();
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        // The window is released before the base teardown, while Window, the parent it was built
        // with, is still in place.
        Templates.reset();
        CommandsTest::TearDown();
    }

    void LogOnAs(const char* login, const char* password)
    {
        Login = QString::fromLatin1(login);
        Password = QString::fromLatin1(password);
        Click("btnConnect");
        // On failure the text of the last message box, if any, is printed to show why the connect
        // was refused.
        ASSERT_TRUE(Cache->Connected()) << (Boxes.empty() ? "" : Boxes.back().Text.toStdString());
    }

    // Opens the window as the Templates command would, without its modal loop.
    void OpenTemplates()
    {
        // show() rather than exec() keeps control in the test; the tree is filled when the window
        // is shown.
        Templates = std::make_unique<TfrmTemlateSys>(*Cache, *Package, *Pics,
                                                     *vardomel::Program().LvwSubs, Window.get());
        Templates->show();
    }

    vardomel::TwoPictureTree& Tree() const { return *Templates->trvTemplates; }
    vardomel::ValueListEditor& Rows() const { return *Templates->ledMndatory; }

    QTreeWidgetItem* Node(int kind, int id) const { return Tree().FindItem({kind, id}); }
    // Selects the node like a click; false when the window refuses it.
    bool Select(int kind, int id)
    {
        QTreeWidgetItem* node = Node(kind, id);
        // False both when no node has that kind and id and when SelectItem refuses the node.
        return node && Tree().SelectItem(node);
    }
    bool SelectFolder(int id) { return Select(templates::kArchiveFolderNode, id); }
    bool SelectTemplate(int id) { return Select(templates::kTemplateNode, id); }
    bool SelectTemplateDocument(int id) { return Select(templates::kTemplateDocumentNode, id); }

    const TFOLDER* ArchiveFolder(const QString& code) const
    {
        for (const auto& folder : Cache->FolderCache)
            if (folder->FOLDCODE == code)
                return folder.get();
        // The first folder with that code is returned after a linear search of the folder cache;
        // null when there is none.
        return nullptr;
    }
    int DomainId() const
    {
        const TFOLDER* domain = ArchiveFolder(QStringLiteral("NORDA"));
        // The result is -1 when the demo domain NORDA is missing, so SelectFolder(DomainId()) then
        // finds no node and returns false.
        return domain ? domain->FOLDID : -1;
    }
    const TFOLDER* TemplateRow(int id) const { return Cache->TemplateFolderCache.FindById(id); }
    const TDOCUMENT* TemplateDocumentRow(int id) const
    {
        return Cache->TemplateDocumentCache.FindById(id);
    }
    const TFOLDER* TemplateByCode(const QString& code) const
    {
        for (const auto& row : Cache->TemplateFolderCache)
            if (row->FOLDCODE == code)
                return row.get();
        return nullptr;
    }

    // Presses New and answers the chooser; the id of the row now selected (template or
    // template document by the level), -1 when none.
    int New(int action, const QString& entry = QString())
    {
        ChooserAction = action;
        ChooserEntry = entry;
        Templates->btnNew->click();
        // The id is read from whatever the window now holds, so a New that creates nothing returns
        // the id still selected, not -1.
        return SelectedId();
    }
    int SelectedId() const
    {
        // The selection level picks the record that holds the selected row: levels 2, 31 and 32
        // read TemplateFolder, 3 and 13 read SubFolder, and 4, 5, 6, 15 and 16 read
        // TemplateDocument; any other level, 0 included, gives -1.
        switch (Templates->SelectionLevel) {
        case 2:
        case 31:
        case 32:
            return Templates->TemplateFolder.FOLDID;
        case 3:
        case 13:
            return Templates->SubFolder.FOLDID;
        case 4:
        case 5:
        case 6:
        case 15:
        case 16:
            return Templates->TemplateDocument.DOCID;
        default:
            return -1;
        }
    }
    // Types a value into a row of the detail editor as the user would, and leaves it.
    void Edit(int row, const QString& value)
    {
        Rows().SetValue(row, value);
        // The validate handler is called directly, as leaving the cell would; it is the step the
        // tests rely on to write the row that they then read from the caches.
        Templates->ledMndatoryValidate(row, value);
    }

    int AnswerChooser(TdlgNewTemplt& chooser)
    {
        chooser.cbxActKind->setCurrentIndex(ChooserAction);
        // The change handler is called directly after the index is set, so the chooser reacts to
        // the action before an entry is picked.
        chooser.cbxActKindChange();
        if (!ChooserEntry.isEmpty()) {
            const auto items = chooser.lbxTemplates->findItems(ChooserEntry, Qt::MatchExactly);
            // An entry is picked only when exactly one item matches its text exactly; otherwise
            // the list is left as it is and the state of OK decides.
            if (items.size() == 1) {
                chooser.lbxTemplates->setCurrentItem(items.front());
                chooser.lbxTemplatesClick();
            }
        }
        // A disabled OK means the chooser does not accept this answer, so it is rejected and no
        // row is made.
        if (!chooser.btnOk->isEnabled())
            return int(QDialog::Rejected);
        chooser.btnOk->click();
        return chooser.result();
    }

    // -1 leaves the action combo with no current item until a test sets an action.
    int ChooserAction = -1;
    QString ChooserEntry;
    std::unique_ptr<TfrmTemlateSys> Templates;
};
