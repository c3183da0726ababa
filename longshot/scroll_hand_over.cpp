#include "longshot/scroll_hand_over.h"

#include "core/logger.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_output.h"
#include "longshot/scroll_preview_card.h"
#include "recognition/recognition_toast.h"
#include "recognition/text_recognition_window.h"
#include "save/image_delivery.h"
#include "screenshot/capture_hand_over.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/translation_manager.h"
#include "ui/i18n.h"

#include <QPixmap>
#include <QWidget>

namespace velqa {

ScrollHandOver::ScrollHandOver(ScrollContext& context, ScrollOutput& output, ScrollPreviewCard& preview)
    : context_(context), output_(output), preview_(preview)
{
}

void ScrollHandOver::pin_result()
{
    log_debug(LogMessage("钉图长截图结果..."), kScrollLogTag);
    context_.frame.stop_and_capture();
    if (!context_.settings) {
        log_debug(LogMessage("[ERROR] config_manager 未设置，无法创建钉图"), kScrollLogTag);
        return;
    }
    const QImage image = output_.export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法钉图"), kScrollLogTag);
        return;
    }
    create_pin(image);
}

void ScrollHandOver::recognize_text()
{
    context_.frame.stop_and_capture();
    const QImage image = output_.export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法识别文字"), kScrollLogTag);
        return;
    }
    context_.frame.finish(ScrollResult::handed_on([image, settings = context_.settings, area = context_.capture_rect] {
        if (settings && settings->ocr_copy_directly())
            start_text_recognition(image);
        else
            open_text_recognition_window(image, area);
    }));
}

void ScrollHandOver::translate()
{
    ToolSettingsManager* settings = context_.settings;
    if (!settings || settings->screenshot_translate_mode() == QLatin1String("compare"))
        translate_result();
    else
        pin_with_overlay_translation();
}

QImage ScrollHandOver::export_for_translation()
{
    context_.frame.stop_and_capture();
    const QImage image = output_.export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法翻译"), kScrollLogTag);
        preview_.show_hint(tr("Nothing to translate yet", "ScrollCaptureWindow"));
    }
    return image;
}

void ScrollHandOver::pin_with_overlay_translation()
{
    const QImage image = export_for_translation();
    if (image.isNull())
        return;
    log_debug(
        LogMessage("🌐 长截图钉出后覆盖翻译: {width}x{height}", {{"width", image.width()}, {"height", image.height()}}),
        kScrollLogTag);
    create_pin(image, true);
}

void ScrollHandOver::translate_result()
{
    const QImage image = export_for_translation();
    if (image.isNull())
        return;
    const QVariantMap options = context_.settings ? context_.settings->translation_options() : QVariantMap();
    context_.frame.finish(ScrollResult::handed_on(
        [image, options] { TranslationManager::instance()->translate_image(QPixmap::fromImage(image), options); }));
}

bool ScrollHandOver::create_pin(const QImage& image, bool translate_in_place)
{
    // Centred on the captured area, even where that lies off-screen.
    const QRect area = context_.capture_rect;
    const QPoint position((area.left() + area.right()) / 2 - image.width() / 2,
                          (area.top() + area.bottom()) / 2 - image.height() / 2);
    PinHandOver pin;
    pin.image = image;
    pin.position = position;
    pin.translate_in_place = translate_in_place;
    if (!hand_over_pin(pin)) {
        log_debug(LogMessage("[ERROR] 创建钉图失败: {e}", {{"e", QStringLiteral("no pin receiver")}}), kScrollLogTag);
        return false;
    }
    log_debug(LogMessage("钉图已创建，位置: ({pin_x}, {pin_y})", {{"pin_x", position.x()}, {"pin_y", position.y()}}),
              kScrollLogTag);
    // Not copied; saved only when the settings save pins.
    context_.frame.finish(ScrollResult::handed_on(
        [image, settings = context_.settings] { deliver_capture(image, settings, false, QStringLiteral("pin")); }));
    return true;
}

} // namespace velqa
