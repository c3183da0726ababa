// The platform's clipboard watch on the test desktop, over a long run of changes: a resident
// hears a change notice for every copy made anywhere for as long as it runs, and keeps no memory
// for any of them. A read refused past its limit tells the size, and leaves an owner that serves
// one reader at a time (xclip) free for the next read.
#include "platform/clipboard.h"
#include "platform/integration.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_windows.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velqa::clipboard_watch_desktop_test {

// Another program that takes the clipboard again and again, from two windows by turns.
class Copier {
  public:
    Copier() : connection_(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        for (xcb_window_t& window : windows_) {
            window = xcb_generate_id(connection_);
            xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        clipboard_ = test::atom_named(connection_, "CLIPBOARD");
    }
    ~Copier() { xcb_disconnect(connection_); }
    Copier(const Copier&) = delete;
    Copier& operator=(const Copier&) = delete;

    bool ok() const { return !xcb_connection_has_error(connection_); }
    void copy(int times)
    {
        for (int i = 0; i < times; ++i)
            xcb_set_selection_owner(connection_, windows_[std::size_t(i % 2)], clipboard_, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

  private:
    xcb_connection_t* connection_;
    xcb_window_t windows_[2] = {};
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
};

TEST(ClipboardWatchDesktop, ChangeNoticesLeaveNoMemoryBehind)
{
    const std::unique_ptr<platform::ClipboardWatch> watch = platform::integration().clipboard()->watch();
    ASSERT_TRUE(watch && watch->ok());
    Copier other;
    ASSERT_TRUE(other.ok());
    // The watch hears the changes on this thread, as it reads its sequence number.
    const auto heard = [&](int changes) {
        const std::uint32_t from = watch->sequence();
        other.copy(changes);
        return test::wait_until([&] { return watch->sequence() - from >= std::uint32_t(changes); });
    };
    ASSERT_TRUE(heard(100)) << "the connection's buffers settle first";
    constexpr int kChanges = 4000;
    const std::size_t before = mallinfo2().uordblks;
    ASSERT_TRUE(heard(kChanges));
    const std::size_t after = mallinfo2().uordblks;
    // A notice takes 36 bytes: kept, they would add up to 144 kB.
    EXPECT_LT(after > before ? after - before : 0, std::size_t(16 * 1024));
}

// xclip's copy of bytes, served from the background until another program takes the clipboard.
bool copy_with_xclip(const std::string& bytes)
{
    std::FILE* pipe = ::popen("xclip -selection clipboard -i >/dev/null 2>&1", "w");
    if (!pipe)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), pipe) == bytes.size();
    return ::pclose(pipe) == 0 && written;
}

TEST(ClipboardWatchDesktop, AReadPastItsLimitTellsTheSizeAndLeavesTheOwnerFree)
{
    // Large enough to go in parts.
    const std::string text(std::size_t(12) << 20, 'x');
    ASSERT_TRUE(copy_with_xclip(text));
    const std::unique_ptr<platform::ClipboardWatch> watch = platform::integration().clipboard()->watch();
    ASSERT_TRUE(watch && watch->ok());
    const auto deadline = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(20); };
    ASSERT_TRUE(test::wait_until([&] { return !watch->targets(deadline()).empty(); }));

    platform::ClipboardReadProgress progress;
    EXPECT_FALSE(watch->read_counted("UTF8_STRING", std::size_t(1) << 20, deadline(), progress));
    EXPECT_EQ(progress.announced, text.size());

    const std::optional<std::vector<std::uint8_t>> whole = watch->read("UTF8_STRING", text.size(), deadline());
    ASSERT_TRUE(whole) << "the owner did not answer after the refused read";
    EXPECT_EQ(whole->size(), text.size());
}

} // namespace velqa::clipboard_watch_desktop_test
