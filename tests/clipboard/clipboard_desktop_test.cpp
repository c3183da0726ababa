// The engine on the platform's X11 clipboard against real X11 clients: xclip copies, the
// listener records; the engine writes items back and xclip reads them, byte for byte.
#include "clipboard/system_clipboard_link.h"
#include "clipboard_store.h"
#include "listener_fixture.h"
#include "platform/integration.h"
#include "tests/support/selection_notify.h"
#include "wait_until.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// xclip as the other side: it reads standard input, then serves the clipboard in the background.
void xclip_copy(const std::string& bytes, const std::string& target = "UTF8_STRING")
{
    const std::string command = "timeout 20 xclip -selection clipboard -t '" + target + "' -i >/dev/null 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "w");
    ASSERT_TRUE(pipe);
    std::fwrite(bytes.data(), 1, bytes.size(), pipe);
    ASSERT_EQ(::pclose(pipe), 0);
}

std::string xclip_read(const std::string& target)
{
    // xclip waits for the owner's answer without end: bounded, an owner that never answers fails
    // the read instead of holding the whole test.
    const std::string command = "timeout 20 xclip -selection clipboard -o -t '" + target + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[65536];
    std::size_t n = 0;
    while (pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    if (pipe) {
        ::pclose(pipe);
    }
    return out;
}

std::string png_file(int width, int height, bool noise)
{
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/p.png").toStdString();
    const std::string fill = noise ? "xc: +noise Random" : "xc:orange";
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) + " " + fill +
                                " -depth 8 PNG32:" + path;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

xcb_atom_t atom(xcb_connection_t* c, const std::string& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// Another program's connection that takes the clipboard over and answers requests on its own
// thread until the object goes (whoever owns the clipboard by then).
class TestOwner {
  public:
    TestOwner()
    {
        c_ = xcb_connect(nullptr, nullptr);
        window_ = xcb_generate_id(c_);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = atom(c_, "CLIPBOARD");
        targets_ = atom(c_, "TARGETS");
        utf8_ = atom(c_, "UTF8_STRING");
    }
    virtual ~TestOwner() { xcb_disconnect(c_); }
    TestOwner(const TestOwner&) = delete;
    TestOwner& operator=(const TestOwner&) = delete;

    // How many TARGETS requests were answered: the first one means a capture has begun.
    int targets_served() const { return targets_served_.load(); }

  protected:
    // Called last by the owner's constructor: from here on the thread calls answer().
    void own()
    {
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        server_ = std::thread([this] { serve(); });
    }

    // Called first by the owner's destructor, so that no answer runs on a half-destroyed owner.
    void disown()
    {
        xcb_client_message_event_t wake{};
        wake.response_type = XCB_CLIENT_MESSAGE;
        wake.format = 32;
        wake.window = window_;
        wake.type = targets_;
        xcb_send_event(c_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
        xcb_flush(c_);
        server_.join();
    }

    // Handles one event; false ends the thread.
    virtual bool answer(const xcb_generic_event_t& event) = 0;

    // When the owner next acts on its own, without an event (none by default), and that act.
    virtual std::optional<Clock::time_point> next_step() const { return std::nullopt; }
    virtual void step() {}

    void notify(const xcb_selection_request_event_t& request, bool refused)
    {
        velqa::test::send_selection_notify(c_, request,
                                           refused ? static_cast<xcb_atom_t>(XCB_ATOM_NONE) : request.property);
        xcb_flush(c_);
    }

    void offer(const xcb_selection_request_event_t& request, const std::vector<xcb_atom_t>& list)
    {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(list.size()), list.data());
        notify(request, false);
        ++targets_served_;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, utf8_ = 0;

  private:
    void serve()
    {
        for (;;) {
            // Events first; between them the owner's own timed step, when it has one due.
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                const bool more = (event->response_type & 0x7F) != XCB_CLIENT_MESSAGE && answer(*event);
                std::free(event);
                if (!more) {
                    return;
                }
            }
            if (xcb_connection_has_error(c_)) {
                return;
            }
            const std::optional<Clock::time_point> due = next_step();
            if (due && Clock::now() >= *due) {
                step();
                continue;
            }
            const auto wait =
                due ? std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()).count() + 1 : -1;
            pollfd fd = {xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(wait));
        }
    }

    std::atomic<int> targets_served_{0};
    std::thread server_;
};

// Another program's copy of the given targets with their bytes, served until another client
// takes over. xclip offers one target only; a password manager's copy is a text together with
// the hint that asks history tools to skip it, a word processor's may be rich text alone.
class ServedCopy : public TestOwner {
  public:
    using Targets = std::vector<std::pair<std::string, std::string>>; // name, bytes

    explicit ServedCopy(const Targets& targets)
    {
        for (const auto& [name, bytes] : targets) {
            served_.emplace_back(atom(c_, name), bytes);
        }
        own();
    }
    ~ServedCopy() override { disown(); }

  private:
    bool answer(const xcb_generic_event_t& event) override
    {
        const std::uint8_t type = event.response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) {
            return false;
        }
        if (type != XCB_SELECTION_REQUEST) {
            return true;
        }
        const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
        if (request.target == targets_) {
            std::vector<xcb_atom_t> offered{targets_};
            for (const auto& [target, bytes] : served_) {
                offered.push_back(target);
            }
            offer(request, offered);
            return true;
        }
        for (const auto& [target, bytes] : served_) {
            if (request.target == target) {
                xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, target, 8,
                                    static_cast<std::uint32_t>(bytes.size()), bytes.data());
                notify(request, false);
                return true;
            }
        }
        notify(request, true);
        return true;
    }

    std::vector<std::pair<xcb_atom_t, std::string>> served_;
};

