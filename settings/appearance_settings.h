#pragma once
// The look of the capture overlays and the program's accent: theme colour, the mask that dims
// the desktop outside a selection, and the width and handles of the selection frame. One record
// for the process, filled from the settings once at start-up and changed through its setters,
// which store what they set. GUI thread only.

#include <QColor>
#include <QString>
#include <QVariant>

namespace velqa {

class ToolSettingsManager;

class AppearanceSettings {
  public:
    static AppearanceSettings& instance();

    AppearanceSettings() = default;
    AppearanceSettings(const AppearanceSettings&) = delete;
    AppearanceSettings& operator=(const AppearanceSettings&) = delete;

    void attach(ToolSettingsManager* settings);
    void load();

    int handle_size_px() const;
    int handle_border_px() const;

    void set_theme_color(const QColor& color);
    void set_mask_color(const QColor& color);
    void set_selection_border_width(const QVariant& value);
    void set_selection_handle_style(const QString& style);
    void set_selection_handle_size(const QString& size);

    // 1 to 10; 4 for a value that is not a finite number.
    static int border_width_from(const QVariant& value);
    static QColor default_mask_color() { return QColor(0, 0, 0, 120); }

    ToolSettingsManager* settings = nullptr;
    QColor theme_color{QStringLiteral("#40E0D0")};
    QColor mask_color = default_mask_color();
    int selection_border_width = 4;
    QString selection_handle_style = QStringLiteral("all");
    QString selection_handle_size = QStringLiteral("small");
};

} // namespace velqa
