// Which commands are enabled: the rights decoding and the decision from the session's state,
// by focus context, category, rights, life states and clipboard kind.

#include "data/uCommandStates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using SlotSet = std::set<int>;

constexpr int Open = 1503;
constexpr int Locked = 1504;
constexpr int Closed = 1505;
constexpr int OldVersion = 1546;
constexpr int System = 1500;
constexpr int Library = 1501;
constexpr int Domain = 1502;

constexpr int AllRights = 231;
constexpr int NoRights = 200;

// The slots that depend on the focus context.
const SlotSet FocusSlots = {
    SlotMoveUp,           SlotMoveDown,     SlotNew,   SlotDelete, SlotProperty,
    SlotDownloadDocument, SlotEditDocument, SlotCopy,  SlotCut,    SlotPaste,
    SlotViewDocument,     SlotStorage,      SlotExport};

SlotSet Enabled(const CommandStates& states)
{
    SlotSet slots;
    for (int slot = 0; slot < UsedCommandSlots; ++slot) {
        if (states[slot])
            slots.insert(slot);
    }
    return slots;
}

SlotSet EnabledFocusSlots(const CommandStateInputs& inputs)
{
    SlotSet slots;
    for (int slot : Enabled(ComputeCommandStates(inputs))) {
        if (FocusSlots.count(slot))
            slots.insert(slot);
    }
    return slots;
}

// A logged-on category 1302 user with nothing granted anywhere.
CommandStateInputs LoggedOn(int focusContext)
{
    CommandStateInputs in;
    in.Connected = true;
    in.UserCategory = 1302;
    in.FocusContext = focusContext;
    in.ActivePane = 1;
    in.CurrentFolder = {300, Open, NoRights};
    in.ParentCached = true;
    in.ParentFolder = {20, Open, NoRights};
    in.CurrentDocument = {900, Open, NoRights};
    return in;
}

// ---- rights decoding ----

