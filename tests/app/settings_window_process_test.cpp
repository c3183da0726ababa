// The settings window in the running program: a start that the user asked to show it opens one
// window of its own, made warm beforehand when the user chose to preload it, and the tray's
// "Settings" row opens that one window however often it is picked.
#include "tests/app/program_run.h"
#include "tests/app/tray_menu_driver.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>

namespace velqa {
namespace {

using test::ProgramRun;
using test::tray_icon_of;
using test::wait_until;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), &free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::vector<uint32_t> cardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr), &free);
    if (!reply || reply->format != 32)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The managed windows of the process with that pid whose title is the product name.
int settings_windows_of(qint64 pid)
{
    test::X11Driver x;
    if (!x.ok())
        return -1;
    xcb_connection_t* c = x.connection();
    const xcb_atom_t client_list = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wm_pid = atom(c, "_NET_WM_PID");
    const xcb_atom_t wm_name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    int found = 0;
    for (uint32_t window : cardinals(c, x.root(), client_list, XCB_ATOM_WINDOW)) {
        const std::vector<uint32_t> owner = cardinals(c, window, wm_pid, XCB_ATOM_CARDINAL);
        if (owner.empty() || owner[0] != pid)
            continue;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wm_name, utf8, 0, 256), nullptr), &free);
        if (!name)
            continue;
        const QByteArray title(static_cast<const char*>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get()));
        if (title == "velqa")
            ++found;
    }
    return found;
}

// Whether the window manager's active window belongs to the process with that pid.
bool active_window_of(qint64 pid)
{
    test::X11Driver x;
    if (!x.ok())
        return false;
    xcb_connection_t* c = x.connection();
    const std::vector<uint32_t> active = cardinals(c, x.root(), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.empty() || active[0] == XCB_WINDOW_NONE)
        return false;
    const std::vector<uint32_t> owner = cardinals(c, active[0], atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return !owner.empty() && owner[0] == pid;
}

// Picks the tray menu's "Settings" row, the one above "Exit".
void pick_settings_row(qint64 pid, const QString& icon)
{
    test::pick_tray_row(pid, icon, {"Up", "Up", "Return"});
}

class SettingsWindowProcess : public ::testing::Test {
  protected:
    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }
    QString settings_file() const { return sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"); }
    test::Sandbox sandbox;
};

TEST_F(SettingsWindowProcess, AStartAskedToShowTheSettingsOpensOneWindow)
{
    {
        // The first start marks that the program has run; it opens no settings window.
        ProgramRun first({});
        test::WizardCloser wizard;
        ASSERT_TRUE(wait_until(
            [&] {
                wizard.look();
                return log_text().contains(QStringLiteral("Start-up preload finished"));
            },
            20000))
            << first.process.readAll().toStdString();
    }
    {
        QSettings stored(settings_file(), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/show_main_window"), true);
        stored.setValue(QStringLiteral("app/preload_settings"), true);
        stored.setValue(QStringLiteral("app/log_level"), QStringLiteral("DEBUG"));
    }
    ProgramRun second({});
    ASSERT_TRUE(wait_until([&] { return log_text().count(QStringLiteral("Start-up preload finished")) >= 2; }, 20000))
        << second.process.readAll().toStdString();
    EXPECT_TRUE(log_text().contains(QStringLiteral("Settings window preloaded"))) << log_text().toStdString();
    const qint64 pid = second.process.processId();
    EXPECT_TRUE(wait_until([&] { return settings_windows_of(pid) == 1; }, 10000)) << settings_windows_of(pid);
}

TEST_F(SettingsWindowProcess, TheTrayRowOpensOneWindowHoweverOftenItIsPicked)
{
    ProgramRun resident({});
    test::WizardCloser wizard;
    ASSERT_TRUE(wait_until(
        [&] {
            wizard.look();
            return log_text().contains(QStringLiteral("Start-up preload finished"));
        },
        20000))
        << resident.process.readAll().toStdString();
    const qint64 pid = resident.process.processId();
    QString icon;
    ASSERT_TRUE(wait_until([&] { return !(icon = tray_icon_of(pid)).isEmpty(); }, 15000));
    EXPECT_EQ(settings_windows_of(pid), 0);
    pick_settings_row(pid, icon);
    ASSERT_TRUE(wait_until([&] { return settings_windows_of(pid) == 1; }, 10000)) << log_text().toStdString();
    // A menu opened while the new window is still being activated closes again at once.
    ASSERT_TRUE(wait_until([&] { return active_window_of(pid); }, 10000));
    pick_settings_row(pid, icon);
    EXPECT_EQ(settings_windows_of(pid), 1);
    EXPECT_EQ(resident.process.state(), QProcess::Running);
}

} // namespace
} // namespace velqa
