// The selection in front on X11 is the PRIMARY selection, which every program owns for what is
// selected in it: it is read with the clipboard's own reader, and the window that owns it is
// taken up to the top-level client window the window manager knows, which is what shows that
// the text came from the window in front (a process id cannot: many windows have none). No copy
// keys are ever sent: a terminal would type them as text.
#include "platform/linux/clipboard_watch_linux.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/client_list.h"
#include "platform/linux/x11/connection.h"
#include "platform/linux/x11/reply.h"
#include "platform/selection_copy.h"

#include <algorithm>
#include <vector>

namespace velqa::platform {

namespace {

using SelectionCopyClock = std::chrono::steady_clock;
constexpr std::size_t kTextLimit = 4 << 20;
const std::string kSecretTarget = "x-kde-passwordManagerHint";

// The client window (one the window manager lists) that holds window: the window itself or an
// ancestor; else, for an owner window a toolkit keeps apart from its windows (an unmapped child
// of the root), a listed window of the same X client, the one in front first. 0 when none.
std::uint64_t client_window_of(xcb_window_t window)
{
    const x11::Connection connection;
    xcb_connection_t* c = connection.get();
    if (!connection.ok())
        return 0;
    const std::vector<xcb_window_t> clients = x11::client_stacking_top_first(
        c, connection.root(), x11::intern_atom(c, x11::atom_text(x11::Atom::net_client_list_stacking)));
    const auto listed = [&](xcb_window_t w) { return std::find(clients.begin(), clients.end(), w) != clients.end(); };
    for (xcb_window_t w = window; w != XCB_WINDOW_NONE && w != connection.root();) {
        if (listed(w))
            return w;
        x11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree)
            return 0;
        w = tree->parent;
    }
    // Every client's ids share the bits outside the server's resource mask.
    const std::uint32_t client_bits = ~xcb_get_setup(c)->resource_id_mask;
    const auto same_client = std::find_if(clients.begin(), clients.end(),
                                          [&](xcb_window_t w) { return (w & client_bits) == (window & client_bits); });
    return same_client == clients.end() ? 0 : *same_client;
}

std::string latin1_to_utf8(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    for (const std::uint8_t b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

class LinuxSelectionCopy final : public SelectionCopy {
  public:
    bool keeps_selection() const override { return true; }

    std::optional<SelectedText> read_selection(std::chrono::milliseconds timeout) override
    {
        LinuxClipboardWatch primary(LinuxClipboardWatch::Selection::primary);
        const xcb_window_t owner = primary.owner_window();
        if (!primary.ok() || owner == XCB_WINDOW_NONE)
            return std::nullopt;
        const auto deadline = SelectionCopyClock::now() + timeout;
        const std::vector<std::string> targets = primary.targets(deadline);
        const auto offers = [&](const std::string& t) {
            return std::find(targets.begin(), targets.end(), t) != targets.end();
        };
        SelectedText selected;
        if (offers(kSecretTarget)) {
            const auto mark = primary.read(kSecretTarget, 64, deadline);
            selected.secret = mark && std::string(mark->begin(), mark->end()) == "secret";
        }
        // Old programs answer STRING (Latin-1) only, and some list no targets at all.
        if (auto utf8 = primary.read("UTF8_STRING", kTextLimit, deadline)) {
            selected.utf8.assign(utf8->begin(), utf8->end());
        } else if (auto latin1 = primary.read("STRING", kTextLimit, deadline)) {
            selected.utf8 = latin1_to_utf8(*latin1);
        } else {
            return std::nullopt;
        }
        // A selection that changed hands during the read is not the one whose owner was found.
        if (primary.owner_window() != owner)
            return std::nullopt;
        selected.window = client_window_of(owner);
        return selected;
    }

    // The clipboard is never asked for the selection here.
    std::uint32_t clipboard_changes() override { return 0; }
    bool keys_held() override { return false; }
    bool send_copy_keys() override { return false; }
    std::optional<std::int64_t> clipboard_owner_process() override { return std::nullopt; }
};

} // namespace

std::unique_ptr<SelectionCopy> make_selection_copy()
{
    return std::make_unique<LinuxSelectionCopy>();
}

} // namespace velqa::platform
