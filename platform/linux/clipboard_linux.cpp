// The clipboard on X11: watches on connections of their own, the process's one owner, and the
// manager question asked on Qt's connection.
#include "platform/clipboard.h"

#include "platform/linux/clipboard_owner_linux.h"
#include "platform/linux/clipboard_watch_linux.h"
#include "platform/linux/kept_clipboard_linux.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11_root_properties.h"

namespace velqa::platform {
namespace {

class LinuxClipboard final : public Clipboard {
  public:
    std::unique_ptr<ClipboardWatch> watch() override { return std::make_unique<LinuxClipboardWatch>(); }

    bool offer(std::vector<ClipboardTarget> targets, bool own_write) override
    {
        return LinuxClipboardOwner::instance().offer(std::move(targets), own_write);
    }

    bool owns() const override { return LinuxClipboardOwner::instance().owns(); }

    bool offer_selection(std::vector<ClipboardTarget> targets) override
    {
        return LinuxClipboardOwner::instance().offer_primary(std::move(targets));
    }

    std::string_view text_line_end() const override { return "\n"; }

    ManagerHandOver hand_to_manager(std::vector<ClipboardTarget> targets) override
    {
        return LinuxClipboardOwner::instance().hand_to_manager(std::move(targets));
    }

    std::optional<std::uint32_t> keep_after_exit(const std::vector<ClipboardTarget>& targets) override
    {
        return keep_clipboard_after_exit(targets);
    }

    bool start_keeper(std::chrono::milliseconds limit) override { return start_clipboard_keeper(limit); }

    // A manager owns CLIPBOARD_MANAGER and takes a copy when the owner hands its content over
    // at exit.
    bool manager_running() const override
    {
        xcb_connection_t* connection = x11::qt_connection();
        if (!connection)
            return false;
        return x11::selection_owned(connection,
                                    x11::intern_atom(connection, x11::atom_text(x11::Atom::clipboard_manager), true));
    }
};

} // namespace

std::unique_ptr<Clipboard> make_clipboard()
{
    return std::make_unique<LinuxClipboard>();
}

} // namespace velqa::platform
