#pragma once
// The hotkey's pin of whatever the system clipboard holds, one at a time. The clipboard is read
// off the GUI thread (clipboard_pin_read.h) and a long text laid out by the text pin pool, with a
// note beside the pointer while it takes long; the hotkey pressed again cancels it. Then the
// picture, the files or the text is pinned, the newest picture of the history when the clipboard
// holds nothing (saying so), or what stops the pin is said. GUI thread.

#include "clipboard/clipboard_pin_read.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace velqa {
class Toast;
}

namespace velqa::clipboard {

class SystemClipboardPin : public QObject {
    Q_OBJECT
  public:
    // Starts a pin of the clipboard, or cancels the one running.
    static void start_or_cancel(std::optional<QPoint> position);
    static bool running();

  private:
    explicit SystemClipboardPin(std::optional<QPoint> position);
    ~SystemClipboardPin() override;

    void on_read(const ClipboardPinOffer& offer);
    void pin_text(const QString& text, const QString& html, std::uint64_t bytes);
    void pin_from_history();
    void cancel();
    void show_progress();
    // Tells message (none: closes the note) and ends.
    void end(const QString& message);

    std::optional<QPoint> position_;
    ClipboardPinRead* read_ = nullptr;
    // The text being laid out for its pin, in bytes; 0 while the clipboard is read.
    std::uint64_t laying_out_ = 0;
    QPointer<Toast> note_;
    QTimer note_timer_;
    QElapsedTimer since_;
    bool ended_ = false;
};

} // namespace velqa::clipboard
