#pragma once

#include "client/common/uListViewsFill.h"
#include "data/uLangConsts.h"
#include "data/uTranslate.h"
#include "platform/ui/qttranslation.h"

#include <QString>

#include <functional>

class QLabel;
class TShellExt;
class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace vardomel {
class ValueListEditor;
}

// Shared routines of the client's windows: the interface translation, and the list and tree
// fillers. One program-wide instance is created by the main window after TLangConsts.
class TLvwSubs
{
public:
    // Installs this instance's lookup as the program-wide translation (Translate() of the data
    // layer and the About window's TranslateForm), and Qt's own texts in the current language;
    // the destructor removes them again.
    TLvwSubs(TLangConsts& langConsts, TranslationContext context);
    ~TLvwSubs();
    TLvwSubs(const TLvwSubs&) = delete;
    TLvwSubs& operator=(const TLvwSubs&) = delete;

    // ======================== Interface translation ========================

    // Dynamic property that marks a control standing for the platform's plain (non-skinned)
    // buttons and menus; TranslateForm leaves such controls as they are.
    static constexpr const char* PlainControlProperty = "vardomelPlainControl";
    static void MarkPlain(QObject& control);
    static bool IsPlain(const QObject& control);

    // The text in the current language (see TLangConsts::LookupText).
    QString Translate(const QString& text) const;

    // Rebuilds the reverse dictionary for the current language index.
    void BuildReverseDictionary() const;
    // After a change of the language index: the reverse dictionary and Qt's own texts follow.
    void FollowLanguage();

    // Translates, in place, the captions and hints of the window's controls in the order of
    // their creation: labels, buttons, check and radio boxes, group boxes, tab pages, dock
    // captions, menus and actions (caption and hint), panel hints, and the column headers of
    // lists, trees and grids. Edits, memos, plain controls and the window's own caption are
    // left as they are.
    void TranslateForm(QWidget& form) const;

    // ====================== End of interface translation ======================

    // ======================== List and tree fillers ========================
    //
    // Trees and report-style lists are QTreeWidgets (vardomel::TwoPictureTree where the view
    // shows pictures). Every item names its record by (kind, id) through
    // vardomel::TwoPictureTree::KeyOf, with the kind a RecordKind, and carries its state and
    // image index there too; -1, or an index outside the view's image list, shows no picture.
    // The fillers read the session cache only (see FillSourcesOf).

    // Empties the tree and adds the folders (and, for some kinds, documents) of the TreeKind
    // from its root down; selects the wanted folder (selectType 1) or document (2) and
    // expands it one level. fillingFlag is 1 while the tree is filled.
    QTreeWidgetItem* FillFolderTree(QTreeWidget& tree, const FillSources& cache, int selectType,
                                    int& fillingFlag, int wantedId, int treeKind) const;
    // Adds the folder (none: the root of the kind) and its subtree below the parent node
    // (none: as a new top-level node; otherwise the parent stands for the folder). A folder
    // met a second time (a cycle in the parent links) is left out.
    void AddFolderNodes(QTreeWidget& tree, const FillSources& cache, const TFOLDER* folder,
                        QTreeWidgetItem*& nodeToSelect, int treeKind, int wantedId, int selectType,
                        QTreeWidgetItem* parent) const;

    // Adds the department (none: the root for the logged-on user's category) below the parent
    // (none: as the first top-level node), its child departments and, with employeesFlag 1,
    // its employees. Only adds: the caller empties the tree first.
    void FillDepartmentTree(QTreeWidget& tree, const FillSources& cache, const TDEPTMENT* root,
                            QTreeWidgetItem*& nodeToSelect, int wantedEmployeeId,
                            int wantedDepartmentId, int employeesFlag,
                            QTreeWidgetItem* parent) const;

    void SetupDocumentColumns(QTreeWidget& view, int listKind) const;
    void SetupListColumns(QTreeWidget& view, int listKind) const;
    void SetupClipboardColumns(QTreeWidget& view, const FillSources& cache,
                               int clipboardKind) const;

