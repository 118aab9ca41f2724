#include "platform/ui/steelstyle.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    vardomel::ApplySteelStyle(app); // as the program starts: its style and icon theme
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
