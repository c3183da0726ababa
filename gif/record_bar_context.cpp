/*
 * Stores the references the toolbar's parts share, and keeps a list of icon names by button so
 * that icons can be redrawn. add() registers a button through set_icon(), and apply_scale() later
 * walks the list.
 */
#include "gif/record_bar_context.h"
#include "gif/control_names.h"

#include "gif/toolbar_theme.h"
#include "ui/ui_scale_manager.h"

#include <QLayout>
#include <QPushButton>

#include <algorithm>

namespace velqa {

// Three of these are held as references, so the bar, frame and choices must outlive the context.
// row stays null here and must be set before parts add buttons.
RecordBarContext::RecordBarContext(QWidget& bar, ToolSettingsManager* settings, RecordBarFrame& frame,
                                   RecordChoices& choices)
    : bar(bar), settings(settings), frame(frame), choices(choices)
{
}

QPushButton* RecordBarIcons::add(QWidget* row, const QString& icon, const QString& tooltip)
{
    auto* button = new QPushButton(row);
    button->setFocusPolicy(Qt::NoFocus);
    if (!tooltip.isEmpty())
        set_control_tip(button, tooltip);
    set_icon(button, icon);
    // The row needs a layout by now, because it is used without a check.
    row->layout()->addWidget(button);
    return button;
}

void RecordBarIcons::set_icon(QPushButton* button, const QString& icon)
{
    auto found =
        std::find_if(buttons_.begin(), buttons_.end(), [button](const auto& entry) { return entry.first == button; });
    // Replacing the stored name keeps a changed icon, such as sound on or off, through the next
    // apply_scale().
    if (found != buttons_.end())
        found->second = icon;
    else
        buttons_.emplace_back(button, icon);
    button->setIcon(themed_toolbar_icon(icon, ui_px(24)));
}

void RecordBarIcons::apply_scale() const
{
    for (const auto& [button, icon] : buttons_) {
        // add() sets no size, so new buttons get theirs from the next call of this method.
        button->setFixedSize(ui_px(32), ui_px(34));
        button->setIconSize(QSize(ui_px(24), ui_px(24)));
        button->setIcon(themed_toolbar_icon(icon, ui_px(24)));
    }
}

} // namespace velqa
