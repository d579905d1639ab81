// A main for every test program: a Qt application in the test surroundings, so nothing
// reaches the user's own settings or folders.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    dw::test::prepareTestEnvironment();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
