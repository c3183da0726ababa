// Test entry for logic tests: a QCoreApplication so that Qt's event loop, timers and files work.
#include "tests/support/test_selection.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!velqa::test::select_tests_of_sources(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
