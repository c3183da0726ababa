#pragma once
// Another program's copy on the X clipboard, served by the test itself on a connection of its
// own: it knows when a reader fetched the text and the moment someone else took the clipboard,
// which a copy made with xclip cannot tell. serve() answers what came in; call it while waiting,
// and keep the owner until it has lost the clipboard: a reader may still be asking it. Data
// larger than a part goes in parts (INCR), at most one a serve() and, when paced, one per pace,
// so that a test sees a reader in the middle of a long transfer.

#include <xcb/xcb.h>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstddef>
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
    // How many times a reader fetched one of the targets (an incremental one once it began).
    int served() const { return served_; }

    // Sends data larger than part_bytes in parts of that size.
    void send_in_parts(std::size_t part_bytes) { part_bytes_ = part_bytes; }
    // The least time between two parts of one transfer.
    void pace(std::chrono::milliseconds pace) { pace_ = pace; }
    // The parts sent of the transfers so far; whether one is still going. Any thread may ask,
    // while one serves.
    int parts_sent() const { return parts_sent_; }
    bool sending() const { return sending_; }

  private:
    struct Offered {
        xcb_atom_t target;
        xcb_atom_t type;
        QByteArray bytes;
    };

    // One reader's incremental transfer: the next part goes once it deleted the last one.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        QByteArray bytes;
        qsizetype sent = 0;
        bool asked = false;
        bool done = false;
        std::chrono::steady_clock::time_point next{};
    };

    void take(const Targets& targets);
    void answer(const xcb_selection_request_event_t& request);
    void send_next_parts();

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_timestamp_t since_ = XCB_CURRENT_TIME;
    std::vector<Offered> offered_;
    std::vector<Transfer> transfers_;
    std::size_t part_bytes_ = std::size_t(1) << 20;
    std::chrono::milliseconds pace_{0};
    bool owns_ = false;
    int served_ = 0;
    std::atomic<int> parts_sent_{0};
    std::atomic<bool> sending_{false};
    xcb_atom_t clipboard_ = 0, targets_ = 0, timestamp_ = 0, incr_ = 0;
};

} // namespace velqa::test
