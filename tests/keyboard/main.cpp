/*
 * Runs the keyboard tests in one QApplication styled and keyed as both programs set themselves up.
 */
#include "platform/ui/keyboardconventions.h"
#include "platform/ui/steelstyle.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // As both programs start.
    vardomel::ApplySteelStyle(application);
    vardomel::InstallKeyboardConventions(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
