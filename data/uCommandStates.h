#pragma once

#include <array>
#include <vector>

class TfrmArchParameters;

// Which of the client main window's commands are enabled, decided from the session cache
// alone. The decision is a pure function of CommandStateInputs so that it can be checked
// without windows; the main window applies the answer to its buttons and menu items
// (client/shell/uCommandSlots.h).

// The commands, by their place in the main window's button and menu item arrays.
enum CommandSlot
{
    SlotConnect = 0,
    SlotDisconnect = 1,
    SlotMoveUp = 2,
    SlotMoveDown = 3,
    SlotNew = 4,
    SlotDelete = 5,
    SlotProperty = 6,
    SlotDownloadDocument = 7,
    SlotEditDocument = 8,
    SlotCopy = 9,
    SlotCut = 10,
    SlotPaste = 11,
    SlotClipboard = 12,
    SlotViewDocument = 13,
    SlotViewersEditors = 14,
    SlotAccessManagement = 15,
    SlotUsers = 16,
    SlotTemplates = 17,
    SlotSearch = 18,
    SlotHelp = 19,
    SlotExit = 20,
    SlotStorage = 21,
    SlotPaymentLog = 22,
    SlotLoadSnapshot = 23,
    SlotExport = 24,
};

// Places 0 to 24 of the arrays are commands; the arrays have room for 40.
constexpr int UsedCommandSlots = 25;
constexpr int CommandSlotCapacity = 40;

// The five permission bits of an access rights code: bit k of (code - 200) for codes 200 to
// 231, all 0 for any other code. What each bit grants is decided where the code is computed.
struct RightsBits
{
    std::array<int, 5> Bit{};

    int operator[](int k) const { return Bit[k]; }
    bool operator==(const RightsBits&) const = default;
};

RightsBits DecodeRights(int code);
// The same, through five out-parameters in bit order.
void DecodeRights(int code, int& bit0, int& bit1, int& bit2, int& bit3, int& bit4);

// What the enabling reads of a folder or a document.
struct CommandObject
{
    int Id = -1;
    int LifeState = -1;
    int RightsCode = -1;
};

// Everything the enabling reads, copied out of the session cache.
struct CommandStateInputs
{
    bool Connected = false;
    // EMPMGR of the logged-on employee: 1301 to 1308, -1 when nobody is cached.
    int UserCategory = -1;
    int FocusContext = 0; // 4 tree, 5 documents, 6 attributes, 7 signatures, 8 versions
    int ActivePane = 0;   // 1 tree, 2 documents
    CommandObject CurrentFolder;
    // The parent of CurrentFolder when it is in the folder cache.
    bool ParentCached = false;
    CommandObject ParentFolder;
    CommandObject CurrentDocument;
    // The documents of the document list's selected rows. Copy and Cut take every one of them;
    // the commands on one document go by CurrentDocument, which is empty while several are
    // selected.
    std::vector<CommandObject> SelectedDocuments;
    // Kind of the first clipboard entry: 1 folder, 2 document, 3 attribute, 4 signature,
    // -1 when the clipboard is empty.
    int ClipboardKind = -1;
    // Whether the nearest owner group above CurrentFolder is the logged-on employee's.
    bool FolderOwnedByUser = false;
};

// Enabled state of each used slot.
using CommandStates = std::array<bool, UsedCommandSlots>;

CommandStates ComputeCommandStates(const CommandStateInputs& inputs);

// Reads the inputs from the session cache: connection from its archive operations object,
// category from CurrentEmployee, parent from FolderCache, ownership from OwnerCache, and the
// selected documents (ids of the document list's selected rows) from DocumentCache; a selected
// id that is not cached stands for a document that grants nothing.
CommandStateInputs CommandStateInputsFrom(const TfrmArchParameters& session,
                                          const std::vector<int>& selectedDocumentIds = {});