TEST(DecodeRights, GivesTheFiveLowBitsOfTheCodeAbove200)
{
    struct Case
    {
        int code;
        RightsBits bits;
    };
    const Case cases[] = {
        {200, {{0, 0, 0, 0, 0}}}, {201, {{1, 0, 0, 0, 0}}}, {202, {{0, 1, 0, 0, 0}}},
        {204, {{0, 0, 1, 0, 0}}}, {208, {{0, 0, 0, 1, 0}}}, {216, {{0, 0, 0, 0, 1}}},
        {213, {{1, 0, 1, 1, 0}}}, {230, {{0, 1, 1, 1, 1}}}, {231, {{1, 1, 1, 1, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeRights(c.code), c.bits) << c.code;
}

TEST(DecodeRights, CodesOutsideTheRangeGrantNothing)
{
    for (int code : {-1, 0, 1, 31, 199, 232, 233, 263, 1000}) {
        EXPECT_EQ(DecodeRights(code), RightsBits{}) << code;
        int bits[5] = {7, 7, 7, 7, 7};
        DecodeRights(code, bits[0], bits[1], bits[2], bits[3], bits[4]);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(bits[k], 0) << code << " bit " << k;
    }
}

TEST(DecodeRights, EveryCodeInRangeRoundTripsThroughItsBits)
{
    for (int code = 200; code <= 231; ++code) {
        int b0 = -1, b1 = -1, b2 = -1, b3 = -1, b4 = -1;
        DecodeRights(code, b0, b1, b2, b3, b4);
        for (int bit : {b0, b1, b2, b3, b4})
            ASSERT_TRUE(bit == 0 || bit == 1) << code;
        EXPECT_EQ(200 + b0 + 2 * b1 + 4 * b2 + 8 * b3 + 16 * b4, code);
    }
}

// ---- slots that do not depend on the focus ----

TEST(CommandStates, BeforeTheFirstLogonOnlyTheAlwaysAvailableCommandsAreOn)
{
    const SlotSet expected = {SlotConnect, SlotClipboard, SlotAccessManagement, SlotHelp, SlotExit};
    // A fresh cache: no folder, a cleared employee, focus context 0.
    EXPECT_EQ(Enabled(ComputeCommandStates(CommandStateInputs{})), expected);

    // After a log-off the context is -1; the cached records may still carry rights.
    CommandStateInputs afterLogOff = LoggedOn(-1);
    afterLogOff.Connected = false;
    afterLogOff.UserCategory = -1;
    afterLogOff.CurrentFolder = {-1, Open, AllRights};
    afterLogOff.ParentCached = false;
    afterLogOff.CurrentDocument = {-1, Open, AllRights};
    afterLogOff.ClipboardKind = 1;
    EXPECT_EQ(Enabled(ComputeCommandStates(afterLogOff)), expected);
}

TEST(CommandStates, ConnectionDecidesConnectDisconnectAndTheSessionCommands)
{
    const SlotSet sessionSlots = {SlotDisconnect, SlotViewersEditors, SlotPaymentLog,
                                  SlotLoadSnapshot};
    for (bool connected : {false, true}) {
        CommandStateInputs in = LoggedOn(-1);
        in.Connected = connected;
        const SlotSet on = Enabled(ComputeCommandStates(in));
        EXPECT_EQ(on.count(SlotConnect) == 1, !connected);
        for (int slot : sessionSlots)
            EXPECT_EQ(on.count(slot) == 1, connected) << "slot " << slot;
        for (int slot : {SlotClipboard, SlotAccessManagement, SlotHelp, SlotExit})
            EXPECT_EQ(on.count(slot), 1u) << "slot " << slot;
    }
}

TEST(CommandStates, UsersAndTemplatesFollowTheCategory)
{
    struct Case
    {
        int category;
        bool users;
        bool templates;
    };
    const Case cases[] = {
        {1301, true, true},   {1302, false, false}, {1303, false, false}, {1304, false, false},
        {1305, true, false},  {1306, false, false}, {1307, true, true},   {1308, true, true},
        {1300, false, false}, {1309, false, false}, {-1, false, false},   {5, false, false},
    };
    for (const Case& c : cases) {
        CommandStateInputs in = LoggedOn(4);
        in.UserCategory = c.category;
        const CommandStates states = ComputeCommandStates(in);
        EXPECT_EQ(states[SlotUsers], c.users) << c.category;
        EXPECT_EQ(states[SlotTemplates], c.templates) << c.category;
    }
}

TEST(CommandStates, SearchNeedsARealCurrentFolder)
{
    for (auto [folderId, search] : {std::pair{-1, false}, {0, false}, {1, true}, {300, true}}) {
        CommandStateInputs in = LoggedOn(5);
        in.CurrentFolder.Id = folderId;
        EXPECT_EQ(ComputeCommandStates(in)[SlotSearch], search) << folderId;
    }
}

// ---- the folder tree ----

struct FolderTreeCase
{
    std::string name;
    CommandObject folder;
    bool parentCached;
    CommandObject parent;
    int category;
    int clipboardKind;
    bool owned;
    SlotSet expected;
};

TEST(CommandStates, FolderTreeReadsTheFolderAndItsParent)
{
    const SlotSet copyAndProperty = {SlotProperty, SlotCopy, SlotStorage};
    const FolderTreeCase cases[] = {
        {"everything granted, folders on the clipboard, own drawer",
         {300, Open, AllRights},
         true,
         {20, Open, AllRights},
         1302,
         1,
         true,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotDelete, SlotProperty, SlotCopy, SlotCut, SlotPaste,
          SlotStorage, SlotExport}},
        {"documents on the clipboard never paste in the tree, someone else's drawer",
         {300, Open, AllRights},
         true,
         {20, Open, AllRights},
         1302,
         2,
         false,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotDelete, SlotProperty, SlotCopy, SlotCut,
          SlotStorage}},
        {"documents on the clipboard, a folder without rights of its own",
         {300, Open, NoRights},
         true,
         {20, Open, AllRights},
         1302,
         2,
         false,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotStorage}},
        {"a locked folder keeps its changing rights",
         {300, Locked, AllRights},
         true,
         {20, Locked, AllRights},
         1302,
         1,
         false,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotDelete, SlotProperty, SlotCopy, SlotCut, SlotPaste,
          SlotStorage}},
        {"a closed folder loses delete and cut",
         {300, Closed, AllRights},
         true,
         {20, Open, AllRights},
         1302,
         1,
         false,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotProperty, SlotCopy, SlotPaste, SlotStorage}},
        {"a domain parent keeps its changing rights",
         {300, Open, 216},
         true,
         {20, Domain, 208},
         1302,
         1,
         false,
         {SlotMoveUp, SlotMoveDown, SlotDelete, SlotCut, SlotStorage}},
        {"a system parent grants no changes",
         {300, Open, AllRights},
         true,
         {20, System, AllRights},
         1302,
         1,
         false,
         copyAndProperty},
        {"a closed parent grants no changes",
         {300, Open, AllRights},
         true,
         {20, Closed, AllRights},
         1302,
         1,
         false,
         copyAndProperty},
        {"delete and cut need both the own bit 4 and the parent's bit 3",
         {300, Open, 216},
         true,
         {20, Open, 204},
         1302,
         -1,
         false,
         {SlotNew, SlotStorage}},
        {"a domain below a library: New for category 1301",
         {300, Domain, AllRights},
         true,
         {20, Library, AllRights},
         1301,
         1,
         false,
         {SlotNew, SlotProperty, SlotCopy, SlotStorage}},
        {"a domain below a library: no New for category 1302",
         {300, Domain, AllRights},
         true,
         {20, Library, AllRights},
         1302,
         1,
         false,
         copyAndProperty},
        {"an uncached parent grants everything",
         {300, Open, NoRights},
         false,
         {},
         1302,
         1,
         false,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotPaste, SlotStorage}},
        {"an uncached parent of a library: New for category 1301 only",
         {12, Library, NoRights},
         false,
         {},
         1301,
         2,
         false,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotStorage}},
        {"an uncached parent of a library: category 1307",
         {12, Library, NoRights},
         false,
         {},
         1307,
         2,
         false,
         {SlotMoveUp, SlotMoveDown, SlotStorage}},
    };
    for (const FolderTreeCase& c : cases) {
        CommandStateInputs in = LoggedOn(4);
        in.CurrentFolder = c.folder;
        in.ParentCached = c.parentCached;
        in.ParentFolder = c.parent;
        in.UserCategory = c.category;
        in.ClipboardKind = c.clipboardKind;
        in.FolderOwnedByUser = c.owned;
        EXPECT_EQ(EnabledFocusSlots(in), c.expected) << c.name;
    }
}

