/*
 * Passes what the capture editor hands over to the window or service that handles it. One object
 * registers itself for the whole process on construction and withdraws on destruction, while the
 * static and free functions work without one. Most hand-overs are a single forwarded call; code
 * reading is split into a decoding half and a presenting half, so that the two can run on
 * different threads. The functions at the end translate command-line action names into hand-offs
 * and go by the same list of received kinds as the object.
 */
#include "app/capture_hand_offs.h"

#include "gif/gif_record_window.h"
#include "longshot/scroll_capture_window.h"
#include "recognition/barcode_result_window.h"
#include "recognition/recognition_toast.h"
#include "recognition/text_recognition_window.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/overlay_translation_session.h"
#include "translation_ui/translation_manager.h"

#include <QPixmap>

namespace velqa {

AppCaptureHandOffs::AppCaptureHandOffs(ToolSettingsManager* settings) : settings_(settings)
{
    set_capture_hand_offs(this);
}

AppCaptureHandOffs::~AppCaptureHandOffs()
{
    // Another instance may have registered since: if A is made, then B, destroying A must leave B
    // in place.
    if (capture_hand_offs() == this)
        set_capture_hand_offs(nullptr);
}

bool AppCaptureHandOffs::receives(HandOff kind)
{
    // Both accepts() and the command-line check go by this list, so a kind taken out of it is
    // refused in both places.
    return kind == HandOff::TextRecognition || kind == HandOff::CodeScan || kind == HandOff::ScrollCapture ||
           kind == HandOff::GifRecording || kind == HandOff::ImageTranslation;
}

bool AppCaptureHandOffs::accepts(HandOff kind) const
{
    return receives(kind);
}

void AppCaptureHandOffs::recognize_text(const QImage& image, const QRect& region, bool copy_directly)
{
    // The direct copy has no use for the region. For the window, an empty region such as QRect()
    // becomes "no region" rather than a rectangle without size.
    if (copy_directly)
        start_text_recognition(image);
    else
        open_text_recognition_window(image, region.isEmpty() ? std::nullopt : std::optional<QRect>(region));
}

void AppCaptureHandOffs::scan_codes(const QImage& image, bool copy_single, const std::function<void()>& close_editor)
{
    scan_barcodes(image, copy_single, close_editor);
}

void AppCaptureHandOffs::translate_image(const QImage& image, const QVariantMap& options)
{
    // The conversion to QPixmap ties this call to the GUI thread.
    TranslationManager::instance()->translate_image(QPixmap::fromImage(image), options);
}

void AppCaptureHandOffs::record_gif(const QRect& region)
{
    open_gif_recorder(region);
}

bool AppCaptureHandOffs::scroll_capture(const QRect& region)
{
    return open_scroll_capture(region, settings_) != nullptr;
}

CodeReader AppCaptureHandOffs::code_reader() const
{
    // Captures nothing of this object, so the reader stays usable after the object is gone.
    // Calling it decodes at once and returns a second function, which shows the result and belongs
    // on the GUI thread.
    return [](const QImage& image, bool copy_single) -> std::function<void()> {
        // A scan that cannot end at the clipboard shows its window whatever is read: the GUI
        // thread, idle meanwhile, builds it while the codes are read here.
        std::shared_ptr<PendingResultWindow> pending =
            copy_single ? nullptr : std::make_shared<PendingResultWindow>(image);
        std::vector<BarcodeResult> codes = decode_barcodes(image);
        // With copy_single no window was begun, since a lone code may go to the clipboard, and the
        // results are presented from scratch. The window is held by a shared_ptr because
        // std::function needs a copyable closure.
        return [image, codes = std::move(codes), copy_single, pending] {
            if (pending)
                pending->present(codes);
            else
                present_barcode_results(image, codes, copy_single);
        };
    };
}

InPlaceTranslation* AppCaptureHandOffs::make_in_place_translation(CanvasScene* scene, ToolSettingsManager* settings)
{
    // Settings given by the caller win; null falls back to those from the constructor.
    return make_editor_overlay_session(scene, settings ? settings : settings_);
}

// The match is exact and case-sensitive: "ocr" gives TextRecognition, "OCR" gives nothing. An
// unknown name gives nothing too, just like an action the editor finishes itself.
std::optional<HandOff> capture_action_hand_off(const QString& action)
{
    if (action == QLatin1String("ocr"))
        return HandOff::TextRecognition;
    if (action == QLatin1String("scan_code"))
        return HandOff::CodeScan;
    if (action == QLatin1String("translate"))
        return HandOff::ImageTranslation;
    if (action == QLatin1String("record"))
        return HandOff::GifRecording;
    if (action == QLatin1String("long_screenshot"))
        return HandOff::ScrollCapture;
    return std::nullopt;
}

QString unavailable_capture_action(const QString& action)
{
    const std::optional<HandOff> kind = capture_action_hand_off(action);
    // An empty answer therefore does not prove that the action exists, only that no missing
    // receiver stands in its way. For "record" the kind is GifRecording, which receives() lists,
    // so the result is empty.
    if (!kind || AppCaptureHandOffs::receives(*kind))
        return {};
    return QStringLiteral("--capture=%1 is not available in this version; nothing was captured").arg(action);
}

} // namespace velqa
