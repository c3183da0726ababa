/*
 * Shows the current choice as the button's text and offers the list in a popup menu. A click runs
 * show_menu(), which builds a fresh menu from options_ and hands it to popup_menu() for styling,
 * placing and showing. A triggered entry updates the index and text, then emits option_selected.
 * menu_ is set just while a list is open, so hiding, deactivating or destroying the button can
 * close it.
 */
#include "gif/click_menu_button.h"

#include "gif/record_bar_context.h"
#include "gif/toolbar_theme.h"
#include "ui/ui_scale_manager.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace velqa {

ClickMenuButton::ClickMenuButton(std::vector<MenuOption> options, int selected_index, QWidget* parent)
    : QPushButton(parent)
{
    set_options(std::move(options), selected_index);
    setCursor(Qt::PointingHandCursor);
    refresh_style();
    connect(this, &QPushButton::clicked, this, &ClickMenuButton::show_menu);
}

ClickMenuButton::~ClickMenuButton()
{
    if (menu_)
        menu_->close();
}

// An empty list gets index 0 and no text, because std::clamp needs a valid range and there is no
// entry to read. With three options, an index of 7 becomes 2. No option_selected is emitted here;
// that signal is kept for choices made in the menu.
void ClickMenuButton::set_options(std::vector<MenuOption> options, int selected_index)
{
    options_ = std::move(options);
    current_index_ = options_.empty() ? 0 : std::clamp(selected_index, 0, int(options_.size()) - 1);
    setText(options_.empty() ? QString() : options_[std::size_t(current_index_)].first);
}

void ClickMenuButton::refresh_style()
{
    setStyleSheet(themed_toolbar_sheet(
        QStringLiteral("QPushButton { font-size: %1px; color: %2; padding: %3px %4px; border: none; "
                       "border-radius: %5px; background: transparent; }"
                       "QPushButton:hover { background: rgba(15,23,42,0.07); }")
            .arg(ui_px(12))
            .arg(active_ ? QStringLiteral("#333") : QStringLiteral("#bbb"))
            .arg(ui_px(1))
            .arg(ui_px(5))
            .arg(ui_px(7))));
}

void ClickMenuButton::set_active(bool on)
{
    // The open list is closed first, since its entries would otherwise stay clickable under a
    // disabled button.
    if (!on && menu_)
        menu_->close();
    active_ = on;
    setEnabled(on);
    refresh_style();
}

void ClickMenuButton::hideEvent(QHideEvent* event)
{
    if (menu_)
        menu_->close();
    QPushButton::hideEvent(event);
}

void ClickMenuButton::show_menu()
{
    if (!isEnabled())
        return;
    if (menu_) { // a second click closes the list
        menu_->close();
        return;
    }
    auto* menu = new QMenu(this);
    menu_ = menu;
    // Clears menu_ as soon as the list hides, however it was closed, so the next click opens a new
    // one.
    connect(menu, &QMenu::aboutToHide, this, [this] { menu_ = nullptr; });
    for (std::size_t i = 0; i < options_.size(); ++i) {
        QAction* action = menu->addAction(options_[i].first);
        action->setCheckable(true);
        action->setChecked(int(i) == current_index_);
        // Captures the index rather than the option. set_options() may shorten the list while the
        // menu is open, hence the range check before the index is used.
        connect(action, &QAction::triggered, this, [this, i] {
            if (i >= options_.size())
                return;
            current_index_ = int(i);
            setText(options_[i].first);
            emit option_selected(options_[i].second);
        });
    }
    popup_menu(menu, this, menu_below);
}

// Tries the wanted side, then the opposite one if the menu would leave the available area, and
// finally clamps. With a gap of 5, an anchor at y 1000 of height 30 and an area ending at 1040, a
// menu 200 high would start at 1035 and overrun, so it opens above at 795.
QPoint ClickMenuButton::menu_position(QSize menu_size, QPoint anchor_pos, int anchor_height, bool below,
                                      const QRect& available)
{
    const int gap = ui_px(5);
    const int end_y = available.top() + available.height();
    const int end_x = available.left() + available.width();
    const int below_y = anchor_pos.y() + anchor_height + gap;
    const int above_y = anchor_pos.y() - menu_size.height() - gap;
    int y = below ? below_y : above_y;
    if (y < available.top() || y + menu_size.height() > end_y)
        y = below ? above_y : below_y;
    // The outer max makes the top edge win when the menu is taller than the area; the next line
    // does the same for the left edge.
    y = std::max(std::min(y, end_y - menu_size.height()), available.top());
    const int x = std::max(std::min(anchor_pos.x(), end_x - menu_size.width()), available.left());
    return {x, y};
}

int option_index(const std::vector<MenuOption>& options, int value)
{
    // An option without a value is skipped, because toInt() on an empty QVariant gives 0 and would
    // match a search for 0.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].second.isValid() && options[i].second.toInt() == value)
            return int(i);
    return -1;
}

void ClickMenuButton::popup_menu(QMenu* menu, QWidget* anchor, bool below)
{
    if (auto* toolbar = dynamic_cast<RecordBarFrame*>(anchor->window()))
        toolbar->track_window(menu);
    menu->setStyleSheet(
        QStringLiteral("\n        QMenu { background: #fcfdff; color: #2a3243; border: 1px solid #dce2eb;\n"
                       "                 border-radius: %1px; padding: %2px; }\n"
                       "        QMenu::item { padding: %3px %4px; font-size: %5px;\n"
                       "                      border-radius: %6px; color: #2a3243; }\n"
                       "        QMenu::item:selected { background: #e6edf6; }\n"
                       "        QMenu::item:disabled { color: #929baa; }\n"
                       "        QMenu::separator { height: 1px; background: #e1e6ee; margin: %6px; }\n"
                       "    ")
            .arg(ui_px(8))
            .arg(ui_px(6))
            .arg(ui_px(7))
            .arg(ui_px(22))
            .arg(ui_px(12))
            .arg(ui_px(4)));
    const QPoint anchor_pos = anchor->mapToGlobal(QPoint(0, 0));
    const QScreen* screen = QGuiApplication::screenAt(anchor_pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QPoint at = menu_position(menu->sizeHint(), anchor_pos, anchor->height(), below, screen->availableGeometry());
    // Deletion is deferred to the event loop, as the menu is still inside its own hide handling
    // when this signal arrives.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(at);
}

} // namespace velqa