    // Lists the documents of the folder for the ListKind; the caption shows the folder's code
    // in double quotes. selectDocumentId -1 selects nothing (and lists no versions for 46).
    QTreeWidgetItem* FillDocumentList(QTreeWidget* view, QLabel* caption, const FillSources& cache,
                                      int listKind, int folderId, int selectDocumentId) const;
    // One row per entry of the opened documents (text: the file it was opened as).
    QTreeWidgetItem* FillOpenedDocuments(QTreeWidget* view, const FillSources& cache,
                                         const TDisplayStrings& opened, int selectDocumentId) const;
    // Owner list kinds 11 (group members), 12 and 15 (team rows), 14 (employees); entries of
    // another record kind, or whose record is not cached, are left out.
    QTreeWidgetItem* FillOwnerList(QTreeWidget* view, const FillSources& cache,
                                   const TDisplayStrings& entries, int listKind,
                                   int wantedId) const;

    void FillAttributeList(QTreeWidget* view, const FillSources& cache, const TFOLDER& owner,
                           int page) const;
    void FillAttributeList(QTreeWidget* view, const FillSources& cache, const TDOCUMENT& owner,
                           int page) const;

    // Replaces the editor's rows by one row per attribute of the owner on the page: key
    // ATRPREFKS, the value text, and the attribute's ATRID (an int) as the row's data. Date
    // rows are read-only and edited through their ellipsis button.
    void FillAttributeEditor(vardomel::ValueListEditor& editor, const FillSources& cache,
                             const TFOLDER& owner, int page) const;
    void FillAttributeEditor(vardomel::ValueListEditor& editor, const FillSources& cache,
                             const TDOCUMENT& owner, int page) const;

    // Signature kinds 1 (archive) and 11 (templates); the page is not used.
    void FillSignatureList(QTreeWidget* view, const FillSources& cache, const TFOLDER& owner,
                           int page, int signatureKind) const;
    void FillSignatureList(QTreeWidget* view, const FillSources& cache, const TDOCUMENT& owner,
                           int page, int signatureKind) const;

    // The file type's description for an extension, empty when none is known.
    using TypeDescriber = std::function<QString(const QString& extension)>;
    // Descriptions from the file association lookup (its FileDescription after a lookup).
    static TypeDescriber DescribeTypesWith(TShellExt& shellExt);
    // ShowTypeListMode 1 and 2: one row per extension; 3 and 4: the viewers (3) or editors
    // (4) of the machine for the extension.
    QTreeWidgetItem* FillShowTypeList(QTreeWidget* view, const FillSources& cache,
                                      const QString& extension, const QString& machine, int mode,
                                      int selectShowTypeId,
                                      const TypeDescriber& describeType) const;

    // The first item, depth first, naming a folder, document, stamp or attribute with that
    // id; none for any other kind.
    static QTreeWidgetItem* FindListItem(const QTreeWidget* view, RecordRef record);
    static QTreeWidgetItem* FindListItem(const QTreeWidget* view, const TFOLDER& record);
    static QTreeWidgetItem* FindListItem(const QTreeWidget* view, const TDOCUMENT& record);
    static QTreeWidgetItem* FindListItem(const QTreeWidget* view, const TSTAMPATTRS& record);
    static QTreeWidgetItem* FindListItem(const QTreeWidget* view, const TATTRIBUTES& record);

    // Clipboard rows; the folder and document rows set selected to their item when its id
    // is selectId.
    QTreeWidgetItem* AddClipboardFolderItem(QTreeWidget& view, const FillSources& cache,
                                            const TFOLDER& folder, QTreeWidgetItem*& selected,
                                            int selectId) const;
    QTreeWidgetItem* AddClipboardDocumentItem(QTreeWidget& view, const FillSources& cache,
                                              const TDOCUMENT& document, QTreeWidgetItem*& selected,
                                              int selectId) const;
    QTreeWidgetItem* AddClipboardAttributeItem(QTreeWidget& view, const FillSources& cache,
                                               const TATTRIBUTES& attribute) const;
    QTreeWidgetItem* AddClipboardStampItem(QTreeWidget& view, const FillSources& cache,
                                           const TSTAMPATTRS& stamp) const;

    // ====================== End of list and tree fillers ======================

private:
    // The attribute and signature lists of a folder (isFolder) or a document by its id.
    void FillAttributeListOf(QTreeWidget* view, const FillSources& cache, int ownerId,
                             bool isFolder, int page) const;
    void FillSignatureListOf(QTreeWidget* view, const FillSources& cache, int ownerId,
                             bool isFolder, int signatureKind) const;

    TLangConsts& LangConsts;
    TranslationContext Context;
    vardomel::QtOwnTexts QtTexts;
};
