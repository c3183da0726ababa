// The typed getters and setters of every settings key. The uniform ones are generated from the
// key table (setting_keys.def); the ones that check, clamp or fall back are written below.
#include "settings/tool_settings_manager.h"

#include "settings/enumerated_settings.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace velqa {

#define VELQA_REF(name) const KeyRef& ref = key_ref(SettingKeyId::name)

#define VELQA_DEFINE_UNIFORM(type, read, name)                                                                         \
    type ToolSettingsManager::name() const                                                                             \
    {                                                                                                                  \
        return read(SettingKeyId::name);                                                                               \
    }
#define VELQA_DEFINE_UNIFORM_text(name) VELQA_DEFINE_UNIFORM(QString, text_at, name)
#define VELQA_DEFINE_UNIFORM_folder(name) VELQA_DEFINE_UNIFORM(QString, text_at, name)
#define VELQA_DEFINE_UNIFORM_switch(name) VELQA_DEFINE_UNIFORM(bool, switch_at, name)
#define VELQA_DEFINE_UNIFORM_integer(name) VELQA_DEFINE_UNIFORM(int, integer_at, name)
#define VELQA_DEFINE_UNIFORM_real(name) VELQA_DEFINE_UNIFORM(double, real_at, name)
#define VELQA_DEFINE_UNIFORM_text_list(name) VELQA_DEFINE_UNIFORM(QStringList, text_list_at, name)
// The built-in option lists: the registered list itself; the store is never read.
#define VELQA_DEFINE_UNIFORM_option_list(name) VELQA_DEFINE_UNIFORM(QVariant, default_at, name)
#define VELQA_DEFINE_GETTER_uniform(type, name) VELQA_DEFINE_UNIFORM_##type(name)
#define VELQA_DEFINE_GETTER_custom(type, name)

#define VELQA_DEFINE_SETTER_none(type, name)
#define VELQA_DEFINE_SETTER_custom(type, name)
// Written unchanged under the key's path, without any check.
#define VELQA_DEFINE_SETTER_plain(type, name)                                                                          \
    void ToolSettingsManager::set_##name(VELQA_ACCESSOR_ARGUMENT_##type value)                                         \
    {                                                                                                                  \
        store(key_ref(SettingKeyId::name), QVariant(value));                                                           \
    }
#define VELQA_DEFINE_SETTER_trimmed(type, name)                                                                        \
    void ToolSettingsManager::set_##name(const QString& value)                                                         \
    {                                                                                                                  \
        store_trimmed(SettingKeyId::name, value);                                                                      \
    }

#define VELQA_DEFINE_RAW(name)                                                                                         \
    QVariant ToolSettingsManager::raw_##name() const                                                                   \
    {                                                                                                                  \
        return raw(key_ref(SettingKeyId::name));                                                                       \
    }
#define VELQA_DEFINE_DEFAULT(name)                                                                                     \
    QVariant ToolSettingsManager::default_##name() const                                                               \
    {                                                                                                                  \
        return default_at(SettingKeyId::name);                                                                         \
    }
#define VELQA_DEFINE_READERS_none(name)
#define VELQA_DEFINE_READERS_raw(name) VELQA_DEFINE_RAW(name)
#define VELQA_DEFINE_READERS_raw_default(name) VELQA_DEFINE_RAW(name) VELQA_DEFINE_DEFAULT(name)

#define VELQA_KEY(type, key, path, kind, def, getter, setter, readers)                                                 \
    VELQA_DEFINE_GETTER_##getter(type, key) VELQA_DEFINE_SETTER_##setter(type, key) VELQA_DEFINE_READERS_##readers(key)
#include "settings/setting_keys.def"

