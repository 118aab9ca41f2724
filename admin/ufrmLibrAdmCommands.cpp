// The libraries window's commands: renaming a library, adding, changing and deleting its
// searchable attributes, creating, removing and measuring libraries, and the main window's
// opener.

#include "admin/ufrmLibrAdm.h"

#include "admin/uLibraryRules.h"
#include "admin/ufrmDomainAdmRules.h"
#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uStorageMeasure.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uRecordLists.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/valuelisteditor.h"

#include <QTableWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace vardomel::admin {

namespace Box = MessageBoxSeam;
using namespace libraries;
using domains::OneUnitOfWork;

namespace {

// The one word used as the code, the name and the group owner's name of every new library.
const QString kNewLibraryWord = QStringLiteral("New library");
constexpr int kDomainsDepartment = 11; // the owner of a new library's group
// Passed for all four of NewOwner's view arguments when a library is created.
constexpr int kMembersView = 210;
// Passed as DeleteFolder's last argument, so the library is deleted as a folder.
constexpr int kAsFolder = 1;
// The EMPMGR value the current employee must have before btnRemoveClick removes anything.
constexpr int kAdministrator = 1307;

// Counts the cached folders whose FOLDMASTERID is parentId; null entries and a folder that is its
// own master are skipped. With the root and three libraries under it, the count for the root is 3.
// This count is both a new library's order and the "still used" test.
int CachedChildren(const TFolderList& folders, int parentId)
{
    return int(std::count_if(folders.begin(), folders.end(), [parentId](const auto& folder) {
        return folder && folder->FOLDMASTERID == parentId && folder->FOLDID != parentId;
    }));
}

} // namespace

// ---- a library's names ----

void TfrmLibrAdm::RenameLibrary(int row, const QString& text)
{
    // Edits a copy, so selectedLibrary_ keeps the stored values to compare against and to show
    // again if the write fails.
    TFOLDER edited;
    edited.CopyFolder(&selectedLibrary_);
    const QString value = text.trimmed();
    QString stored;
    // Rows 0 to 3 are the code, the name and the two extra parameters; any other row changes
    // nothing.
    switch (row) {
    case 0:
        stored = edited.FOLDCODE;
        edited.FOLDCODE = value;
        break;
    case 1:
        stored = edited.FOLDNAME;
        edited.FOLDNAME = value;
        break;
    case 2:
        stored = edited.FOLDPAR3;
        edited.FOLDPAR3 = value;
        break;
    case 3:
        stored = edited.FOLDPAR4;
        edited.FOLDPAR4 = value;
        break;
    default:
        return;
    }
    // Nothing is written when the trimmed text equals the trimmed stored value (for example "Lib "
    // against "Lib"), or when no library is selected (negative id).
    if (value == stored.trimmed() || selectedLibrary_.FOLDID < 0)
        return;
    // The whole folder row is written back with only the one field changed. A result of zero or
    // below is an error code.
    const int result = OneUnitOfWork(dbpack_, cache_.Busy, [&] {
        return dbpack_.UpdateFolder(ActingUser(), edited.FOLDID, edited.FOLDMASTERID,
                                    edited.FOLDSUCSORID, edited.FOLDLIFESTTUS, edited.FOLDCODE,
                                    edited.FOLDNAME, edited.FOLDPAR3, edited.FOLDPAR4,
                                    edited.FOLDLOCORDER, edited.FOLDCATEGORY);
    });
    if (result <= 0) {
        dbpack_.ShowError(result);
        ShowLibrary(); // the stored names come back
        return;
    }
    // Parameters are reloaded before Reselect so the tree and editors show the renamed library by
    // the id that came back.
    cache_.ReloadParameters();
    Reselect(result);
}

// ---- searchable attributes ----

void TfrmLibrAdm::ChangeDataType(int row, const QString& text)
{
    // Only entries of that row's pick list are accepted; other typed text is ignored.
    const QStringList pickList = ledIndex->ItemProps(row).PickList;
    if (!pickList.contains(text))
        return;
    // The first data-type parameter with a nonzero PARAVALUE and this name gives the new type: its
    // PARAID becomes the attribute's PARAVALUE. It is written only when it differs, and the name
    // is kept.
    for (const auto& parameter : cache_.ParameterCache) {
        if (parameter && parameter->PARAGROUP == kDataTypeGroup && parameter->PARAVALUE != 0 &&
            parameter->PARANAME == text) {
            if (parameter->PARAID != selectedAttribute_.PARAVALUE)
                UpdateAttribute(parameter->PARAID, selectedAttribute_.PARANAME);
            return;
        }
    }
}

