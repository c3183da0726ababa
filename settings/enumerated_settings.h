#pragma once
// The option lists of the enumerated settings and the one rule that keeps a stored or requested
// value on its list. The lists are the shared constants of the application core under the names
// the settings code uses; their order is what the settings pages show.
//
// Threads: constant lists and pure functions; any thread.

#include "core/global_constants.h"
#include "settings/input_constants.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace velqa {

inline const QStringList& capture_engine_options = CAPTURE_ENGINES;
inline const QStringList& ocr_engine_options = OCR_ENGINE_CHOICES;
inline const QStringList& ocr_layout_mode_options = OCR_LAYOUT_MODES;
inline const QStringList& ocr_punctuation_options = OCR_PUNCTUATION_MODES;
inline const QStringList& ocr_result_position_options = OCR_RESULT_POSITIONS;
inline const QStringList& pdf_page_size_options = PDF_PAGE_SIZES;
inline const QStringList& png_compression_options = PNG_COMPRESSION_LEVELS;
inline const QStringList& screenshot_translate_mode_options = SCREENSHOT_TRANSLATE_MODES;
inline const QStringList& smart_selection_mode_options = STORED_SMART_SELECTION_MODES;
inline const QStringList& smart_selection_mode_write_options = SMART_SELECTION_MODES;
inline const QList<int>& shift_line_angle_options = SHIFT_LINE_ANGLES;
inline const QStringList& clipboard_image_size_options = CLIPBOARD_IMAGE_SIZES;
inline const QStringList& clipboard_multi_paste_order_options = CLIPBOARD_MULTI_PASTE_ORDERS;
inline const QStringList& custom_llm_provider_ids = CUSTOM_LLM_PROVIDER_IDS;
inline const QStringList& custom_llm_field_names = CUSTOM_LLM_FIELDS;
inline const QStringList& mouse_gesture_modifiers = QUICK_CAPTURE_MODIFIERS;
inline const QStringList& mouse_gesture_buttons = QUICK_CAPTURE_BUTTONS;

// The image formats a capture may be saved in; the format becomes a file name's extension, so
// nothing else is ever stored.
inline const QStringList screenshot_format_options = {QStringLiteral("PNG"),  QStringLiteral("JPG"),
                                                      QStringLiteral("JPEG"), QStringLiteral("BMP"),
                                                      QStringLiteral("WEBP"), QStringLiteral("PDF")};

// The stored value as text, lower-cased, when the list holds it; else the fallback as text.
QString normalize_option_value(const QVariant& stored, const QVariant& fallback, const QStringList& options);
// The same rule for a value about to be written.
QString normalize_option_for_write(const QString& requested, const QVariant& fallback, const QStringList& options);

// A save folder is absolute when it starts with "/" or "\", or has a drive form "?:/" / "?:\".
bool is_absolute_save_path(const QString& path);

// The quick-pick characters of a clipboard pick mode ("both", "letters", "digits"); any other
// mode gives those of "both".
QString clipboard_pick_key_alphabet(const QString& mode);

} // namespace velqa
