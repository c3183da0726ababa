// A watch of the clipboard on a private connection: it hears every change of CLIPBOARD (XFixes
// selection notify, never PRIMARY), counts changes as the sequence number, reads targets (INCR
// included) and finds the owner's program. An eventfd ends its waiting. Made for PRIMARY, it is
// the same reader of the selected text, and its changes count nowhere.
#pragma once

#include "platform/clipboard.h"

#include <memory>

namespace velqa::platform {

class LinuxClipboardWatch final : public ClipboardWatch {
  public:
    enum class Selection { clipboard, primary };
    explicit LinuxClipboardWatch(Selection which = Selection::clipboard);
    ~LinuxClipboardWatch() override;
    LinuxClipboardWatch(const LinuxClipboardWatch&) = delete;
    LinuxClipboardWatch& operator=(const LinuxClipboardWatch&) = delete;

    bool ok() const override;
    bool wait_for_change() override;
    void stop() override;
    std::uint32_t sequence() override;
    std::uint32_t own_write_sequence() override;
    std::vector<std::string> targets(Deadline deadline) override;
    std::optional<std::vector<std::uint8_t>> read(const std::string& target, std::size_t limit,
                                                  Deadline deadline) override;
    std::optional<std::vector<std::uint8_t>> read_counted(const std::string& target, std::size_t limit,
                                                          Deadline deadline, ClipboardReadProgress& progress) override;
    std::optional<std::string> source_app() override;
    // The window that owns the selection now; 0 for none.
    std::uint32_t owner_window();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace velqa::platform
