#pragma once
// What a finished capture leaves behind for the rest of the program: the region offered again
// in the next session, and the receiver of pinned images (the application routes them to its
// pin requests). GUI thread.

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace velqa {

class CanvasScene;
class InPlaceTranslation;
class ToolSettingsManager;

std::optional<QRect> last_capture_region();
void set_last_capture_region(std::optional<QRect> region);

// image: the plain capture of the selection; position: its top-left on the desktop. The
// annotation items (capture-scene coordinates, still owned by the editor) are copied by the
// receiver before hand_over_pin returns, so that they stay editable in the pin.
struct PinHandOver {
    QImage image;
    QPoint position;
    QList<QGraphicsItem*> items;
    std::optional<int> next_number;
    // The in-place translation shown over exactly this selection: its blocks (opaque here, see
    // InPlaceTranslation::blocks_for_pin), whether it showed the original, and whether its work
    // was still running, so that the pin shows the same and carries on.
    QVariant translation_blocks;
    bool translation_shows_original = false;
    bool translation_busy = false;
    // The pin starts its in-place translation at once (the scrolling screenshot's translate).
    bool translate_in_place = false;
};
using PinReceiver = std::function<void(const PinHandOver& pin)>;
void set_pin_receiver(PinReceiver receiver);
// False when nothing receives pins.
bool hand_over_pin(const PinHandOver& pin);
bool hand_over_pin(const QImage& image, QPoint position);

// The parts of the program a capture goes on to that the editor does not hold itself; the
// application installs them. The editor asks accepts() before it closes for a hand-off, so a
// capture is never dropped for a part that is not there.
enum class HandOff { TextRecognition, CodeScan, ImageTranslation, GifRecording, ScrollCapture };

// Reads the codes of a captured image on the thread that calls it (the quick-capture worker)
// and returns what shows them, to be run on the GUI thread. Throws what the reader throws.
using CodeReader = std::function<std::function<void()>(const QImage& image, bool copy_single)>;

class CaptureHandOffs {
  public:
    virtual ~CaptureHandOffs() = default;
    virtual bool accepts(HandOff kind) const = 0;
    // region: the selection on the desktop, whole pixels.
    virtual void recognize_text(const QImage& image, const QRect& region, bool copy_directly) = 0;
    // close_editor ends the editor's session: the receiver runs it once on the GUI thread before
    // anything of the scan shows, and may read the codes meanwhile.
    virtual void scan_codes(const QImage& image, bool copy_single, const std::function<void()>& close_editor) = 0;
    virtual void translate_image(const QImage& image, const QVariantMap& options) = 0;
    virtual void record_gif(const QRect& region) = 0;
    // False when no scrolling window could be made for the region.
    virtual bool scroll_capture(const QRect& region) = 0;
    // The code reading of quick capture; empty where codes are not read.
    virtual CodeReader code_reader() const { return {}; }
    // The translation painted over the capture, a child of the scene; null where the program
    // has none.
    virtual InPlaceTranslation* make_in_place_translation(CanvasScene*, ToolSettingsManager*) { return nullptr; }
};

// Not owned; null removes them.
void set_capture_hand_offs(CaptureHandOffs* hand_offs);
// Null when none are installed.
CaptureHandOffs* capture_hand_offs();
// Whether an installed receiver takes the kind.
bool hand_off_accepted(HandOff kind);

} // namespace velqa
