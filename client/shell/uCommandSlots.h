#pragma once

#include "data/uCommandStates.h"

#include <QPointer>

#include <array>

class QObject;
class QWidget;
class TfrmArchParameters;

// One control of a command slot: a widget (a tool button) or an action (a menu item, or a
// tool bar action). Empty when the window has no control of that name; a control that is
// destroyed later becomes empty too.
class CommandControl
{
public:
    CommandControl() = default;
    // Only widgets and actions are kept; any other object leaves the control empty.
    explicit CommandControl(QObject* control);

    bool IsPresent() const { return !control_.isNull(); }
    // The control's own state, whatever its parents' (false when empty).
    bool IsEnabled() const;
    void SetEnabled(bool enabled) const;
    QObject* Object() const { return control_.data(); }

private:
    QPointer<QObject> control_;
};

// The main window's command slots: place i of both arrays is command i (see CommandSlot).
// Places 25 to 39 stay empty and are never touched. A command can stand in more than one
// menu: its further menu entries follow the slot's menu item.
struct CommandSlots
{
    std::array<CommandControl, CommandSlotCapacity> Buttons;
    std::array<CommandControl, CommandSlotCapacity> MenuItems;
    std::array<CommandControl, CommandSlotCapacity> FurtherMenuItems;
};

struct CommandSlotNames
{
    const char* Button;
    const char* MenuItem;
    const char* FurtherMenuItem = nullptr; // another menu's entry for the same command
};

// The objectNames of each used slot's button and menu item in the main window.
const std::array<CommandSlotNames, UsedCommandSlots>& CommandSlotObjectNames();

// Removes a slot's controls after disabling them, so that no later refresh enables them.
void WithdrawSlot(CommandSlots& slots, int slot);

// Finds the slots' controls among the window's descendants by objectName: a button first,
// then an action, then any widget.
CommandSlots FindCommandSlots(const QWidget& window);

// Disables every used slot's button, and its menu entries when the slot has both.
void DisableCommands(const CommandSlots& slots);

// Sets each used slot's button to its state; the menu entries follow their button and are
// left alone when the slot has no button. The one place that applies command states.
void UpdateCommandStates(const CommandSlots& slots, const CommandStates& states);

// Whether the New command's button is enabled: the shell drop target follows it.
bool NewCommandEnabled(const CommandSlots& slots);
// Lets the target (and its viewport, for a scroll area) take drops exactly when New is
// enabled.
void FollowNewCommand(QWidget& dropTarget, const CommandSlots& slots);
// Lets the target (and its viewport, for a scroll area) take drops or not.
void AcceptDrops(QWidget& dropTarget, bool accept);

// The main window's command refresh: recomputes the states from the session cache and the
// documents selected in the document list, applies them and lets the drop target (when there
// is one) take drops where the rules allow New, also while New's own window is missing.
void RefreshCommandStates(const CommandSlots& slots, const TfrmArchParameters& session,
                          QWidget* dropTarget, const std::vector<int>& selectedDocumentIds = {});
