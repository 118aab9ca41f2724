#include "client/shell/uCommandSlots.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QWidget>

CommandControl::CommandControl(QObject* control)
{
    if (qobject_cast<QWidget*>(control) || qobject_cast<QAction*>(control))
        control_ = control;
}

bool CommandControl::IsEnabled() const
{
    if (auto* widget = qobject_cast<QWidget*>(control_.data()))
        return !widget->testAttribute(Qt::WA_ForceDisabled); // set by setEnabled(false) only
    if (auto* action = qobject_cast<QAction*>(control_.data()))
        return action->isEnabled();
    return false;
}

void CommandControl::SetEnabled(bool enabled) const
{
    if (auto* widget = qobject_cast<QWidget*>(control_.data()))
        widget->setEnabled(enabled);
    else if (auto* action = qobject_cast<QAction*>(control_.data()))
        action->setEnabled(enabled);
}

const std::array<CommandSlotNames, UsedCommandSlots>& CommandSlotObjectNames()
{
    static const std::array<CommandSlotNames, UsedCommandSlots> names{{
        {"btnConnect", "mniConnect"},
        {"btnDisconnect", "mniDisconnect"},
        {"btnMoveUp", "mniMoveUp"},
        {"btnMoveDown", "mniMoveDown"},
        {"btnNewFolder", "mniNewFolder"},
        {"btnDeleteFLD", "mniDeleteFLD"},
        {"btnUpdElem", "mniUpdElem"},
        {"btnSaveBody", "mniSaveBody"},
        {"btnEditBody", "mniEditBody"},
        {"btnCopyToclplist", "mniCopyToclplist", "mnuCopyToclplist"},
        {"btnCutToclplist", "mniCutToclplist", "mnuCutToclplist"},
        {"btnPasteFrmClplist", "mniPasteFrmClplist", "mnuPasteFrmClplist"},
        {"btnShowClplist", "mniShowClplist"},
        {"btnQwickView", "mniQwickView"},
        {"btnSetViewer", "mniSetViewer"},
        {"btnAssingments", "mniAssingments"},
        {"btnEmpAdmin", "mniEmpAdmin"},
        {"btnTemplates", "mniTemplates"},
        {"btnFind", "mniFind"},
        {"btnHelp", "mniHelp"},
        {"btnExit", "mniExit"},
        {"btnUsage", "mniUsage"},
        {"btnPayments", "mniSignFldAttrs"},
        {"btnRestoreData", "mniRestoreData"},
        {"btnExport", "mniExport"},
    }};
    return names;
}

namespace {

QObject* FindControl(const QWidget& window, const char* name)
{
    const QString objectName = QLatin1String(name);
    if (auto* button = window.findChild<QAbstractButton*>(objectName))
        return button;
    if (auto* action = window.findChild<QAction*>(objectName))
        return action;
    return window.findChild<QWidget*>(objectName);
}

} // namespace

CommandSlots FindCommandSlots(const QWidget& window)
{
    CommandSlots slots;
    const auto& names = CommandSlotObjectNames();
    for (int slot = 0; slot < UsedCommandSlots; ++slot) {
        slots.Buttons[slot] = CommandControl(FindControl(window, names[slot].Button));
        slots.MenuItems[slot] = CommandControl(FindControl(window, names[slot].MenuItem));
        if (names[slot].FurtherMenuItem)
            slots.FurtherMenuItems[slot] =
                CommandControl(FindControl(window, names[slot].FurtherMenuItem));
    }
    return slots;
}

void WithdrawSlot(CommandSlots& slots, int slot)
{
    for (auto* controls : {&slots.Buttons, &slots.MenuItems, &slots.FurtherMenuItems}) {
        CommandControl& control = (*controls)[static_cast<size_t>(slot)];
        control.SetEnabled(false);
        control = CommandControl();
    }
}

namespace {

void SetSlotEnabled(const CommandSlots& slots, int slot, bool enabled)
{
    slots.Buttons[slot].SetEnabled(enabled);
    slots.MenuItems[slot].SetEnabled(enabled);
    slots.FurtherMenuItems[slot].SetEnabled(enabled);
}

// Whether the keyboard focus is on a button this refresh disables.
bool FocusLeavesADisabledButton(const CommandSlots& slots, const CommandStates& states)
{
    const QWidget* focus = QApplication::focusWidget();
    for (int slot = 0; focus && slot < UsedCommandSlots; ++slot) {
        if (!states[slot] && slots.Buttons[slot].Object() == focus)
            return true;
    }
    return false;
}

} // namespace

void DisableCommands(const CommandSlots& slots)
{
    for (int slot = 0; slot < UsedCommandSlots; ++slot) {
        const CommandControl& button = slots.Buttons[slot];
        if (button.IsPresent())
            SetSlotEnabled(slots, slot, false);
    }
}

void UpdateCommandStates(const CommandSlots& slots, const CommandStates& states)
{
    // A focused button that is disabled hands the focus on to the next control that takes it.
    // With every button disabled first, that is never another command button (a focus moved
    // from Connect to Exit would wait for a key to end the program).
    if (FocusLeavesADisabledButton(slots, states))
        DisableCommands(slots);
    // Otherwise each control is set once, to its new state: one that keeps its state is not
    // touched, so a click that changes no command repaints no button.
    for (int slot = 0; slot < UsedCommandSlots; ++slot) {
        const CommandControl& button = slots.Buttons[slot];
        if (button.IsPresent())
            SetSlotEnabled(slots, slot, states[slot]);
    }
}

bool NewCommandEnabled(const CommandSlots& slots)
{
    return slots.Buttons[SlotNew].IsEnabled();
}

void AcceptDrops(QWidget& dropTarget, bool accept)
{
    dropTarget.setAcceptDrops(accept);
    if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(&dropTarget))
        scrollArea->viewport()->setAcceptDrops(accept);
}

void FollowNewCommand(QWidget& dropTarget, const CommandSlots& slots)
{
    AcceptDrops(dropTarget, NewCommandEnabled(slots));
}

void RefreshCommandStates(const CommandSlots& slots, const TfrmArchParameters& session,
                          QWidget* dropTarget, const std::vector<int>& selectedDocumentIds)
{
    const CommandStates states =
        ComputeCommandStates(CommandStateInputsFrom(session, selectedDocumentIds));
    UpdateCommandStates(slots, states);
    // A drop opens its own window: it follows the rules of New, also while New's own
    // window is missing.
    if (dropTarget)
        AcceptDrops(*dropTarget, states[SlotNew]);
}
