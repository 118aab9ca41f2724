#include "client/shell/uWindowFactories.h"

#include "data/uCommandStates.h"

WindowFactories& WindowFactoriesOfProgram()
{
    static WindowFactories factories;
    return factories;
}

std::vector<int> MissingWindowSlots(const WindowFactories& factories)
{
    const struct
    {
        int Slot;
        bool Present;
    } needs[] = {
        {SlotNew, factories.NewFromTemplate && factories.PasteTemplate},
        {SlotProperty, bool(factories.PropertyEditor)},
        {SlotEditDocument, bool(factories.Viewer)},
        {SlotViewDocument, bool(factories.Viewer)},
        {SlotPaste, bool(factories.Clipboard)},
        {SlotClipboard, bool(factories.Clipboard)},
        {SlotViewersEditors, bool(factories.ViewerSettings)},
        {SlotAccessManagement, bool(factories.AccessManagement)},
        {SlotUsers, bool(factories.Users)},
        {SlotTemplates, bool(factories.Templates)},
        {SlotSearch, bool(factories.Search)},
        {SlotLoadSnapshot, bool(factories.Search)},
        {SlotPaymentLog, bool(factories.Payments)},
        {SlotExport, factories.ChooseTargetFolder && factories.BatchExport},
    };
    std::vector<int> missing;
    for (const auto& need : needs) {
        if (!need.Present)
            missing.push_back(need.Slot);
    }
    return missing;
}