// ---- the document list ----

struct ListCase
{
    std::string name;
    CommandObject folder;
    CommandObject document;
    int clipboardKind;
    SlotSet expected;
};

TEST(CommandStates, DocumentListReadsTheDocumentAndItsFolder)
{
    const SlotSet everything = {
        SlotMoveUp,       SlotMoveDown, SlotNew, SlotDelete, SlotProperty,    SlotDownloadDocument,
        SlotEditDocument, SlotCopy,     SlotCut, SlotPaste,  SlotViewDocument};
    const SlotSet unchangeable = {SlotMoveUp,           SlotMoveDown, SlotNew,   SlotProperty,
                                  SlotDownloadDocument, SlotCopy,     SlotPaste, SlotViewDocument};
    const ListCase cases[] = {
        {"everything granted, documents on the clipboard",
         {300, Open, AllRights},
         {900, Open, AllRights},
         2,
         everything},
        {"a locked document keeps its changing rights",
         {300, Open, AllRights},
         {900, Locked, AllRights},
         2,
         everything},
        {"folders on the clipboard: no paste",
         {300, Open, AllRights},
         {900, Open, AllRights},
         1,
         [&] {
             SlotSet s = everything;
             s.erase(SlotPaste);
             return s;
         }()},
        {"a closed document", {300, Open, AllRights}, {900, Closed, AllRights}, 2, unchangeable},
        {"an old version", {300, Open, AllRights}, {901, OldVersion, AllRights}, 2, unchangeable},
        {"no current document",
         {300, Open, AllRights},
         {-1, Open, AllRights},
         2,
         {SlotNew, SlotPaste}},
        {"a closed folder",
         {300, Closed, AllRights},
         {900, Open, AllRights},
         2,
         {SlotProperty, SlotDownloadDocument, SlotEditDocument, SlotCopy, SlotViewDocument}},
        {"reading only",
         {300, Open, 201},
         {900, Open, 203},
         2,
         {SlotProperty, SlotDownloadDocument, SlotCopy, SlotViewDocument}},
        {"moving needs the own bit 0 and the folder's bit 3",
         {300, Open, 208},
         {900, Open, 201},
         -1,
         {SlotMoveUp, SlotMoveDown, SlotProperty, SlotViewDocument}},
        {"delete and cut need the own bit 4 and the folder's bit 3",
         {300, Open, 208},
         {900, Open, 216},
         -1,
         {SlotDelete, SlotCut}},
    };
    for (const ListCase& c : cases) {
        CommandStateInputs in = LoggedOn(5);
        in.ActivePane = 2;
        in.CurrentFolder = c.folder;
        in.CurrentDocument = c.document;
        in.ClipboardKind = c.clipboardKind;
        EXPECT_EQ(EnabledFocusSlots(in), c.expected) << c.name;
    }
}

