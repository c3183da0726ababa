// The "Screen Annotation" hotkey of the resident program, pressed with XTest: the first press
// maps the drawing layer over the desktop, the second removes it again.
#include "tests/app/program_run.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace velqa {
namespace {

using test::wait_until;

// Runs the real program in a sandbox and drives it from outside: key presses go in through the X
// server, and results are read back from the server's window tree and the program's log. The test
// first waits for start-up to end and for the hotkey to be registered, since a press before that
// could reach nobody. It then presses the same keys twice, with the layer's appearance awaited in
// between, so that the second press meets a layer that is already up.
constexpr std::uint32_t kControlLAnnotationEntry = 0xffe3;
constexpr std::uint32_t kKey5 = 0x35;
const char* const kLayerTitle = "velqa screen annotation";

// Whether a mapped window of that title exists anywhere under the root.
bool mapped_window_titled(xcb_connection_t* c, xcb_window_t window, const char* title, int depth = 0)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    // A window destroyed since its parent was listed gives no reply, and counts as holding no
    // match.
    if (tree == nullptr)
        return false;
    bool found = false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        // The length is in 32-bit units, so up to 256 bytes of the title are fetched.
        xcb_get_property_reply_t* name = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64), nullptr);
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        // Viewable means that the window and all its ancestors are mapped; a mapped child of an
        // unmapped parent doesn't count.
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (name != nullptr && viewable) {
            // The property value carries no terminating zero, so the length is compared first and
            // then that many bytes; a longer title with the same beginning is no match.
            const auto length = std::size_t(xcb_get_property_value_length(name));
            found = length == std::strlen(title) && std::memcmp(xcb_get_property_value(name), title, length) == 0;
        }
        std::free(name);
        std::free(attributes);
        // Root's children are looked at with depth 0, so the search reaches three levels down,
        // enough for a window inside a window manager's frame.
        if (!found && depth < 2)
            found = mapped_window_titled(c, children[i], title, depth + 1);
    }
    std::free(tree);
    return found;
}

TEST(AnnotationEntryProcess, TheHotkeySwitchesTheLayerOnAndOff)
{
    test::Sandbox sandbox;
    test::X11Driver driver;
    ASSERT_TRUE(driver.ok());
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    // LANGUAGE can outrank both variables set above when the language of messages is chosen.
    environment.remove(QStringLiteral("LANGUAGE"));
    program.setProcessEnvironment(environment);
    program.start(test::binary_dir() + QStringLiteral("/velqa"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    test::WizardCloser wizard;
    ASSERT_TRUE(wait_until(
        [&] {
            // Done on every poll, as the wait covers the whole start-up.
            wizard.look();
            return test::sandbox_log_text(sandbox.path()).contains("Start-up preload finished");
        },
        30000))
        << program.readAll().toStdString();
    ASSERT_TRUE(
        test::sandbox_log_text(sandbox.path()).contains("Global hotkey registered: screen_annotation slot 1 = ctrl+5"))
        << test::sandbox_log_text(sandbox.path()).toStdString();

    const auto press = [&] {
        driver.key(kControlLAnnotationEntry, true);
        driver.tap(kKey5);
        driver.key(kControlLAnnotationEntry, false);
        driver.sync();
    };
    xcb_connection_t* c = driver.connection();
    press();
    // Expectations from here on don't end the test, so a failure still reaches the shutdown at the
    // end.
    EXPECT_TRUE(wait_until([&] { return mapped_window_titled(c, driver.root(), kLayerTitle); }, 20000))
        << test::sandbox_log_text(sandbox.path()).toStdString();
    EXPECT_TRUE(test::sandbox_log_text(sandbox.path()).contains("Screen annotation started"));
    press();
    EXPECT_TRUE(wait_until([&] { return !mapped_window_titled(c, driver.root(), kLayerTitle); }, 20000));
    EXPECT_TRUE(
        wait_until([&] { return test::sandbox_log_text(sandbox.path()).contains("Screen annotation ended"); }, 10000));

    program.terminate();
    if (!program.waitForFinished(15000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

} // namespace
} // namespace velqa
