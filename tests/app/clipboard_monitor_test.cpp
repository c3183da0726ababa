// The application's monitoring switch over the store facade and the platform's clipboard double:
// switching on and off, twice, without a store, and what its end leaves behind.
#include "app/clipboard_monitor.h"
#include "log_capture.h"
#include "manager_fixture.h"
#include "platform/fake/fake_clipboard.h"
#include "wait_until.h"

#include <mutex>
#include <vector>

namespace {

using velqa::ClipboardMonitor;
using velqa::clipboard::ClipboardItem;
using velqa::platform::FakeClipboard;
using velqa::test::LogCapture;
using velqa::test::wait_until;

// Two views of a copy are kept apart here: received() looks at what the monitor's callback was
// handed, stored() at what the history returns.
class MonitorSwitch : public velqa::test::ManagerTest {
  protected:
    void copy(const std::string& text) { clipboard->copy({{"UTF8_STRING", {text.begin(), text.end()}}}); }
    // Takes the same lock as the callback, so it can be polled from wait_until while items are
    // being delivered.
    bool received(const QString& content)
    {
        std::lock_guard lock(mutex);
        return std::find(contents.begin(), contents.end(), content) != contents.end();
    }
    // Asks for a single page with a limit of 50, enough for the few copies a test makes.
    bool stored(const QString& content)
    {
        for (const ClipboardItem& item :
             manager().history_page(0, 50, std::nullopt, {}, std::nullopt, std::nullopt, false))
            if (item.content == content)
                return true;
        return false;
    }
    std::unique_ptr<ClipboardMonitor> make_monitor()
    {
        // The callback captures this, so a monitor must not outlive the fixture; the tests hold it
        // in a local variable, which ends first.
        return std::make_unique<ClipboardMonitor>(clipboard, [this](const ClipboardItem& item) {
            std::lock_guard lock(mutex);
            contents.push_back(item.content);
        });
    }

    std::mutex mutex;
    std::vector<QString> contents;
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
};

TEST_F(MonitorSwitch, OffBeforeEverStartingIsQuietlyTrue)
{
    const auto monitor = make_monitor();
    const LogCapture log;
    EXPECT_TRUE(monitor->set_enabled(false));
    // Switching off must not create a manager as a side effect.
    EXPECT_EQ(monitor->manager(), nullptr);
    EXPECT_TRUE(log.text().contains("Clipboard monitoring disabled, no manager created")) << log.text().toStdString();
}

TEST_F(MonitorSwitch, SwitchingOnSeedsTheStarterGroupsOnce)
{
    // Clears the seeded flag so that the first start has groups to add.
    world().settings->set_value(QStringLiteral("clipboard_starter_groups_seeded"), false);
    const auto monitor = make_monitor();
    ASSERT_TRUE(monitor->set_enabled(true));
    QStringList names;
    for (const auto& group : manager().groups())
        names << group.name;
    EXPECT_EQ(names, (QStringList{"Favorites", "Image"}));
    ASSERT_TRUE(monitor->set_enabled(false));
    // Leaves one of the two groups. A second seeding would bring the deleted one back, so the
    // count of 1 after the restart shows that none took place.
    ASSERT_TRUE(manager().delete_group(manager().groups().first().id));
    ASSERT_TRUE(monitor->set_enabled(true));
    EXPECT_EQ(manager().groups().size(), 1) << "seeded once per store";
}

TEST_F(MonitorSwitch, OnTwiceStartsOnceAndOffStopsRecording)
{
    const auto monitor = make_monitor();
    const LogCapture log;
    ASSERT_TRUE(monitor->set_enabled(true));
    ASSERT_TRUE(monitor->set_enabled(true));
    // Both calls return true, but only the first may log a start.
    EXPECT_EQ(log.text().count("Clipboard monitoring started as set"), 1);
    EXPECT_TRUE(monitor->is_running());
    copy("while recording");
    // Waits for delivery before switching off; otherwise the copy could still be under way when
    // recording stops.
    ASSERT_TRUE(wait_until([&] { return received("while recording"); }));

    ASSERT_TRUE(monitor->set_enabled(false));
    EXPECT_FALSE(monitor->is_running());
    EXPECT_TRUE(log.text().contains("Clipboard monitoring stopped as set"));
    copy("while off");
    // Switching on again hears only later copies: the one made while off never arrives.
    ASSERT_TRUE(monitor->set_enabled(true));
    copy("recording again");
    // The later copy serves as a marker: once it has arrived, the absence of the earlier one can
    // be checked without a fixed delay.
    ASSERT_TRUE(wait_until([&] { return received("recording again"); }));
    EXPECT_FALSE(received("while off"));
    EXPECT_FALSE(stored("while off"));
    // A copy recorded before the switch went off stays in the history through the stop and
    // restart.
    EXPECT_TRUE(stored("while recording"));
}

TEST_F(MonitorSwitch, WithoutAStoreBothDirectionsFail)
{
    const auto monitor = make_monitor();
    // Takes the store away after the monitor is built but before its first start. Switching off
    // then returns false, unlike the case above where the store is there and nothing was started.
    manager().release_database();
    const LogCapture log;
    EXPECT_FALSE(monitor->set_enabled(true));
    EXPECT_FALSE(monitor->set_enabled(false));
    const QString text = log.text();
    EXPECT_TRUE(text.contains("Clipboard history unavailable: its database could not be opened")) << text.toStdString();
    EXPECT_TRUE(text.contains("Clipboard manager unavailable, cannot stop monitoring")) << text.toStdString();
}

TEST_F(MonitorSwitch, ItsEndStopsTheListenerAndDropsTheReceiver)
{
    auto monitor = make_monitor();
    ASSERT_TRUE(monitor->set_enabled(true));
    // Destroys the monitor while it is still on, with no set_enabled(false) before, so stopping is
    // left to its destructor.
    monitor.reset();
    EXPECT_FALSE(manager().is_monitoring());
    // The facade keeps no receiver of the ended switch: items dispatched now reach nobody.
    manager().dispatch_native_item(ClipboardItem{}, 0);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(contents.empty());
}

} // namespace