TEST(CommandStates, SeveralSelectedDocumentsAreCopiedAndCutWhenEachGrantsIt)
{
    // Several rows leave no current document: Copy and Cut go by every selected document,
    // the commands on one document stay off.
    struct Case
    {
        const char* name;
        CommandObject folder;
        std::vector<CommandObject> selected;
        SlotSet expected;
    };
    const Case cases[] = {
        {"both grant everything",
         {300, Open, AllRights},
         {{900, Open, AllRights}, {902, Open, AllRights}},
         {SlotNew, SlotCopy, SlotCut, SlotPaste}},
        {"one may only be read: no cut",
         {300, Open, AllRights},
         {{900, Open, AllRights}, {902, Open, 203}},
         {SlotNew, SlotCopy, SlotPaste}},
        {"one is closed: no cut",
         {300, Open, AllRights},
         {{900, Open, AllRights}, {902, Closed, AllRights}},
         {SlotNew, SlotCopy, SlotPaste}},
        {"one may not be read: no copy",
         {300, Open, AllRights},
         {{900, Open, AllRights}, {902, Open, 216}},
         {SlotNew, SlotCut, SlotPaste}},
        {"the folder forbids moving out: no cut",
         {300, Open, 207},
         {{900, Open, AllRights}, {902, Open, AllRights}},
         {SlotNew, SlotCopy, SlotPaste}},
        {"a row not cached grants nothing",
         {300, Open, AllRights},
         {{900, Open, AllRights}, {}},
         {SlotNew, SlotPaste}},
    };
    for (const Case& c : cases) {
        CommandStateInputs in = LoggedOn(5);
        in.ActivePane = 2;
        in.CurrentFolder = c.folder;
        in.CurrentDocument = {};
        in.ClipboardKind = 2;
        in.SelectedDocuments = c.selected;
        EXPECT_EQ(EnabledFocusSlots(in), c.expected) << c.name;
    }
}

// ---- attribute and signature lists ----

TEST(CommandStates, DetailListsFollowTheObjectOfTheActivePane)
{
    const SlotSet changing = {SlotMoveUp, SlotMoveDown, SlotCut, SlotPaste};
    struct Case
    {
        std::string name;
        int pane;
        CommandObject folder;
        CommandObject document;
        SlotSet expected;
    };
    const Case cases[] = {
        {"folder pane, folder granted",
         1,
         {300, Open, AllRights},
         {900, Open, NoRights},
         {SlotMoveUp, SlotMoveDown, SlotCopy, SlotCut, SlotPaste}},
        {"folder pane, closed folder",
         1,
         {300, Closed, AllRights},
         {900, Open, AllRights},
         {SlotCopy}},
        {"document pane, document may change",
         2,
         {300, Open, NoRights},
         {900, Locked, 208},
         changing},
        {"document pane, copy only", 2, {300, Open, AllRights}, {900, Open, 202}, {SlotCopy}},
        {"document pane, old version",
         2,
         {300, Open, AllRights},
         {901, OldVersion, AllRights},
         {SlotCopy}},
        {"no active pane", -1, {300, Open, AllRights}, {900, Open, AllRights}, {}},
        {"an unknown pane", 3, {300, Open, AllRights}, {900, Open, AllRights}, {}},
    };
    for (int context : {6, 7}) {
        for (const Case& c : cases) {
            // Paste follows the owner's bit 3 whatever the clipboard holds.
            for (int clipboardKind : {-1, 1, 2, 3, 4}) {
                CommandStateInputs in = LoggedOn(context);
                in.ActivePane = c.pane;
                in.CurrentFolder = c.folder;
                in.CurrentDocument = c.document;
                in.ClipboardKind = clipboardKind;
                EXPECT_EQ(EnabledFocusSlots(in), c.expected)
                    << c.name << ", context " << context << ", clipboard " << clipboardKind;
            }
        }
    }
}

// ---- the version list ----