// A program that sends its text in INCR pieces of one byte, each 1.5 s after the reader asked
// for it, and goes on dripping after another program took the clipboard over.
class DrippingCopy : public TestOwner {
  public:
    explicit DrippingCopy(std::string text) : text_(std::move(text))
    {
        incr_ = atom(c_, "INCR");
        own();
    }
    ~DrippingCopy() override { disown(); }

    int pieces_sent() const { return pieces_sent_.load(); }

  private:
    bool answer(const xcb_generic_event_t& event) override
    {
        const std::uint8_t type = event.response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
            if (request.target == targets_) {
                offer(request, {targets_, utf8_});
            } else if (request.target == utf8_) {
                start_transfer(request);
            } else {
                notify(request, true);
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (change.window == requestor_ && change.atom == property_ && change.state == XCB_PROPERTY_DELETE &&
                sent_ < text_.size()) {
                next_piece_ = Clock::now() + std::chrono::milliseconds(1500); // the peer's own pace
            }
        }
        return true;
    }

    std::optional<Clock::time_point> next_step() const override { return next_piece_; }

    void step() override
    {
        next_piece_.reset();
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor_, property_, utf8_, 8, 1, &text_[sent_++]);
        xcb_flush(c_);
        ++pieces_sent_;
    }

    void start_transfer(const xcb_selection_request_event_t& request)
    {
        requestor_ = request.requestor;
        property_ = request.property;
        sent_ = 0;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, requestor_, XCB_CW_EVENT_MASK, &mask);
        const auto size = static_cast<std::uint32_t>(text_.size());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor_, property_, incr_, 32, 1, &size);
        notify(request, false);
    }

    std::string text_;
    xcb_atom_t incr_ = 0;
    xcb_window_t requestor_ = 0;
    xcb_atom_t property_ = 0;
    std::size_t sent_ = 0;
    std::optional<Clock::time_point> next_piece_;
    std::atomic<int> pieces_sent_{0};
};

class ClipboardDesktop : public ListenerFixture {
  public:
    // Pastes on a thread that has ended by the time the clipboard is read.
    void paste(std::int64_t id, bool with_html)
    {
        bool pasted = false;
        std::thread writer([&] {
            char err[1024] = {};
            EXPECT_EQ(pyclipboard_paste_item(store, id, with_html, false, &pasted, err, sizeof err), VQ_CLIPBOARD_OK)
                << err;
        });
        writer.join();
        ASSERT_TRUE(pasted);
    }

    velqa::clipboard::SystemClipboardLink link{velqa::platform::integration().clipboard()};
};

