/*
 * Holds the one settings pointer the toolbars share and the window setup that a row and its popups
 * have in common. A context adds no state of its own here: it passes its row's parent to that
 * setup, so popups become children or separate windows just as the row does.
 */
#include "toolbar/toolbar_context.h"

#include "settings/tool_settings_manager.h"
#include "toolbar/panel_helpers.h"

#include <QWidget>

namespace velqa {

namespace {

ToolSettingsManager* g_settings = nullptr;

} // namespace

void set_toolbar_settings(ToolSettingsManager* settings)
{
    g_settings = settings;
}

ToolSettingsManager* toolbar_settings()
{
    // Chosen anew on each call, so setting null brings the process-wide manager back.
    return g_settings != nullptr ? g_settings : ToolSettingsManager::instance();
}

void apply_toolbar_window_setup(QWidget* widget, const QWidget* parent, bool self)
{
    if (parent != nullptr) {
        widget->setWindowFlags(Qt::FramelessWindowHint);
    } else {
        widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint);
        // Showing the bar must not take activation from the window being worked in.
        widget->setAttribute(Qt::WA_ShowWithoutActivating);
        install_system_frame_remover(widget);
    }
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setAttribute(Qt::WA_StyledBackground);
    if (self)
        widget->setAttribute(Qt::WA_TranslucentBackground);
}

ToolbarContext::ToolbarContext(QWidget& row, ToolbarFrame& frame) : row(row), frame(frame) {}

QWidget* ToolbarContext::popup_parent() const
{
    return row.parentWidget();
}

void ToolbarContext::setup_popup_window(QWidget* popup) const
{
    apply_toolbar_window_setup(popup, popup_parent(), false);
}

ToolSettingsManager* ToolbarContext::settings() const
{
    return toolbar_settings();
}

} // namespace velqa
