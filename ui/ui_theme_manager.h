#pragma once
// The process-wide owner of the effective theme: reads the configured mode ("light", "dark",
// "system"), resolves "system" against the desktop's colour scheme and keeps following it,
// gives the application the matching palette and tool-tip/menu style sheet, and announces every
// application of a theme through theme_changed.
//
// GUI thread only. Created on first use, never deleted.

#include "platform/color_scheme.h"
#include "ui/ui_theme_tokens.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QApplication;
class QWidget;

namespace velqa {

class KitSettings;

// 1 "light", 2 "dark", anything else "system" (0).
QString theme_mode_name(int mode);
int parse_theme_mode(const QVariant& value);

QPalette make_palette(const UIThemeTokens& tokens);
// The tool tips' and menus' rules of both themes, the dark ones for popups marked dark.
QString application_style_sheet();

class UIThemeManager : public QObject {
    Q_OBJECT
  public:
    static UIThemeManager* instance();

    // settings may be null ("system"); application null means the running QApplication.
    // scheme: the desktop's colour scheme; null follows the platform integration's when a GUI runs.
    UIThemeManager* init(KitSettings* settings, QApplication* application,
                         std::shared_ptr<platform::ColorScheme> scheme = nullptr);
    void set_mode(const QVariant& mode, bool persist);
    void apply_theme(bool force);

    const UIThemeTokens& tokens() const;
    int configured_mode() const { return configured_mode_; }
    int resolved_mode() const { return resolved_mode_; }

  signals:
    void theme_changed(const velqa::UIThemeTokens& tokens);
    void mode_changed(const QString& mode);

  private:
    UIThemeManager() = default;
    int resolve() const;
    void on_scheme_changed();

    KitSettings* settings_ = nullptr;
    QPointer<QApplication> application_;
    std::shared_ptr<platform::ColorScheme> scheme_;
    // The Window colour's lightness of the palette the platform gave, taken before this
    // manager first replaced it: after that the application palette only echoes the theme.
    std::optional<int> platform_window_lightness_;
    int configured_mode_ = 0;
    int resolved_mode_ = 1;
    bool follows_system_scheme_ = false;
};

// The tokens of the effective theme; the one accessor widgets use.
const UIThemeTokens& theme_tokens();

// Runs apply on every theme switch while widget is shown, and for a switch made while it was
// hidden (a page not shown, a window closed) once it is next shown: a switch restyles what the
// user sees, not every widget the process keeps. apply lives as long as widget.
void follow_theme(QWidget* widget, std::function<void()> apply);

} // namespace velqa
