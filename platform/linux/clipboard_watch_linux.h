// A watch of the clipboard on a private connection: it hears every change of CLIPBOARD (XFixes
// selection notify, never PRIMARY), counts changes as the sequence number, reads targets (INCR
// included) and finds the owner's program. An eventfd ends its waiting.
#pragma once

#include "platform/clipboard.h"

#include <memory>

namespace velqa::platform {

class LinuxClipboardWatch final : public ClipboardWatch {
  public:
    LinuxClipboardWatch();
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
    std::optional<std::string> source_app() override;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace velqa::platform
