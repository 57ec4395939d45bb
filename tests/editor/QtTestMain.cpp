#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The editor's widget tests run offscreen in one application object.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