TEST(CommandStates, VersionListReadsTheCurrentDocument)
{
    const ListCase cases[] = {
        {"current document granted",
         {300, Closed, NoRights},
         {900, Open, AllRights},
         1,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotDelete, SlotDownloadDocument, SlotCopy,
          SlotViewDocument}},
        {"an old version reads only",
         {300, Open, AllRights},
         {901, OldVersion, AllRights},
         2,
         {SlotDownloadDocument, SlotCopy, SlotViewDocument}},
        {"viewing only", {300, Open, AllRights}, {900, Open, 201}, 2, {SlotViewDocument}},
        {"bit 3 changes the versions",
         {300, Open, NoRights},
         {900, Locked, 208},
         2,
         {SlotMoveUp, SlotMoveDown, SlotNew, SlotDelete}},
        {"bit 2 alone changes nothing here", {300, Open, AllRights}, {900, Open, 204}, 2, {}},
        {"no document", {300, Open, AllRights}, {-1, -1, -1}, 2, {}},
    };
    for (const ListCase& c : cases) {
        CommandStateInputs in = LoggedOn(8);
        in.ActivePane = 2;
        in.CurrentFolder = c.folder;
        in.CurrentDocument = c.document;
        in.ClipboardKind = c.clipboardKind;
        EXPECT_EQ(EnabledFocusSlots(in), c.expected) << c.name;
    }
}

TEST(CommandStates, OtherContextsEnableNoFocusCommands)
{
    for (int context : {-1, 0, 1, 2, 3, 9}) {
        CommandStateInputs in = LoggedOn(context);
        in.CurrentFolder = {300, Open, AllRights};
        in.ParentFolder = {20, Open, AllRights};
        in.CurrentDocument = {900, Open, AllRights};
        in.ClipboardKind = 1;
        in.FolderOwnedByUser = true;
        EXPECT_EQ(EnabledFocusSlots(in), SlotSet{}) << context;
    }
}

// ---- properties over every context, category and rights code ----

CommandStateInputs SweepInputs(int context, int pane, int category, int code, int lifeState)
{
    CommandStateInputs in = LoggedOn(context);
    in.ActivePane = pane;
    in.UserCategory = category;
    in.CurrentFolder = {300, lifeState, code};
    in.ParentFolder = {20, lifeState, code};
    in.CurrentDocument = {900, lifeState, code};
    in.ClipboardKind = 1;
    in.FolderOwnedByUser = true;
    return in;
}

TEST(CommandStates, CommandsStayInTheirContexts)
{
    for (int context : {-1, 4, 5, 6, 7, 8}) {
        for (int category = 1301; category <= 1308; ++category) {
            for (int code = 200; code <= 231; ++code) {
                for (int lifeState : {Open, Locked, Closed, OldVersion}) {
                    const CommandStates s =
                        ComputeCommandStates(SweepInputs(context, 1, category, code, lifeState));
                    const std::string where =
                        "context " + std::to_string(context) + " code " + std::to_string(code);
                    ASSERT_TRUE(s[SlotClipboard] && s[SlotAccessManagement] && s[SlotHelp] &&
                                s[SlotExit])
                        << where;
                    ASSERT_FALSE(s[SlotConnect]) << where;
                    ASSERT_EQ(s[SlotStorage], context == 4) << where;
                    ASSERT_EQ(s[SlotExport], context == 4) << where;
                    ASSERT_TRUE(!s[SlotEditDocument] || context == 5) << where;
                    ASSERT_TRUE(!s[SlotProperty] || context == 4 || context == 5) << where;
                    ASSERT_EQ(s[SlotMoveUp], s[SlotMoveDown]) << where;
                    // Nothing changes what is closed or an old version.
                    if (lifeState == Closed || lifeState == OldVersion) {
                        ASSERT_FALSE(s[SlotDelete]) << where;
                        ASSERT_FALSE(s[SlotCut]) << where;
                        ASSERT_FALSE(s[SlotEditDocument]) << where;
                    }
                }
            }
        }
    }
}

TEST(CommandStates, MoreRightsNeverDisableACommand)
{
    for (int context : {4, 5, 6, 7, 8}) {
        for (int pane : {1, 2}) {
            for (int code = 200; code <= 231; ++code) {
                for (int k = 0; k < 5; ++k) {
                    const int bit = 1 << k;
                    if ((code - 200) & bit)
                        continue;
                    const SlotSet fewer =
                        Enabled(ComputeCommandStates(SweepInputs(context, pane, 1302, code, Open)));
                    const SlotSet more = Enabled(
                        ComputeCommandStates(SweepInputs(context, pane, 1302, code + bit, Open)));
                    for (int slot : fewer)
                        EXPECT_EQ(more.count(slot), 1u) << "context " << context << " code " << code
                                                        << " + bit " << k << " loses slot " << slot;
                }
            }
        }
    }
}

} // namespace
