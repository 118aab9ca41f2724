#include "data/uCommandStates.h"

#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uRecordLists.h"

#include <algorithm>

namespace {

constexpr int LowestRightsCode = 200;
constexpr int HighestRightsCode = 231;

constexpr int LifeStateLibrary = 1501;
constexpr int LifeStateDomain = 1502;
constexpr int LifeStateOpen = 1503;
constexpr int LifeStateLocked = 1504;

constexpr int CategoryBase = 1300;

enum FocusContext
{
    FocusFolderTree = 4,
    FocusDocumentList = 5,
    FocusAttributeList = 6,
    FocusSignatureList = 7,
    FocusVersionList = 8,
};

enum ClipboardKind
{
    ClipboardFolders = 1,
    ClipboardDocuments = 2,
};

RightsBits AllRights()
{
    return RightsBits{{1, 1, 1, 1, 1}};
}

// Bits 2 to 4 (the changing rights) hold only while the object is open or locked.
RightsBits WithoutChangingRights(RightsBits bits)
{
    bits.Bit[2] = bits.Bit[3] = bits.Bit[4] = 0;
    return bits;
}

bool IsOpenOrLocked(int lifeState)
{
    return lifeState == LifeStateOpen || lifeState == LifeStateLocked;
}

RightsBits ObjectRights(const CommandObject& object)
{
    const RightsBits bits = DecodeRights(object.RightsCode);
    return IsOpenOrLocked(object.LifeState) ? bits : WithoutChangingRights(bits);
}

RightsBits ParentFolderRights(const CommandStateInputs& in)
{
    if (!in.ParentCached)
        return AllRights();
    const RightsBits bits = DecodeRights(in.ParentFolder.RightsCode);
    const int lifeState = in.ParentFolder.LifeState;
    return lifeState == LifeStateDomain || IsOpenOrLocked(lifeState) ? bits
                                                                     : WithoutChangingRights(bits);
}

void SetFocusIndependentStates(const CommandStateInputs& in, CommandStates& states)
{
    const int role = in.UserCategory - CategoryBase;
    states[SlotConnect] = !in.Connected;
    states[SlotDisconnect] = in.Connected;
    states[SlotClipboard] = true;
    states[SlotViewersEditors] = in.Connected;
    states[SlotAccessManagement] = true;
    states[SlotUsers] = role == 1 || role == 5 || role == 7 || role == 8;
    states[SlotTemplates] = role == 1 || role == 7 || role == 8;
    states[SlotSearch] = in.CurrentFolder.Id > 0;
    states[SlotHelp] = true;
    states[SlotExit] = true;
    states[SlotPaymentLog] = in.Connected;
    states[SlotLoadSnapshot] = in.Connected;
}

void SetFolderTreeStates(const CommandStateInputs& in, CommandStates& states)
{
    const RightsBits own = ObjectRights(in.CurrentFolder);
    const RightsBits parent = ParentFolderRights(in);
    const int lifeStateAbove =
        in.ParentCached ? in.ParentFolder.LifeState : in.CurrentFolder.LifeState;
    const bool isCategory1301 = in.UserCategory - CategoryBase == 1;

    states[SlotMoveUp] = parent[3];
    states[SlotMoveDown] = parent[3];
    states[SlotNew] = lifeStateAbove == LifeStateLibrary ? isCategory1301 : bool(parent[2]);
    states[SlotDelete] = own[4] && parent[3];
    states[SlotProperty] = own[0];
    states[SlotCopy] = own[1];
    states[SlotCut] = own[4] && parent[3];
    // The tree pastes folders only, beside the folder selected there; documents are pasted in
    // the document list.
    states[SlotPaste] = parent[2] && in.ClipboardKind == ClipboardFolders;
    states[SlotStorage] = true;
    states[SlotExport] = in.FolderOwnedByUser;
}

// Whether every selected document grants the rights bit (changing bits only while open or
// locked, as for the current document).
bool EverySelectedGrants(const CommandStateInputs& in, int bit)
{
    return std::all_of(in.SelectedDocuments.begin(), in.SelectedDocuments.end(),
                       [bit](const CommandObject& document) {
                           return document.Id >= 0 && ObjectRights(document)[bit];
                       });
}

void SetDocumentListStates(const CommandStateInputs& in, CommandStates& states)
{
    const RightsBits own =
        in.CurrentDocument.Id < 0 ? RightsBits{} : ObjectRights(in.CurrentDocument);
    const RightsBits folder = ObjectRights(in.CurrentFolder);

    states[SlotMoveUp] = own[0] && folder[3];
    states[SlotMoveDown] = own[0] && folder[3];
    states[SlotNew] = folder[2];
    states[SlotDelete] = own[4] && folder[3];
    states[SlotProperty] = own[0];
    states[SlotDownloadDocument] = own[1];
    states[SlotEditDocument] = own[3];
    states[SlotCopy] = own[1];
    states[SlotCut] = own[4] && folder[3];
    states[SlotPaste] = folder[2] && in.ClipboardKind == ClipboardDocuments;
    states[SlotViewDocument] = own[0];
    // Several rows leave no current document; Copy and Cut take them all.
    if (in.SelectedDocuments.size() > 1) {
        states[SlotCopy] = EverySelectedGrants(in, 1);
        states[SlotCut] = EverySelectedGrants(in, 4) && folder[3];
    }
}

// The attribute and signature lists show the details of the object of the active pane; with
// no active pane nothing is granted.
void SetDetailListStates(const CommandStateInputs& in, CommandStates& states)
{
    RightsBits own;
    if (in.ActivePane == 1)
        own = ObjectRights(in.CurrentFolder);
    else if (in.ActivePane == 2)
        own = ObjectRights(in.CurrentDocument);

    states[SlotMoveUp] = own[3];
    states[SlotMoveDown] = own[3];
    states[SlotCopy] = own[1];
    states[SlotCut] = own[3];
    states[SlotPaste] = own[3];
}

void SetVersionListStates(const CommandStateInputs& in, CommandStates& states)
{
    const RightsBits own = ObjectRights(in.CurrentDocument);

    states[SlotMoveUp] = own[3];
    states[SlotMoveDown] = own[3];
    states[SlotNew] = own[3];
    states[SlotDelete] = own[3];
    states[SlotDownloadDocument] = own[1];
    states[SlotCopy] = own[1];
    states[SlotViewDocument] = own[0];
}

CommandObject CommandObjectOf(const TFOLDER& folder)
{
    return {folder.FOLDID, folder.FOLDLIFESTTUS, folder.RightsCode};
}

CommandObject CommandObjectOf(const TDOCUMENT& document)
{
    return {document.DOCID, document.DOCLIFESTUS, document.RightsCode};
}

} // namespace