// Does nothing when the trimmed name is unchanged or no root or library is selected. A name free
// in this library is written and the data type is kept. A taken name is refused and the old name
// is put back in the key cell.
void TfrmLibrAdm::RenameAttribute(int row, const QString& text)
{
    const QString name = text.trimmed();
    if (name == selectedAttribute_.PARANAME.str().trimmed() || !IsRootOrLibrary())
        return;
    if (IsAttributeNameFree(selectedLibrary_.FOLDID, name)) {
        UpdateAttribute(selectedAttribute_.PARAVALUE, name);
        return;
    }
    cache_.msgWarning(Tr("Attribute name \"") + text + Tr("\" is not unique."), Box::Information,
                      Box::Ok);
    // The old name goes back while editorFilling_ is true, which marks the change as the window's
    // own fill and not a user edit.
    editorFilling_ = true;
    ledIndex->SetKey(row, selectedAttribute_.PARANAME);
    editorFilling_ = false;
}

// Rewrites the selected attribute with a new data-type value and name, and keeps its id, group,
// comment and icon. Only negative results are errors here. A result of zero or above is reloaded
// and selected.
void TfrmLibrAdm::UpdateAttribute(int value, const QString& name)
{
    const TARCHPARAMETERS& a = selectedAttribute_;
    const int result = OneUnitOfWork(dbpack_, cache_.Busy, [&] {
        return dbpack_.UpdateParameter(a.PARAID, a.PARAGROUP, value, name, a.PARACOMMENT,
                                       a.PARAICON);
    });
    if (result < 0) {
        dbpack_.ShowError(result);
        FillAttributes(); // the stored attribute comes back
        return;
    }
    ReloadAttribute(result);
}

// Reloads the parameters, selects the attribute again (none when it is gone) and lists them.
void TfrmLibrAdm::ReloadAttribute(int parameterId)
{
    cache_.ReloadParameters();
    if (const TARCHPARAMETERS* attribute = cache_.ParameterCache.FindById(parameterId)) {
        selectedAttribute_.CopyArchParameter(*attribute);
    } else {
        // A missing attribute leaves a blank one with PARAID -1, which btnDeletAttrClick reads as
        // "nothing selected".
        selectedAttribute_.InitArchParameter();
        selectedAttribute_.PARAID = -1;
    }
    FillAttributes();
}

// A negative FreeAttributeId means the group has no free id left, so nothing is added. The new
// attribute gets the default name and type, an empty comment and icon -1, and is then selected.
void TfrmLibrAdm::btnNewAttrClick()
{
    if (!EditorsIdle() || !IsRootOrLibrary())
        return;
    const int libraryId = selectedLibrary_.FOLDID;
    const QString name = DefaultAttributeName(libraryId);
    // One group for creating and listing, whatever id the library's registration row has.
    const int group = AttributeGroupOf(libraryId);
    if (FreeAttributeId(cache_.ParameterCache, group) < 0) {
        cache_.msgWarning(Tr("Total qty of attribute may not exceed 99"), Box::Information,
                          Box::Ok);
        return;
    }
    const int result = OneUnitOfWork(dbpack_, cache_.Busy, [&] {
        return dbpack_.AddParameter(group, kNewAttributeType, name, QString(), -1);
    });
    if (result < 0) {
        dbpack_.ShowError(result);
        return;
    }
    ReloadAttribute(result);
}

void TfrmLibrAdm::btnDeletAttrClick()
{
    if (!EditorsIdle() || selectedAttribute_.PARAID < 0)
        return;
    const QString question =
        Tr("You are about to delete attribute \"") + selectedAttribute_.PARANAME.str() + "\"";
    if (!cache_.ConfirmRemoval(question, Box::Abort))
        return;
    const int id = selectedAttribute_.PARAID;
    const int result = OneUnitOfWork(
        dbpack_, cache_.Busy, [&] { return dbpack_.DeleteParameter(id, cache_.ParameterCache); });
    if (result < 0)
        dbpack_.ShowError(result);
    // Runs even after a failed delete, so the selection is cleared and the list shows the stored
    // state either way.
    ReloadAttribute(-1);
}

// ---- libraries ----

void TfrmLibrAdm::btnNewClick()
{
    // Needs the root folder in the cache, since the new library is created under it.
    if (cache_.Busy || !cache_.FolderCache.FindById(kRootFolder))
        return;
    // The new library goes after the cached ones: with four libraries under the root, its order is
    // 4.
    const int order = CachedChildren(cache_.FolderCache, kRootFolder);
    const int result = OneUnitOfWork(dbpack_, cache_.Busy, [&] {
        // The folder and its owner group are created in one unit of work. The owner is added only
        // for a positive folder id, and NewOwner's result is not checked. The folder id is the
        // result.
        const int folderId =
            dbpack_.NewFolder(ActingUser(), kRootFolder, -1, kLibraryState, kNewLibraryWord,
                              kNewLibraryWord, QString(), QString(), order, kLibraryCategory);
        if (folderId > 0)
            dbpack_.NewOwner(ActingUser(), folderId, kDomainsDepartment, kNewLibraryWord,
                             kMembersView, kMembersView, kMembersView, kMembersView);
        return folderId;
    });
    if (result <= 0) {
        dbpack_.ShowError(result);
        return;
    }
    cache_.ReloadParameters();
    Reselect(result);
    // The new library is named next: the keys go to its first name, not back to New.
    ledLibident->SetCurrentCell(0, vardomel::ValueListEditor::ValueColumn);
    ledLibident->Grid()->setFocus(Qt::OtherFocusReason);
}

