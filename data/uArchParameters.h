#pragma once

#include "data/uClasses.h"
#include "data/uRecordLists.h"
#include "platform/core/datetime.h"

#include <QString>
#include <QStringList>

#include <vector>

class TDbpack;
class TlpkgArch;
struct FolderLists;

// The session cache of both programs (the data part of the hidden form frmArchParameters):
// copies of archive rows for the current logon, the current folder, document and employee,
// the busy flag, and the loaders that fill the caches through the archive package facade.
// Windows never work on the data sets: they work on these copies.
//
// The skin engine, the common file dialogs, the background picture and the file-association
// lookup of the original form are window matters and live with the windows.
class TfrmArchParameters
{
public:
    // Which view of the main window was entered last.
    enum FocusContextValue
    {
        FocusNone = -1,
        FocusFolderTree = 4,
        FocusDocumentList = 5,
        FocusAttributeList = 6,
        FocusSignatureList = 7,
        FocusVersionList = 8,
    };
    enum ActivePaneValue
    {
        PaneNone = -1,
        PaneFolderTree = 1,
        PaneDocumentList = 2,
    };

    // Answers about the first clipboard entry (see ClipboardKind).
    struct ClipboardInfo
    {
        int Count = 0;
        int Kind = -1;      // 1 folder, 2 document, 3 attribute, 4 signature; -1 none
        int OwnerKind = -1; // 1 folder, 2 document (for attributes and signatures); -1 none
        // The cached owner: a folder for owner kind 1, a document for owner kind 2. Valid
        // until the next change of the caches.
        TFOLDER* OwnerFolder = nullptr;
        TDOCUMENT* OwnerDocument = nullptr;
    };

    // Sets the one-row operations' view of the caches into dbpack, reads the host name and
    // builds the language list and reverse dictionary.
    explicit TfrmArchParameters(TDbpack& dbpack);

    // The customer record a domain starts with, as an XML data packet: customer number 101,
    // the domain's id and short name, placeholders in the other fields.
    static QString DefaultCustomerPacket(int domainId, const QString& domainShortName);
    ~TfrmArchParameters();
    TfrmArchParameters(const TfrmArchParameters&) = delete;
    TfrmArchParameters& operator=(const TfrmArchParameters&) = delete;

    // The facade the loaders call; set by TlpkgArch when it is created, cleared when it
    // goes. Without one the folder loaders do nothing.
    void AttachPackage(TlpkgArch* package) { package_ = package; }
    TlpkgArch* Package() const { return package_; }
    TDbpack& Dbpack() const { return dbpack_; }

    // The shared message box: text, dialog type (0 warning, 1 error, 2 information,
    // 3 confirmation), buttons (1 Yes, 2 No, 4 OK, 8 Cancel, 16 Abort) and help context.
    // Returns 6 Yes, 7 No, 1 OK, 2 Cancel or 3 Abort.
    int msgWarning(const QString& text, int dialogType, int buttons, int helpContext = -1) const;
    // Asks before something is removed or overwritten, with the buttons Yes and keepButton
    // (a MessageBoxSeam::Button: Abort or No); keepButton, which removes and overwrites
    // nothing, is the default that Return presses. True only for Yes.
    bool ConfirmRemoval(const QString& question, int keepButton, int dialogType = 0) const;

    // ---- loaders ----
    void LoadFolderChildren(int folderId);
    void LoadSubtree(int folderId);
    void LoadRootFolders();
    // 0 when the folder is (now) cached; -27101 while busy; -27004 when it cannot be
    // reached (missing, or not visible to the logged-on employee).
    int LoadFolderIfMissing(int folderId);
    int LoadDocumentIfMissing(int documentId);
    void LoadSessionData();
    void ReloadParameters();
    void ReloadShowTypes();
    int ReloadTemplateFolders();
    int ReloadTemplateDocs();
    int ReloadAttributeTemplates();
    void ClearSessionCaches();

    // ---- small questions and commands ----
    // Moves the current folder (focus context 4) or document (5) one place up (direction
    // < 0) or down among its siblings, reloads its folder and refreshes the current record.
    void MoveSelected(int direction);
    // "/"-separated codes of the cached chain above and including the folder: "L/D/F/".
    QString BuildFolderPath(int folderId) const;
    ClipboardInfo ClipboardKind() const;

    // True when connected: a user is logged on at the archive operations object.
    bool Connected() const;
    // The seven caches a folder read merges into.
    FolderLists SessionFolderLists();

    // ---- fields ----
    TLangList LanguageList;
    QStringList ReverseDictionary;
    TArchParameterList ParameterCache;
    TDeptmentList DepartmentCache;
    TEmployeeList EmployeeCache;
    TShowTypeList ShowTypeCache;
    TFolderList TemplateFolderCache;
    TDocumentList TemplateDocumentCache;
    TDocumentList SystemDocumentCache;
    TAttributeList SystemAttributeCache;
    TFolderList FolderCache;
    TDocumentList DocumentCache;
    TStampList StampCache;
    TAttributeList AttributeCache;
    TOwnerList OwnerCache;
    TTeamList TeamCache;
    TOwnershipList OwnershipCache;
    // Entries name their document (text: the file it was opened as); never a pointer.
    TDisplayStrings OpenedDocuments;
    // Entries name their folder or document (text: its code).
    TDisplayStrings Bookmarks;
    // Folders, documents, attributes or signatures copied or cut, by kind and id.
    std::vector<RecordRef> ClipboardList;
    int FocusContext = 0;
    int ActivePane = 0;
    TFOLDER CurrentFolder;
    TDOCUMENT CurrentDocument;
    TEMPLOYEE CurrentEmployee;
    bool Busy = false;
    QString WindowsFolder; // no Windows directory here: always empty
    QString HostName;
    vardomel::TDateTime LogonTime = 0;

private:
    void FreeCaches();
    // Reads the chain of folders from folderId up to the first cached ancestor, nearest
    // to that ancestor last; -27004 when a folder of the chain cannot be read.
    int ReadMissingChain(int folderId, TFolderList& chain);
    int MoveCurrentObject(int direction);
    void RefreshCurrentObject();

    TDbpack& dbpack_;
    TlpkgArch* package_ = nullptr;
};

// The busy flag protocol as a scope: sets the flag on creation and clears it on leaving,
// also when the call inside fails. Test the flag first: a scope never waits.
class BusyScope
{
public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};
