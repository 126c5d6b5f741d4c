// Test entry: a QApplication exists for the whole run, as the host's would.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Unit tests never need a screen, also when ctest lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