// Only an administrator, when the window is idle, may remove a library. Its id must lie in
// [kFirstRemovableLibrary, kLastLibrary] and its life state must be kLibraryState. A library with
// cached children is refused with an error.
void TfrmLibrAdm::btnRemoveClick()
{
    const int id = selectedLibrary_.FOLDID;
    if (cache_.CurrentEmployee.EMPMGR != kAdministrator || cache_.Busy ||
        id < kFirstRemovableLibrary || id > kLastLibrary ||
        selectedLibrary_.FOLDLIFESTTUS != kLibraryState)
        return;
    const QString code = selectedLibrary_.FOLDCODE;
    if (CachedChildren(cache_.FolderCache, id) > 0) {
        cache_.msgWarning(Tr("Library \"") + code + Tr("\" is still used by domains."), Box::Error,
                          Box::Abort);
        return;
    }
    const QString question = Tr("You are about to delete library \"") + code + "\"";
    if (!cache_.ConfirmRemoval(question, Box::Abort))
        return;
    const int result = OneUnitOfWork(dbpack_, cache_.Busy, [&] { return DeleteLibrary(id); });
    if (result < 0) {
        dbpack_.ShowError(result);
        return;
    }
    // The cache drops the folder and reloads the parameters and the root's subtree before the tree
    // is filled again without a selection.
    RemoveFolder(cache_.FolderCache, selectedLibrary_);
    cache_.ReloadParameters();
    cache_.LoadSubtree(kRootFolder);
    ClearSelectedLibrary();
    RefillTree(kRootFolder);
}

// The folder and every parameter row of the library, so that a library created later with
// the same id starts without the old names and attributes.
int TfrmLibrAdm::DeleteLibrary(int libraryId)
{
    // The folder goes first; if that fails, no parameter is touched. The first failing parameter
    // delete stops the loop and its negative code is returned, while earlier deletes stay done.
    const int result = dbpack_.DeleteFolder(ActingUser(), libraryId, kAsFolder);
    if (result < 0)
        return result;
    for (int parameterId : LibraryParameterIds(cache_.ParameterCache, libraryId)) {
        if (const int deleted = dbpack_.DeleteParameter(parameterId, cache_.ParameterCache);
            deleted < 0)
            return deleted;
    }
    return result;
}

// Needs the selected library in the cache. A failed listing of its body files is shown as a
// general database error.
void TfrmLibrAdm::btnUsageClick()
{
    if (cache_.Busy || !cache_.FolderCache.FindById(selectedLibrary_.FOLDID))
        return;
    bool failed = false;
    QStringList bodies = dbpack_.FolderBodyFiles(selectedLibrary_.FOLDID, &failed);
    if (failed) {
        dbpack_.ShowError(TDbpack::kOtherDbError);
        return;
    }
    // The files' sizes are read off the window's thread; other commands wait meanwhile.
    const QString name = selectedLibrary_.FOLDCODE.str();
    MeasureBodyFilesInBackground(*this, cache_.Busy, {std::move(bodies)},
                                 [this, name](const std::vector<TDbpack::BodySizes>& sizes) {
                                     // One list of files was measured, so the first entry of sizes
                                     // is this library's. A negative total is an error code.
                                     const qint64 size = dbpack_.AcceptBodySizes(sizes.front());
                                     if (size < 0) {
                                         dbpack_.ShowError(int(size));
                                         return;
                                     }
                                     const QString text =
                                         Tr("Library \"") + name + Tr("\" consumes ") +
                                         QString::number(size) + QStringLiteral("\r\n") +
                                         Tr(" bytes in Database");
                                     cache_.msgWarning(text, Box::Information, Box::Ok);
                                 });
}

// ---- the main window's command ----

AdminWindowFactories::Opener LibrariesWindowOpener()
{
    // Does nothing unless all three program objects exist. The window lives only for the modal
    // run, and Prepare is called before it is shown.
    return [](QWidget& owner) {
        const ProgramObjects& program = Program();
        if (!program.frmArchParameters || !program.frmPics || !program.LvwSubs)
            return;
        TfrmLibrAdm window(*program.frmArchParameters, *program.frmPics, *program.LvwSubs, &owner);
        window.Prepare();
        ModalSeam::Run(window);
    };
}

} // namespace vardomel::admin
