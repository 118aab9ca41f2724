#pragma once

// The windows the main window's commands open, reached through one factory each. A window
// that is not built yet has an empty factory, and the commands that need it stay disabled
// (see MissingWindowSlots). Start-up installs the factories into WindowFactoriesOfProgram()
// before the main window is made; a window made earlier takes new ones through
// TfrmARCHIVE::SetWindowFactories.

#include "data/uClasses.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// One entry of a "View with..." or "Edit document with..." menu.
struct ShowTypeEntry
{
    QString Text;
    int ShowTypeId = -1; // SHID
};

// The built-in viewer (frmBrlndVewer): one window for the whole program.
class ViewerWindow
{
public:
    virtual ~ViewerWindow() = default;
    virtual QWidget& Form() = 0;
    // Shows a copy of the document.
    virtual void ShowDocument(const TDOCUMENT& document) = 0;
    // Opens a working copy of the document for editing; true when it was started.
    virtual bool EditAsFile(int documentId) = 0;
    // The viewers (mode 1) or editors (mode 2) registered for the document's body.
    virtual std::vector<ShowTypeEntry> ListShowTypes(const TDOCUMENT& document, int mode) = 0;
    virtual void OpenAsShowType(int documentId, int body, int showTypeId, int mode) = 0;
};

// The clipboard window (frmShowClip): one window for the whole program.
class ClipboardWindow
{
public:
    virtual ~ClipboardWindow() = default;
    virtual QWidget& Form() = 0;
    // Empties its list and the session cache's ClipboardList.
    virtual void ClearClipboard() = 0;
    // Lists the entries of ClipboardList.
    virtual void ShowClipboard() = 0;
    // Set: a paste moves the entries; clear: it copies them.
    virtual void SetMoveFlag(bool move) = 0;
    // Pastes into the current folder or document; true when something was pasted.
    virtual bool PasteClipboard() = 0;
};

// What the new-object chooser (TdlgNewTemplt, archive mode 11) answers.
struct TemplateChoice
{
    int ModalResult = 0; // 1 OK
    int Kind = -1;       // 23 folder template, 24 document template
    int Id = -1;
};

// What the property editor (TfrmEditEss) and the access window (TfrmAssingments) answer: the
// folder and document as they left the window.
struct ObjectWindowOutcome
{
    int ModalResult = 0; // 1 OK
    bool Changed = false;
    TFOLDER Folder;
    TDOCUMENT Document;
};

// How the search window (TfrmEQsearch) starts.
enum class SearchStart
{
    Search,       // BuildLocalData over the subtree of the current folder
    LoadSnapshot, // LoadDataset of a saved result set
};

struct WindowFactories
{
    using ObjectWindow = std::function<ObjectWindowOutcome(
        QWidget& owner, int focusContext, const TFOLDER& folder, const TDOCUMENT& document)>;

    // The program's viewer and clipboard windows; null while they do not exist.
    std::function<ViewerWindow*()> Viewer;
    std::function<ClipboardWindow*()> Clipboard;

    // Windows made for one use, shown modally and freed.
    std::function<TemplateChoice(QWidget& owner, const TFOLDER& holder)> NewFromTemplate;
    // The paste of the chosen template into a folder (TDbpack::PasteFolders for kind 23 with
    // source kind 3, PasteDocuments for kind 24 with source kind 4; order 999, target kind
    // 1): the new object's id, 0 when nothing was chosen, or a negative result code.
    std::function<int(int who, int folderId, int templateKind, int templateId)> PasteTemplate;
    ObjectWindow PropertyEditor;
    ObjectWindow AccessManagement;
    std::function<void(QWidget& owner)> ViewerSettings;
    std::function<void(QWidget& owner)> Users; // refreshes its department tree first
    std::function<void(QWidget& owner)> Templates;
    // The modal result; negative when a snapshot could not be loaded (nothing shown).
    std::function<int(QWidget& owner, SearchStart start)> Search;
    std::function<void(QWidget& owner, int departmentId)> Payments;
    // The choose-target dialog in directory mode: the chosen folder, empty when cancelled.
    std::function<QString(QWidget& owner, const QString& caption, const QStringList& information)>
        ChooseTargetFolder;
    std::function<void(QWidget& owner, const TFOLDER& folder, const QString& targetFolder)>
        BatchExport;
    // True when something was imported.
    std::function<bool(QWidget& owner, const TFOLDER& target, const QStringList& paths)>
        BatchImport;
};

// The factories of the running program.
WindowFactories& WindowFactoriesOfProgram();

// The command slots (data/uCommandStates.h) whose window has no factory.
std::vector<int> MissingWindowSlots(const WindowFactories& factories);
