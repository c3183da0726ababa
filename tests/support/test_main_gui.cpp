// Test entry for widget and desktop tests: a QApplication on the test desktop's X server.
#include "platform/integration.h"
#include "platform/window_system.h"
#include "tests/support/test_selection.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!velqa::test::select_tests_of_sources(argc, argv))
        return 1;
    QApplication app(argc, argv);
    velqa::platform::integration().window_system()->watch_window_placement();
    return RUN_ALL_TESTS();
}
