#pragma once
// Another program's copy on the X clipboard, served by the test itself on a connection of its
// own: it knows when a reader fetched the text and the moment someone else took the clipboard,
// which a copy made with xclip cannot tell. serve() answers what came in; call it while waiting,
// and keep the owner until it has lost the clipboard: a reader may still be asking it.

#include <xcb/xcb.h>

#include <QByteArray>

#include <utility>
#include <vector>

namespace velqa::test {

class ClipboardOwner {
  public:
    // Target names with their bytes, as a program offers several formats of one copy.
    using Targets = std::vector<std::pair<QByteArray, QByteArray>>;

    // The text as UTF8_STRING, TEXT and STRING.
    explicit ClipboardOwner(QByteArray text);
    explicit ClipboardOwner(const Targets& targets);
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Answers the requests for the clipboard that arrived, and notes a loss of it.
    void serve();
    // The server made this window the owner and no other client has taken the clipboard since.
    bool owns() const { return owns_; }
    // How many times a reader fetched one of the targets.
    int served() const { return served_; }

  private:
    struct Offered {
        xcb_atom_t target;
        xcb_atom_t type;
        QByteArray bytes;
    };

    void take(const Targets& targets);
    void answer(const xcb_selection_request_event_t& request);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_timestamp_t since_ = XCB_CURRENT_TIME;
    std::vector<Offered> offered_;
    bool owns_ = false;
    int served_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, timestamp_ = 0;
};

} // namespace velqa::test
