#pragma once
// The application's switch of clipboard-history monitoring: it takes the store facade on the
// first switch-on, gives the store engine the platform's clipboard for as long as the listener
// may run, and hands each captured item to one receiver and each refused copy to another (both
// called on the listener's thread). GUI thread only, but the receivers.

#include "clipboard/clipboard_manager.h"

#include <memory>

namespace velqa {

namespace platform {
class Clipboard;
}
namespace clipboard {
class SystemClipboardLink;
}

class ClipboardMonitor {
  public:
    ClipboardMonitor(std::shared_ptr<platform::Clipboard> clipboard, clipboard::ClipboardManager::ItemCallback receiver,
                     clipboard::ClipboardManager::RefusalCallback refusals = {});
    // Takes the receiver away and stops the listener before the engine loses the clipboard,
    // then closes the store (ClipboardManager::close_at_exit).
    ~ClipboardMonitor();
    ClipboardMonitor(const ClipboardMonitor&) = delete;
    ClipboardMonitor& operator=(const ClipboardMonitor&) = delete;

    // True when the wanted state holds afterwards.
    bool set_enabled(bool enable);
    // A store is open and its listener runs.
    bool is_running() const;
    // Null until monitoring was first switched on.
    clipboard::ClipboardManager* manager() const { return manager_; }

  private:
    bool switch_on();
    bool switch_off();

    std::shared_ptr<platform::Clipboard> clipboard_;
    clipboard::ClipboardManager::ItemCallback receiver_;
    clipboard::ClipboardManager::RefusalCallback refusals_;
    clipboard::ClipboardManager* manager_ = nullptr;
    std::unique_ptr<clipboard::SystemClipboardLink> link_;
};

} // namespace velqa
