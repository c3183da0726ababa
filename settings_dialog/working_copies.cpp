/*
 * Builds the working copies for the file-name rules and the colour formats by giving the shared
 * template its four functions: load, default, compare and write. The template keeps the edited
 * value in memory and writes it to the store only when apply finds the copy's name among the
 * changed ones. Both copies therefore differ only in their name and these functions.
 */
#include "settings_dialog/working_copies.h"

#include "save/file_naming.h"
#include "settings/tool_settings_manager.h"

namespace velqa {

namespace {

// One map per format, so equal lists compare equal and any reorder or switch differs.
QVariantList color_format_entries(const QList<ColorFormat>& formats)
{
    QVariantList entries;
    for (const ColorFormat& format : formats)
        entries << QVariantMap{{QStringLiteral("name"), format.name},
                               {QStringLiteral("pattern"), format.pattern},
                               {QStringLiteral("enabled"), format.enabled}};
    return entries;
}

} // namespace

std::unique_ptr<FileNameRulesCopy> make_file_name_rules_copy(QWidget* anchor)
{
    // The functions are matched to the fields of Access by position, so their order here must
    // follow its declaration.
    return std::make_unique<FileNameRulesCopy>(
        QStringLiteral("save_filename_patterns"), anchor,
        FileNameRulesCopy::Access{[](const ToolSettingsManager& store) { return file_name_rules(store); },
                                  &default_file_name_rules, [](const QStringList& rules) { return QVariant(rules); },
                                  [](ToolSettingsManager& store, const QStringList& rules) {
                                      // This storage path is not the copy's name: the name keys
                                      // the snapshot and the changed set, the path says where the
                                      // rules are written.
                                      store.store_value(QStringLiteral("app/save_filename_patterns"), rules);
                                  }});
}

std::unique_ptr<ColorFormatsCopy> make_color_formats_copy(QWidget* anchor)
{
    return std::make_unique<ColorFormatsCopy>(
        QStringLiteral("magnifier_color_formats"), anchor,
        ColorFormatsCopy::Access{
            [](const ToolSettingsManager& store) { return load_color_formats(&store); }, &default_color_formats,
            [](const QList<ColorFormat>& formats) { return QVariant(color_format_entries(formats)); },
            [](ToolSettingsManager& store, const QList<ColorFormat>& formats) {
                save_color_formats(&store, formats);
            }});
}

} // namespace velqa
