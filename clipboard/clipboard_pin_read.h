#pragma once
// What the system clipboard holds for a pin, read on a thread of its own: an owner may send
// hundreds of megabytes, or send them slowly, and the GUI thread goes on meanwhile. The reading
// order is the pin's: a picture, then files, then the text, which is taken from the target the
// history records a copy's text from. A text past the pin's bound and a picture past the decoder's
// are refused before they are read whole, with their size. An owner still serving another reader
// (the history's read of the same copy) is waited for. The read ends early on cancel().

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velqa::platform {
class Clipboard;
class ClipboardWatch;
struct ClipboardReadProgress;
} // namespace velqa::platform

namespace velqa::clipboard {

// The largest text a pin takes from the clipboard, in bytes as the clipboard sends it (UTF-8):
// the history's bound on one format of a copy, so that the two agree on what is too big. A text
// pin lays its page out whole, 50 MB in half a minute, and more than twice the size in far longer
// than twice the time.
std::uint64_t pin_text_bytes();

// Which of the clipboard's contents the pin may take.
struct ClipboardPinKinds {
    bool images = true;
    bool texts = true;
    bool files = true;
};

struct ClipboardPinOffer {
    enum Kind { Nothing, Image, Files, Text, TextTooLarge, ImageTooLarge, Cancelled };
    Kind kind = Nothing;
    QImage image;
    QStringList files;
    QString text;
    QString html;
    // The text's size in bytes as the clipboard sent it; a refused text's or picture's size (at
    // least this many), 0 when it is not known.
    std::uint64_t bytes = 0;
    // A refused picture's size in pixels, when its header told it.
    QSize pixels;
};

// The largest picture a pin decodes, in bytes of its pixels (the program's decoding limit).
std::uint64_t pin_image_bytes();

class ClipboardPinRead : public QObject {
    Q_OBJECT
  public:
    ClipboardPinRead(const std::shared_ptr<platform::Clipboard>& clipboard, ClipboardPinKinds kinds,
                     QObject* parent = nullptr);
    // Ends the read and waits for its thread.
    ~ClipboardPinRead() override;
    ClipboardPinRead(const ClipboardPinRead&) = delete;
    ClipboardPinRead& operator=(const ClipboardPinRead&) = delete;

    // Ends the read in progress; finished then comes with Cancelled.
    void cancel();
    // How far the data read now has come, in bytes; announced is 0 until its owner has said.
    std::uint64_t received() const;
    std::uint64_t announced() const;

  signals:
    void finished(const velqa::clipboard::ClipboardPinOffer& offer);

  private:
    void run(ClipboardPinKinds kinds);
    // The names the owner offers; an owner busy with another reader is waited for.
    std::vector<std::string> offered_targets(platform::ClipboardWatch& watch);

    std::unique_ptr<platform::ClipboardWatch> watch_;
    std::unique_ptr<platform::ClipboardReadProgress> progress_;
    std::atomic<bool> cancelled_{false};
    std::thread thread_;
};

} // namespace velqa::clipboard