// Enumerated keys: the getter normalises what is stored, the setter what is requested.
#define VELQA_DEFINE_ENUMERATED(name)                                                                                  \
    QString ToolSettingsManager::name() const                                                                          \
    {                                                                                                                  \
        return normalize_option_value(raw_##name(), default_##name(), name##_options);                                 \
    }                                                                                                                  \
    void ToolSettingsManager::set_##name(const QString& value)                                                         \
    {                                                                                                                  \
        VELQA_REF(name);                                                                                               \
        store(ref, normalize_option_for_write(value, default_##name(), name##_options));                               \
    }
VELQA_DEFINE_ENUMERATED(capture_engine)
VELQA_DEFINE_ENUMERATED(ocr_engine)
VELQA_DEFINE_ENUMERATED(ocr_layout_mode)
VELQA_DEFINE_ENUMERATED(ocr_punctuation)
VELQA_DEFINE_ENUMERATED(ocr_result_position)
VELQA_DEFINE_ENUMERATED(pdf_page_size)
VELQA_DEFINE_ENUMERATED(png_compression)
VELQA_DEFINE_ENUMERATED(screenshot_translate_mode)

namespace {

const QString kOff = QStringLiteral("off");

// A decimal 32-bit integer, or nothing (overflow fails rather than wrapping).
std::optional<int> parse_decimal_int(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

// Capture and selection

QString ToolSettingsManager::smart_selection_mode() const
{
    if (!smart_selection())
        return kOff;
    return normalize_option_value(raw_smart_selection_mode(), default_smart_selection_mode(),
                                  smart_selection_mode_options);
}

void ToolSettingsManager::set_smart_selection_mode(const QString& value)
{
    VELQA_REF(smart_selection_mode);
    const KeyRef& on_ref = key_ref(SettingKeyId::smart_selection);
    const QString mode = normalize_option_for_write(value.isEmpty() ? kOff : value, default_smart_selection_mode(),
                                                    smart_selection_mode_write_options);
    // "off" keeps the mode, so switching smart selection back on restores the earlier choice.
    if (mode != kOff)
        store(ref, mode);
    store(on_ref, mode != kOff);
}

int ToolSettingsManager::shift_line_angle() const
{
    const int fallback = default_shift_line_angle().toInt();
    const std::optional<int> stored = parse_decimal_int(raw_shift_line_angle().toString());
    return stored && shift_line_angle_options.contains(*stored) ? *stored : fallback;
}

void ToolSettingsManager::set_shift_line_angle(int value)
{
    VELQA_REF(shift_line_angle);
    store(ref, shift_line_angle_options.contains(value) ? value : default_shift_line_angle().toInt());
}

// Save, format and watermark

QString ToolSettingsManager::screenshot_format() const
{
    VELQA_REF(screenshot_format);
    // A hand-edited format such as "png/../../x" would steer where captures are written.
    const QString stored = raw(ref).toString();
    return screenshot_format_options.contains(stored.toUpper()) ? stored : screenshot_format_options.front();
}

void ToolSettingsManager::set_screenshot_format(const QString& value)
{
    VELQA_REF(screenshot_format);
    const QString format = value.toUpper();
    if (screenshot_format_options.contains(format))
        store(ref, format);
}

void ToolSettingsManager::set_screenshot_quality(int value)
{
    VELQA_REF(screenshot_quality);
    store(ref, std::clamp(value, 1, 100));
}

int ToolSettingsManager::save_dialog_quality() const
{
    VELQA_REF(save_dialog_quality);
    if (!store_for_path(ref.path)->contains(ref.path))
        return screenshot_quality();
    // A quality of its own is clamped to 1..100; one that is no number counts as 0, so 1.
    return checked_number(SettingKeyId::save_dialog_quality, raw(ref), screenshot_quality()).toInt();
}

void ToolSettingsManager::set_save_dialog_quality(int value)
{
    VELQA_REF(save_dialog_quality);
    store(ref, std::clamp(value, 1, 100));
}

QString ToolSettingsManager::screenshot_save_path() const
{
    if (!save_path_override_.isEmpty())
        return save_path_override_;
    const QString stored = raw_screenshot_save_path().toString();
    if (is_absolute_save_path(stored))
        return stored;
    const QString fallback = defaults_.value(QStringLiteral("screenshot_save_path")).toString();
    // The one read that writes: the store then holds a usable folder for the other readers.
    const_cast<ToolSettingsManager*>(this)->write_screenshot_save_path(fallback);
    return fallback;
}

void ToolSettingsManager::set_screenshot_save_path(const QString& value)
{
    if (is_absolute_save_path(value))
        write_screenshot_save_path(value);
}

void ToolSettingsManager::write_screenshot_save_path(const QVariant& value)
{
    VELQA_REF(screenshot_save_path);
    store(ref, value);
}

QString ToolSettingsManager::screenshot_watermark_time_format() const
{
    const QString stored = raw_screenshot_watermark_time_format().toString();
    return stored.isEmpty() ? defaults_.value(QStringLiteral("screenshot_watermark_time_format")).toString() : stored;
}

// Recognition window

std::optional<QPoint> ToolSettingsManager::ocr_result_last_center() const
{
    const QString path = QStringLiteral("app/ocr_result_last_center");
    const QStringList parts = store_for_path(path)->value(path, QString()).toString().split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<int> x = parse_decimal_int(parts[0].trimmed());
    const std::optional<int> y = parse_decimal_int(parts[1].trimmed());
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

// Clipboard

int ToolSettingsManager::clipboard_display_lines() const
{
    return integer_at(SettingKeyId::clipboard_display_lines);
}

void ToolSettingsManager::set_clipboard_display_lines(int value)
{
    VELQA_REF(clipboard_display_lines);
    store(ref, std::clamp(value, 1, 5));
}

void ToolSettingsManager::set_clipboard_history_limit(int value)
{
    VELQA_REF(clipboard_history_limit);
    store(ref, std::max(value, 0));
}

void ToolSettingsManager::set_clipboard_line_height_padding(int value)
{
    VELQA_REF(clipboard_line_height_padding);
    store(ref, std::max(value, 0));
}

namespace {

const QStringList& group_bar_positions()
{
    static const QStringList positions = {QStringLiteral("right"), QStringLiteral("left"), QStringLiteral("top")};
    return positions;
}

} // namespace

QString ToolSettingsManager::clipboard_group_bar_position() const
{
    const QString stored = raw_clipboard_group_bar_position().toString();
    return group_bar_positions().contains(stored) ? stored : group_bar_positions().front();
}

void ToolSettingsManager::set_clipboard_group_bar_position(const QString& value)
{
    VELQA_REF(clipboard_group_bar_position);
    if (group_bar_positions().contains(value))
        store(ref, value);
}

// Listed values only, compared exactly; the fallback is the registered default.
#define VELQA_DEFINE_LISTED(name, options)                                                                             \
    QString ToolSettingsManager::name() const                                                                          \
    {                                                                                                                  \
        const QString stored = raw_##name().toString();                                                                \
        return options.contains(stored) ? stored : defaults_.value(QStringLiteral(#name)).toString();                  \
    }                                                                                                                  \
    void ToolSettingsManager::set_##name(const QString& value)                                                         \
    {                                                                                                                  \
        VELQA_REF(name);                                                                                               \
        if (options.contains(value))                                                                                   \
            store(ref, value);                                                                                         \
    }
VELQA_DEFINE_LISTED(clipboard_image_size, clipboard_image_size_options)
VELQA_DEFINE_LISTED(clipboard_multi_paste_order, clipboard_multi_paste_order_options)

// Pin windows

void ToolSettingsManager::set_pin_default_opacity(double value)
{
    VELQA_REF(pin_default_opacity);
    const double capped = value < 1.0 ? value : 1.0; // NaN is not below 1.0, so it becomes 1.0
    store(ref, capped > 0.1 ? capped : 0.1);
}

// Translation services

void ToolSettingsManager::set_amazon_translate_region(const QString& value)
{
    VELQA_REF(amazon_translate_region);
    store(ref, (value.isEmpty() ? QStringLiteral("us-west-2") : value).trimmed());
}

QString ToolSettingsManager::volcengine_translate_quota_limit() const
{
    return raw_volcengine_translate_quota_limit().toString().trimmed();
}

QString ToolSettingsManager::tencent_translate_quota_limit() const
{
    return raw_tencent_translate_quota_limit().toString().trimmed();
}

void ToolSettingsManager::set_translation_provider(const QString& value)
{
    VELQA_REF(translation_provider);
    store(ref, (value.isEmpty() ? QStringLiteral("deepl") : value).trimmed().toLower());
}

QString ToolSettingsManager::translation_target_lang() const
{
    const QString stored = raw_translation_target_lang().toString();
    return stored.isEmpty() ? system_translation_target_lang() : stored;
}

QString ToolSettingsManager::system_translation_target_lang() const
{
    static const QHash<QString, QString> targets = {
        {QStringLiteral("zh"), QStringLiteral("ZH")},
        {QStringLiteral("zh_TW"), QStringLiteral("ZH-HANT")},
        {QStringLiteral("ja"), QStringLiteral("JA")},
        {QStringLiteral("en"), QStringLiteral("EN")},
    };
    const QString system = system_language_ ? system_language_() : QString();
    return targets.value(system, QStringLiteral("EN"));
}

QVariantMap ToolSettingsManager::translation_options() const
{
    QVariantMap options;
    options.insert(QStringLiteral("target_lang"), translation_target_lang());
    options.insert(QStringLiteral("split_sentences"),
                   translation_split_sentences() ? QStringLiteral("nonewlines") : QStringLiteral("0"));
    options.insert(QStringLiteral("preserve_formatting"), translation_preserve_formatting());
    return options;
}

// Machine-bound switches kept from the store's own start-up code.

bool ToolSettingsManager::autostart_enabled() const
{
    VELQA_REF(autostart_enabled);
    return raw(ref).toBool();
}

bool ToolSettingsManager::run_as_admin() const
{
    VELQA_REF(run_as_admin);
    return raw(ref).toBool();
}

} // namespace velqa