RightsBits DecodeRights(int code)
{
    RightsBits bits;
    if (code < LowestRightsCode || code > HighestRightsCode)
        return bits;
    const int n = code - LowestRightsCode;
    for (int k = 0; k < int(bits.Bit.size()); ++k)
        bits.Bit[k] = (n >> k) & 1;
    return bits;
}

void DecodeRights(int code, int& bit0, int& bit1, int& bit2, int& bit3, int& bit4)
{
    const RightsBits bits = DecodeRights(code);
    bit0 = bits[0];
    bit1 = bits[1];
    bit2 = bits[2];
    bit3 = bits[3];
    bit4 = bits[4];
}

CommandStates ComputeCommandStates(const CommandStateInputs& inputs)
{
    CommandStates states{};
    SetFocusIndependentStates(inputs, states);
    switch (inputs.FocusContext) {
    case FocusFolderTree:
        SetFolderTreeStates(inputs, states);
        break;
    case FocusDocumentList:
        SetDocumentListStates(inputs, states);
        break;
    case FocusAttributeList:
    case FocusSignatureList:
        SetDetailListStates(inputs, states);
        break;
    case FocusVersionList:
        SetVersionListStates(inputs, states);
        break;
    default:
        break;
    }
    return states;
}

CommandStateInputs CommandStateInputsFrom(const TfrmArchParameters& session,
                                          const std::vector<int>& selectedDocumentIds)
{
    CommandStateInputs inputs;
    inputs.Connected = session.Connected();
    inputs.UserCategory = session.CurrentEmployee.EMPMGR;
    inputs.FocusContext = session.FocusContext;
    inputs.ActivePane = session.ActivePane;
    inputs.CurrentFolder = CommandObjectOf(session.CurrentFolder);
    inputs.CurrentDocument = CommandObjectOf(session.CurrentDocument);
    for (const int id : selectedDocumentIds) {
        const TDOCUMENT* document = session.DocumentCache.FindById(id);
        inputs.SelectedDocuments.push_back(document ? CommandObjectOf(*document) : CommandObject{});
    }
    if (const TFOLDER* parent =
            FindFolderById(session.FolderCache, session.CurrentFolder.FOLDMASTERID)) {
        inputs.ParentCached = true;
        inputs.ParentFolder = CommandObjectOf(*parent);
    }
    inputs.ClipboardKind = session.ClipboardKind().Kind;
    inputs.FolderOwnedByUser = IsFolderOwnedBy(session.CurrentFolder, session.FolderCache,
                                               session.OwnerCache, session.CurrentEmployee.EMPID);
    return inputs;
}
