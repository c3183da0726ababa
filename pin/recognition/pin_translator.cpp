/*
 * Passes text from a pin to the shared TranslationManager, together with a window position beside
 * the pin and the request's options. A layout is joined into lines and goes the same way as typed
 * text. When recognition has to run first, open_recognizing shows the waiting window and
 * deliver_ocr_result later hands it the outcome. Exceptions thrown while opening or translating
 * are logged and turned into false.
 */
#include "pin/recognition/pin_translator.h"

#include "core/code_points.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/translation_manager.h"
#include "ui/ui_scale_manager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace velqa {

namespace {

const char* const TRANSLATOR_TAG = "Translate";

void log_start_failure(const std::exception& e)
{
    log_error({"翻译启动失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, TRANSLATOR_TAG);
}

} // namespace

bool PinTranslator::open_recognizing()
{
    try {
        TranslationManager::instance()->open_for_ocr(popup_position(), translation_options());
        return true;
    } catch (const std::exception& e) {
        log_start_failure(e);
        return false;
    }
}

bool PinTranslator::translate_layout(const OcrTextLayout& layout)
{
    try {
        if (layout.blocks.empty()) {
            log_warning("没有可翻译的文字", TRANSLATOR_TAG);
            return false;
        }
        return translate_text(layout.full_text(QStringLiteral("\n")));
    } catch (const std::exception& e) {
        log_start_failure(e);
        return false;
    }
}

bool PinTranslator::translate_text(const QString& text)
{
    try {
        // Checked here as well as in translate_layout, because a layout can have blocks and still
        // join to an empty string.
        if (text.isEmpty()) {
            log_warning("OCR 文字为空", TRANSLATOR_TAG);
            return false;
        }
        log_info({"准备翻译 {count} 个字符", {{"count", code_point_count(text)}}}, TRANSLATOR_TAG);
        TranslationManager::instance()->translate_text(text, popup_position(), translation_options());
        return true;
    } catch (const std::exception& e) {
        log_start_failure(e);
        return false;
    }
}

void PinTranslator::deliver_ocr_result(bool success, const QString& text)
{
    TranslationManager::instance()->on_ocr_finished(success, text);
}

QVariantMap PinTranslator::translation_options() const
{
    if (settings)
        return settings->translation_options();
    // Without settings the request still needs a target language, so a fixed one is sent.
    return {{QStringLiteral("target_lang"), QStringLiteral("ZH")}};
}

QPoint PinTranslator::popup_position() const
{
    const QPoint top_left = window->mapToGlobal(QPoint(0, 0));
    // screenAt finds no screen when the pin's top-left corner lies outside all of them, as after
    // dragging it past an edge; the primary screen then stands in.
    QScreen* screen = QGuiApplication::screenAt(top_left);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // The minimum wins over the screen. If dialog_px left numbers unchanged, an available width of
    // 1920 would give 1000, 900 would give 900, and 800 would still give 860.
    const QSize size(std::max(dialog_px(860), std::min(available.width(), dialog_px(1000))),
                     std::max(dialog_px(560), std::min(available.height(), dialog_px(700))));
    return translation_window_position(top_left, window->width(), available, size);
}

QPoint translation_window_position(QPoint p, int pin_width, const QRect& a, QSize size)
{
    int x = 0;
    // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919 with a
    // window 1000 wide, a pin at 100 that is 300 wide puts it at 410. The same pin at 1200 has no
    // room on the right, so the window goes left to 190. A pin at 600 that is 800 wide has room on
    // neither side, and the window opens at 600, over the pin.
    if (p.x() + pin_width + 10 + size.width() <= a.right() + 1)
        x = p.x() + pin_width + 10;
    else if (p.x() - 10 - size.width() >= a.left())
        x = p.x() - 10 - size.width();
    else
        x = std::max(a.left(), std::min(p.x(), a.right() + 1 - size.width()));
    // The outer max wins when the window is taller than the area, keeping its top edge visible.
    // With an area from 0 to 1079 and a height of 700, a pin at 900 gives 380.
    const int y = std::max(a.top(), std::min(p.y(), a.bottom() + 1 - size.height()));
    return {x, y};
}

} // namespace velqa
