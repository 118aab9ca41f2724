#include <QApplication>

#include <gtest/gtest.h>

// The icon lookups need a GUI application; everything else runs without one as well.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
