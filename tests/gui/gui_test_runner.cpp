// The GUI tests' entry: one QApplication for all tests, no display needed.
#include <gtest/gtest.h>

#include <QApplication>

#include "look/look.hpp"

int main(int argc, char** argv) {
    // gtest_discover_tests runs this binary at build time, where no display may exist.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    morvane::useProgramStyle();  // as the program does
    return RUN_ALL_TESTS();
}