TEST_F(ClipboardDesktop, CopiesBecomeItemsAndComeBackByteForByte)
{
    start();
    const std::string png = png_file(40, 20, false);
    struct Case {
        std::string bytes;
        std::string target;
        std::string needle;
        bool with_html;
    };
    const std::vector<Case> cases = {
        {"copied text ü", "UTF8_STRING",
         "\"content\":\"copied text ü\",\"html_content\":null,\"content_type\":\"text\"", false},
        {"<p>para <b>bold</b></p>", "text/html",
         "\"content\":\"para bold\",\"html_content\":\"<p>para <b>bold</b></p>\"", true},
        {"https://example.com/x", "UTF8_STRING", "\"sub_kind\":\"url\"", false},
        // A text with a NUL in it is the whole text; a page's named references are its characters.
        {std::string("NUL\0end", 7), "UTF8_STRING", "\"content\":\"NUL\\u0000end\"", false},
        {"<p>caf&eacute; &amp; cr&egrave;me</p>", "text/html", "\"content\":\"café & crème\"", true},
        {png, "image/png", "\"content\":\"[40x20]\"", false},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        xclip_copy(c.bytes, c.target);
        const std::string item = item_with(c.needle);
        ASSERT_FALSE(item.empty()) << c.needle;

        const std::size_t before = count();
        paste(id_of(item), c.with_html);
        EXPECT_EQ(xclip_read(c.target), c.bytes) << c.target;
        // The write is the engine's own: the next copy is the next item, nothing in between.
        const std::string after = "after copy " + std::to_string(k);
        xclip_copy(after);
        ASSERT_FALSE(item_with("\"content\":\"" + after + "\"").empty());
        EXPECT_EQ(count(), before + 1) << c.target;
    }

    char err[1024] = {};
    const std::size_t before = count();
    ASSERT_EQ(pyclipboard_set_clipboard_text_unrecorded("unrecorded", err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_EQ(xclip_read("UTF8_STRING"), "unrecorded");
    ASSERT_EQ(pyclipboard_set_clipboard_text("recorded", err, sizeof err), VQ_CLIPBOARD_OK) << err;
    const std::string recorded = item_with("\"content\":\"recorded\"");
    EXPECT_EQ(count(), before + 1);
    // The owner's process, found through its connection: this test program.
    const std::string program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    EXPECT_NE(recorded.find("\"source_app\":\"" + program + "\""), std::string::npos) << recorded;
}

TEST_F(ClipboardDesktop, LargePicturesTravelInPieces)
{
    start();
    const std::string png = png_file(3900, 3900, true); // over 50 MB of noise: many requests
    ASSERT_GT(png.size(), 50u * 1000 * 1000);
    xclip_copy(png, "image/png");
    const std::string item = item_with("\"content\":\"[3900x3900]\"", 120000);
    ASSERT_FALSE(item.empty());
    paste(id_of(item), false);
    EXPECT_TRUE(xclip_read("image/png") == png);
}

TEST_F(ClipboardDesktop, MergedPasteServesOneDocument)
{
    start();
    xclip_copy("one");
    const std::int64_t first = id_of(item_with("\"content\":\"one\""));
    xclip_copy("<i>two</i>", "text/html");
    const std::int64_t second = id_of(item_with("\"content\":\"two\""));
    const std::int64_t ids[] = {first, second};
    char err[1024] = {};
    size_t merged = 0;
    ASSERT_EQ(pyclipboard_paste_merged(store, ids, 2, true, false, nullptr, false, "vertical", false, nullptr, &merged,
                                       err, sizeof err),
              VQ_CLIPBOARD_OK)
        << err;
    EXPECT_EQ(merged, 2u);
    // The X11 clipboard's programs read LF line ends; a CR would show at the end of "one".
    EXPECT_EQ(xclip_read("UTF8_STRING"), "one\ntwo");
    EXPECT_NE(xclip_read("text/html").find("<!--StartFragment-->one<br><i>two</i><!--EndFragment-->"),
              std::string::npos);
    EXPECT_EQ(pyclipboard_paste_merged(store, ids, 2, true, false, nullptr, false, "Vertical", false, nullptr, &merged,
                                       err, sizeof err),
              VQ_CLIPBOARD_FAILED);
    EXPECT_STREQ(err, "未知的拼接方向: Vertical");
}

TEST_F(ClipboardDesktop, CopiesMarkedSecretStayOutUnlessPrivateOnesAreRecorded)
{
    start();
    for (const bool record_private : {false, true}) {
        pyclipboard_set_record_private(store, record_private ? 1 : 0);
        const std::string secret = record_private ? "kept secret" : "skipped secret";
        const std::size_t before = count();
        {
            ServedCopy hinted(ServedCopy::Targets{{"UTF8_STRING", secret}, {"x-kde-passwordManagerHint", "secret"}});
            // The hinted copy's capture runs and ends before the clipboard moves on: it asked for
            // the targets while it was in progress, so no capture in progress afterwards means done.
            ASSERT_TRUE(velqa::test::wait_until([&] { return hinted.targets_served() > 0; }));
            ASSERT_TRUE(velqa::test::wait_until([&] { return pyclipboard_capture_in_progress(store) == 0; }));
            xclip_copy("next after " + secret);
        }
        ASSERT_FALSE(item_with("\"content\":\"next after " + secret + "\"").empty());
        EXPECT_EQ(item_with("\"content\":\"" + secret + "\"", 0).empty(), !record_private);
        EXPECT_EQ(count(), before + (record_private ? 2 : 1));
    }
}

// A copy needs a text, an image or a file list to become an item; rich text alone is none of
// them and is left out, as on Windows, without holding up the next copy.
TEST_F(ClipboardDesktop, RichTextAloneIsNotRecorded)
{
    start();
    const std::size_t before = count();
    {
        ServedCopy rtf(ServedCopy::Targets{{"text/rtf", "{\\rtf1\\ansi only {\\b rich} text}"}});
        ASSERT_TRUE(velqa::test::wait_until([&] { return rtf.targets_served() > 0; }));
        ASSERT_TRUE(velqa::test::wait_until([&] { return pyclipboard_capture_in_progress(store) == 0; }));
        xclip_copy("next after rich text");
    }
    ASSERT_FALSE(item_with("\"content\":\"next after rich text\"").empty());
    EXPECT_EQ(count(), before + 1);
}

TEST_F(ClipboardDesktop, OwnerDrippingItsDataNeverHoldsBackTheNextCopy)
{
    start();
    DrippingCopy dripping("a text that would take minutes to arrive one byte at a time");
    ASSERT_TRUE(velqa::test::wait_until([&] { return dripping.pieces_sent() > 0; }));
    xclip_copy("copied while another owner drips");
    // The dripping capture ends at its deadline, then the next change is taken.
    EXPECT_FALSE(item_with("\"content\":\"copied while another owner drips\"", 60000).empty());
    EXPECT_TRUE(item_with("would take minutes", 0).empty());
}

ClipboardDesktop* restarted = nullptr;

TEST_F(ClipboardDesktop, ListenerRestartedAfterAStopFromItsCallbackKeepsWatching)
{
    restarted = this;
    start([](const char* json, void* user) {
        record(json, user);
        pyclipboard_stop_listener(restarted->store);
    });
    xclip_copy("stops");
    ASSERT_FALSE(item_with("\"content\":\"stops\"").empty());
    ASSERT_TRUE(velqa::test::wait_until([&] { return !pyclipboard_is_listening(store); }));
    char err[1024] = {};
    EXPECT_EQ(pyclipboard_start_listener(store, record, this, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    EXPECT_EQ(pyclipboard_start_listener(store, record, this, err, sizeof err), VQ_CLIPBOARD_REFUSED);
    EXPECT_STREQ(err, "监听器已在运行");
    xclip_copy("still watching");
    EXPECT_FALSE(item_with("\"content\":\"still watching\"").empty());
}

} // namespace

namespace {

// exit() while the listener runs, as Qt's xcb plugin calls it when the X server goes: the exit
// handlers stop the listener and join its thread (and a thread that restarted the listener from
// its own callback) instead of ending in std::terminate. The child is this program again, run by
// the parent below with the way it starts in the environment.
constexpr char kListenerExitChild[] = "VELQA_LISTENER_EXIT_CHILD";
QString listener_exit_folder;

TEST_F(ClipboardDesktop, ListenerExitChild)
{
    const QByteArray mode = qgetenv(kListenerExitChild);
    if (mode.isEmpty())
        GTEST_SKIP() << "run by ExitWhileTheListenerRunsEndsWithoutTerminate";
    // Registered before the listener starts, so it runs after the listener's end at exit.
    listener_exit_folder = folder.path();
    std::atexit([] { QDir(listener_exit_folder).removeRecursively(); });
    restarted = this;
    start(mode == "restarted" ? [](const char* json, void* user) {
        record(json, user);
        char err[1024] = {};
        pyclipboard_stop_listener(restarted->store);
        pyclipboard_start_listener(restarted->store, record, user, err, sizeof err);
    }
                              : record);
    xclip_copy("copied before the exit");
    if (item_with("\"content\":\"copied before the exit\"").empty())
        std::exit(2);
    // A copy the listener may be taking while the exit handlers run.
    xclip_copy("copied as the exit begins");
    std::exit(0);
}

TEST_F(ClipboardDesktop, ExitWhileTheListenerRunsEndsWithoutTerminate)
{
    if (!qEnvironmentVariableIsEmpty(kListenerExitChild))
        GTEST_SKIP() << "the child's part";
    for (const char* mode : {"once", "restarted"}) {
        SCOPED_TRACE(mode);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kListenerExitChild), QString::fromLatin1(mode));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ClipboardDesktop.ListenerExitChild")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForFinished(60000));
        const std::string output = child.readAll().toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
    }
}

} // namespace
