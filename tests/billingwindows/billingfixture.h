#pragma once

#include "tests/admin/adminfixture.h"

#include "data/uArchParameters.h"
#include "platform/core/messageseam.h"
#include "platform/ui/modalseam.h"

#include <QDialog>

// The demo archive with ADMIN logged on: boxes are recorded and answered OK, and windows run
// modally (the transfer dialogs) really run.
class BillingWindowTest : public AdminWindowTest
{
protected:
    void LogOnAsAdmin()
    {
        LogOn("ADMIN", "admin");
        ASSERT_TRUE(Cache->Connected());
        vardomel::MessageBoxSeam::Install([this](const QString& text, int type, int buttons) {
            Boxes.push_back({text, type, buttons});
            return 1;
        });
        vardomel::ModalSeam::Install([](QDialog& dialog) { return dialog.exec(); });
    }
};
