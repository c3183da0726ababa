#pragma once
// Gives the clipboard store engine the platform's system clipboard for the link's lifetime: the
// engine's listener watches it and its pastes offer to it. One link per process; whoever starts
// the engine's listener keeps the link until the listener has stopped.

#include <memory>
#include <string>

namespace velqa::platform {
class Clipboard;
}

namespace velqa::clipboard {

class SystemClipboardLink {
  public:
    explicit SystemClipboardLink(std::shared_ptr<platform::Clipboard> clipboard);
    ~SystemClipboardLink();
    SystemClipboardLink(const SystemClipboardLink&) = delete;
    SystemClipboardLink& operator=(const SystemClipboardLink&) = delete;

  private:
    std::shared_ptr<platform::Clipboard> clipboard_;
    std::string line_end_; // the engine holds its characters while the link lives
};

} // namespace velqa::clipboard
