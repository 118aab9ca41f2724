#pragma once

#include "data/uClasses.h"
#include "platform/core/datetime.h"

#include <QString>
#include <QStringList>

class TAboutBox;
class TDbpack;
class TfrmArchParameters;
class TlpkgArch;

// What the property editor reads from the rights of the edited object.
struct PropertyRights
{
    bool Manager = false;      // the logged-on employee manages the folder
    bool UpperManager = false; // ...or the folder above, when the folder carries its own group
    bool OwnLock = false;      // the object's row was written last by the logged-on employee
    int StatusIndex = 0;       // life state - 1500
    int RightsCode = 200;      // AccessRightsCode of the object, as cached
};

// What the property editor lets the user do.
struct PropertyPermissions
{
    bool MayChangeStatus = false;
    bool MayEdit = false;
    bool MaySign = false;
    friend bool operator==(const PropertyPermissions&, const PropertyPermissions&) = default;
};

// Open objects are edited by their managers and by users with the writing rights (for an
// object in editing, only by the one who holds it); closed ones only change status, by their
// managers; signing needs the object put up for signature. A folder's rights code never
// counts: only its managers edit it.
PropertyPermissions PermissionsFor(int objectKind, const PropertyRights& rights);

// What the property editor changes in the archive: the edited folder (object kind 4) or
// document (5) with the records it keeps of them, the rights it is edited with, and each
// change written as one operation under the busy flag, after which the session cache is
// reloaded and the records refreshed from it. Results are 0 or more on success, else minus an
// archive error code (for the caller to show); kBusy means nothing was tried.
class PropertyEditing
{
public:
    static constexpr int kFolderObject = 4;
    static constexpr int kDocumentObject = 5;
    static constexpr int kStatusGroup = 15;
    static constexpr int kActionGroup = 22;
    static constexpr int kResultOffset = 100; // an action's code + 100 is its result's
    static constexpr int kFirstAction = 2201;
    // UploadFile: the chosen file is empty ("File length=0").
    static constexpr int kEmptyFile = 0;
    // SignStamp: the password does not match; nothing is written.
    static constexpr int kWrongPassword = -1;

    PropertyEditing(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox);

    int ObjectKind = 0;
    TFOLDER Folder;     // the edited folder, or the folder of the edited document
    TDOCUMENT Document; // the edited document
    TSTAMPATTRS Stamp;  // the selected signature; STATTRID -1 when none
    // Raised by every write that reached the archive; never lowered.
    bool Changed = false;

    // Recomputes the rights and permissions from the session cache.
    void Reload();
    const PropertyRights& Rights() const { return rights_; }
    const PropertyPermissions& Permissions() const { return permissions_; }
    bool IsFolder() const { return ObjectKind == kFolderObject; }
    bool IsDocument() const { return ObjectKind == kDocumentObject; }
    int LifeState() const;
    bool Busy() const;

    // Whether the object may go to the status (a group-15 parameter). A folder is closed
    // only when nothing below it is still open; it is read again first.
    bool CanChangeStatus(const TARCHPARAMETERS& status);

    // Codes, icon and status. texts: "Code1" to "Code4" of a folder, "Code1" of a document;
    // trimmed here. icon -1 keeps the stored one; newState -1 (or any state while the object
    // is not 1503 .. 1507) keeps the life state. kWrongParameters for a text longer than its
    // column.
    int SaveProperties(const QStringList& texts, int icon, int newState);
    // Every column of the attribute row as the record holds it.
    int SaveAttribute(const TATTRIBUTES& attribute);
    // The number of old versions the document keeps (its page-1 attribute of kind 991; 0
    // when missing or negative), and a new number: 0 and nothing written when it is the same.
    int VersionsKept() const;
    int SaveVersionCount(int count);

    struct UploadOutcome
    {
        int Result = 0;     // bytes stored, kEmptyFile, or a negative code
        bool Shown = false; // the negative code was shown already (by the upload road)
    };
    // Stores the file as the document's body (type 1, an old version kept first when the
    // document keeps versions) or thumbnail (2), through the transfer dialog; a body's file
    // path becomes the document's name.
    UploadOutcome UploadFile(const QString& path, int type);

    // Makes the signature with that id the selected one (empty when it is not cached).
    void SelectStamp(int stampId);
    // Changes the selected signature's action, signee and due date.
    int UpdateStamp(int action, int actorId, vardomel::TDateTime dueDate);
    // Whether the logged-on employee is the selected signature's signee.
    bool IsSignee() const;
    // Signs the selected signature with the action when the password (trimmed) is the
    // logon's, letter case counting: the result becomes the action's, the action date now.
    int SignStamp(int action, const QString& password);

private:
    int ActingUser() const;
    int SaveFolder(const QStringList& texts, int icon, int state);
    int SaveDocument(const QStringList& texts, int icon, int state);
    bool FolderMayClose();
    // The selected signature with these columns changed (the signer and time are stamped).
    int WriteStamp(int action, int result, int actorId, vardomel::TDateTime dueDate,
                   vardomel::TDateTime actionDate);
    // Reads the editor's folder again and refreshes the records from the cache.
    void ReloadFolderPart();
    void RefreshRecords();

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
    TAboutBox& aboutBox_;
    TDbpack& dbpack_;
    PropertyRights rights_;
    PropertyPermissions permissions_;
};
