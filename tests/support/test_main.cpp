#include "tests/support/test_support.h"

#include "platform/ui_widgets.h"
#include <gtest/gtest.h>

using namespace mv;

int main(int argc, char **argv)
{
    // Set before QApplication exists, also for gtest_discover_tests' run at
    // build time; the few tests that need a real X server (Xvfb) say so.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    mv::test::isolateUserConfig();
    // As in the program, an error escaping an event handler is shown through
    // the seam instead of unwinding through Qt.
    ui::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
