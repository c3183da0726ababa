#pragma once
// Pasting into the window the user worked in before the clipboard window: the target is
// remembered while the clipboard window is open, brought back to the front after the clipboard
// has been written, and its paste keys (Ctrl+V, or what the platform says that window pastes
// with) are pressed in it with the user's held modifiers released first.
// GUI thread only.

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QMimeData;

namespace velqa::clipboard {

using WindowHandle = std::uint64_t;

class ForegroundWindowTracker : public QObject {
  public:
    explicit ForegroundWindowTracker(QObject* parent = nullptr);
    ~ForegroundWindowTracker() override;

    // Offers the current foreground, then follows every foreground change until stop.
    void start();
    // False when it was not tracking. The remembered target stays.
    bool stop();
    // The remembered target while it is still a shown window, else 0.
    WindowHandle target() const;
    bool update_target(WindowHandle window);
    bool accepts_window(WindowHandle window) const;
    bool is_tracking() const { return tracking_; }

    // True for windows that must never become the target (the clipboard window and its popups).
    std::function<bool(quintptr)> ignore_filter;

  private:
    WindowHandle target_ = 0;
    bool tracking_ = false;
    QMetaObject::Connection connection_;
};

// The window classes of the desktop's own shell that never become the target.
const QSet<QString>& excluded_target_classes();

// 150 ms when the clipboard holds text together with HTML or RTF (the target renders them
// first), else 50 ms.
int paste_settle_delay_ms(const QMimeData* data);
int paste_settle_delay_ms();

void paste_to_target(WindowHandle target);
// Whether the paste keys paste_to_target(target) presses type the user's selection (a terminal's).
bool target_pastes_selection(WindowHandle target);
// Brings the target to the front, up to ten times 20 ms apart, then presses the paste keys.
void activate_and_paste(WindowHandle target, int attempt);
// The paste keys of the window in front, the held modifiers released first. Keys that type the
// user's selection are pressed only once it holds what the clipboard holds, in the one form
// such a window takes (selection_paste.h); else none are.
void send_paste_keys();

bool bring_window_to_foreground(WindowHandle window);
bool is_live_window(WindowHandle window);
QString window_class_name(WindowHandle window);
std::optional<qint64> window_process_id(WindowHandle window);
bool foreground_is_own_process();

} // namespace velqa::clipboard
