/*
 * Builds the toolbar and connects its buttons to tools and commands, then keeps it and its popups
 * placed on the screen. A tool button's click goes to set_current_tool, which records the tool,
 * emits tool_changed and shows the settings panel; other buttons go to the run function of
 * commands_, after which their faces are read again. The helpers for watermark, panels,
 * translation, dragging and the more menu share context_, which holds the buttons by id, their
 * scaled widths, the bar height and the current tool. After a change of scale, apply_sizes must
 * come before apply_layout, and both before any repositioning.
 */
#include "toolbar/toolbar.h"

#include "canvas/canvas_host.h"
#include "toolbar/frosted_background.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/toolbar_buttons.h"
#include "toolbar/toolbar_drag.h"
#include "toolbar/toolbar_handles.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_more.h"
#include "toolbar/toolbar_watermark.h"
#include "toolbar/translation_strip.h"
#include "ui/i18n.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace velqa {

namespace {

// screenAt gives null for a point on no screen, for instance in a gap between monitors. The
// callers use the result directly, so at least one screen has to exist.
QScreen* screen_or_primary(QPoint point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

} // namespace

// Sets the manager that toolbar_settings() returns, which the text panel also loads from and saves
// to; it has to be in place before either happens.
void Toolbar::set_settings_manager(ToolSettingsManager* settings)
{
    set_toolbar_settings(settings);
}

ToolSettingsManager* Toolbar::settings_manager()
{
    return toolbar_settings();
}

Toolbar::Toolbar(QWidget* parent, const ToolbarLayoutDefinition* definition)
    : QWidget(parent), definition_(definition), context_(*this, *this)
{
    init_ui();
}

Toolbar::~Toolbar() = default;

void Toolbar::init_ui()
{
    apply_toolbar_window_setup(this, parentWidget(), true);
    watermark_ = new ToolbarWatermark(context_, this);
    // Takes the watermark helper by reference, so that one is made first.
    panels_ = new ToolbarPanels(context_, *watermark_, this);
    translation_ = new TranslationStrip(context_, this);

    drag_handle_ = new ToolbarDragHandle(this);
    drag_handle_->setCursor(Qt::SizeAllCursor);
    const CommandText drag_tip = VELQA_COMMAND_TEXT("Toolbar", "Drag to move");
    drag_handle_->setToolTip(drag_tip.translated());
    drag_ = new ToolbarDrag(context_, drag_handle_, this);
    connect(drag_handle_, &ToolbarDragHandle::reset_requested, this, &Toolbar::reset_position);
    tooltip_sources_.emplace_back(drag_handle_, drag_tip);
    drag_handle_->setAccessibleName(drag_tip.translated());
    accessible_names_.emplace_back(drag_handle_, drag_tip);

    create_buttons();

    more_handle_ = new ToolbarMoreHandle(this);
    more_handle_->setCursor(Qt::PointingHandCursor);
    more_handle_->setFocusPolicy(Qt::NoFocus);
    more_ = new ToolbarMoreMenu(context_, more_handle_, this);
    // Registered under an id like the buttons, so it gets a scaled width and can be arranged in
    // the row. It has no icon path, so apply_sizes gives it no icon.
    context_.buttons.insert(QStringLiteral("more"), more_handle_);
    button_ids_.append(QStringLiteral("more"));
    base_widths_.insert(QStringLiteral("more"), 12.8);

    // The style sheet in apply_sizes selects the bar by this name; the two must stay equal.
    setObjectName(QStringLiteral("toolbar_root"));
    // Fills the widths and the height that arrange_buttons reads, so it precedes apply_layout.
    apply_sizes();

    // These three panels are made ahead of use; set_current_tool makes sure of a tool's panel when
    // the tool is chosen.
    for (const char* tool : {"highlighter", "rect", "number"})
        panels_->ensure_settings_panel(QString::fromLatin1(tool));
    apply_layout();
    connect(i18n_state().signals_object, &I18nSignals::language_changed, this, &Toolbar::retranslate);
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &Toolbar::on_scale_changed);
    // A theme change takes the scale slot too, because that slot rebuilds the style sheets and
    // icons.
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, &Toolbar::on_scale_changed);
}

// Rows without an icon get no button. The handlers capture id by value, as they run long after the
// loop has ended. Tool buttons are checkable and also recorded in tool_buttons_, which is how
// later code tells them from command buttons.
void Toolbar::create_buttons()
{
    for (const ToolbarButton& row : toolbar_buttons()) {
        if (row.icon == nullptr)
            continue;
        const QString id = QString::fromLatin1(row.id);
        const QString icon = QString::fromUtf8(row.icon);
        if (row.tool) {
            tool_buttons_.insert(id, add_button(
                                         id, icon, row.tooltip, row.width, [this, id] { on_tool_clicked(id); }, true));
            continue;
        }
        add_button(
            id, icon, row.tooltip, row.width, [this, id] { run_button(id); }, false);
    }
}

// Either function may be empty: a click then does nothing, or the faces are left as they are.
void Toolbar::set_button_commands(CommandButtons commands)
{
    commands_ = std::move(commands);
    refresh_buttons();
}

void Toolbar::run_button(const QString& id)
{
    if (!commands_.run)
        return;
    // The run may end the owner and the bar with it.
    const QPointer<Toolbar> alive(this);
    commands_.run(id);
    if (alive)
        refresh_buttons();
}

// Walks the tooltip list because it pairs each widget with its untranslated text. The drag handle
// has no id among the buttons and is skipped, as are widgets already deleted and the tool buttons,
// which stay enabled with their plain tooltip.
void Toolbar::refresh_buttons()
{
    if (!commands_.face)
        return;
    for (const auto& [widget, source] : tooltip_sources_) {
        auto* button = qobject_cast<QAbstractButton*>(widget.data());
        const QString id = button ? context_.buttons.key(button) : QString();
        if (id.isEmpty() || tool_buttons_.contains(id))
            continue;
        const std::optional<CommandButtonFace> face = commands_.face(id);
        if (!face)
            continue;
        button->setEnabled(face->enabled);
        const ToolbarButton* row = find_toolbar_button(id);
        // A row with this flag shows its translated text as it stands; for the others the face and
        // the key spelling are worked into the tooltip.
        const bool names_key = row && row->tooltip_names_key;
        button->setToolTip(names_key ? source.translated()
                                     : command_button_tooltip(source.translated(), *face, key_spelling_));
    }
}

QPushButton* Toolbar::add_button(const QString& id, const QString& icon_path, CommandText tooltip, double base_width,
                                 std::function<void()> on_click, bool checkable)
{
    auto* button = new QPushButton(this);
    button->setToolTip(tooltip.translated());
    // An icon button has no text of its own: a screen reader says its command's name (its row's
    // label), the tooltip where the row has none.
    const ToolbarButton* row = find_toolbar_button(id);
    const CommandText name = row && row->name ? row->name : tooltip;
    button->setAccessibleName(name.translated());
    button->setAccessibleDescription(tooltip.translated());
    accessible_names_.emplace_back(button, name);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    // Connected before on_click, and Qt calls slots in the order of connection, so the more popup
    // closes before the command runs and possibly deletes the bar. more_ is still null when the
    // buttons are made, but the lambda reads it only at the click.
    connect(button, &QPushButton::clicked, this, [this] { more_->hide_more_popup(); });
    if (on_click)
        connect(button, &QPushButton::clicked, this, std::move(on_click));
    // The entries below belong together: apply_sizes looks up a button for each icon path and uses
    // it without a null check.
    context_.buttons.insert(id, button);
    button_ids_.append(id);
    base_widths_.insert(id, base_width);
    icon_paths_.insert(id, icon_path);
    tooltip_sources_.emplace_back(button, tooltip);
    return button;
}

void Toolbar::on_tool_clicked(const QString& id)
{
    if (id == QLatin1String("watermark"))
        return watermark_->on_watermark_clicked();
    // With toggle set, a click on the tool in use puts it away.
    set_current_tool(id, true);
}

void Toolbar::apply_sizes()
{
    setStyleSheet(themed_panel_sheet(QStringLiteral("#toolbar_root { background-color: transparent; border: none; }") +
                                     toolbar_button_style_sheet()));
    // Set before the drag handle's geometry, which uses it.
    context_.button_height = ui_px(40);
    drag_handle_->setGeometry(0, 0, ui_px(12.8), context_.button_height);
    // Scaled from the unscaled base widths each time, so rounding does not add up over several
    // scale changes.
    for (const QString& id : button_ids_)
        context_.scaled_widths.insert(id, ui_px(base_widths_.value(id, 0.0)));
    const int s = ui_px(24);
    for (auto it = icon_paths_.constBegin(); it != icon_paths_.constEnd(); ++it) {
        auto* b = context_.buttons.value(it.key());
        b->setIcon(panel_svg_icon(resource_path(it.value())));
        b->setIconSize(QSize(s, s));
    }
}

// The more popup closes first, as its contents are about to be laid out anew. The popups are
// placed explicitly at the end because moveEvent does so only if the bar really moved, while their
// sizes may have changed in any case.
void Toolbar::on_scale_changed()
{
    more_->hide_more_popup();
    apply_sizes();
    apply_layout();
    more_->apply_style();
    panels_->refresh_style();
    request_reposition();
    reposition_popups();
}

// The first loop sets plain tooltips and so wipes out what refresh_buttons had worked into them;
// that call has to follow to restore it. The checks skip widgets deleted in the meantime.
void Toolbar::retranslate()
{
    for (const auto& [widget, source] : tooltip_sources_) {
        if (widget)
            widget->setToolTip(source.translated());
    }
    for (const auto& [widget, source] : tooltip_sources_) {
        if (widget)
            widget->setAccessibleDescription(source.translated());
    }
    for (const auto& [widget, source] : accessible_names_) {
        if (widget)
            widget->setAccessibleName(source.translated());
    }
    refresh_buttons();
    panels_->retranslate();
    more_->retranslate();
}

// With "rect" in use, "rect" with toggle deselects it and without toggle changes nothing. "cursor"
// deselects in any case. No tool is kept as an empty current_tool, though the signal says
// "cursor".
void Toolbar::set_current_tool(const QString& tool_id, bool toggle)
{
    const bool deselect = tool_id == QLatin1String("cursor") || (tool_id == context_.current_tool && toggle);
    if (deselect) {
        panels_->set_item_edit_mode(false);
        for (QPushButton* b : std::as_const(tool_buttons_))
            b->setChecked(false);
        // Cleared before the signal, so that slots reading the context find the new state.
        context_.current_tool.clear();
        emit tool_changed(QStringLiteral("cursor"));
        panels_->hide_settings_panels();
        translation_->update_translation_panel();
        return;
    }
    // An id without a tool button is ignored, and the current tool stays.
    if (!tool_buttons_.contains(tool_id) || tool_id == context_.current_tool)
        return;
    panels_->set_item_edit_mode(false);
    // A click checks only the button it hit, and a call from code checks none, so all of them are
    // set here to leave exactly one checked.
    for (auto it = tool_buttons_.constBegin(); it != tool_buttons_.constEnd(); ++it)
        it.value()->setChecked(it.key() == tool_id);
    // Slots of tool_changed run when the panel already exists and current_tool is new, but before
    // the panel is shown.
    panels_->ensure_settings_panel(tool_id);
    context_.current_tool = tool_id;
    emit tool_changed(tool_id);
    panels_->show_tool_panel(tool_id);
}

// Shows or hides panels without touching current_tool, the buttons or tool_changed, so a panel can
// be opened for a tool that is not selected.
void Toolbar::open_tool_panel(const QString& tool_id, const DrawingStyle* style, QGraphicsScene* scene)
{
    if (tool_id.isEmpty() || tool_id == QLatin1String("cursor")) {
        panels_->set_item_edit_mode(false);
        panels_->hide_settings_panels();
        translation_->update_translation_panel();
        return;
    }
    panels_->open_tool_panel(tool_id, style, scene);
}

// rect is in the coordinates of reference, or global when there is none. Once the user has moved
// the bar this does nothing, and placed_below_ keeps its last value too.
void Toolbar::position_near(const QRectF& rect, QWidget* reference)
{
    if (user_moved_)
        return;
    QRect corners;
    if (reference != nullptr) {
        const QPointF top_left = reference->mapToGlobal(rect.topLeft());
        const QPointF bottom_right = reference->mapToGlobal(rect.bottomRight());
        // Built from two points, a QRect takes the second as its last pixel, so right() and
        // bottom() below return exactly these numbers.
        corners =
            QRect(QPoint(int(top_left.x()), int(top_left.y())), QPoint(int(bottom_right.x()), int(bottom_right.y())));
    } else {
        corners = rect.toRect();
    }
    const int left = corners.left();
    const int top = corners.top();
    const int right = corners.right();
    const int bottom = corners.bottom();
    const int w = width();
    const int h = height();
    const int reserve = panels_->panel_reserve_height();
    const QRect screen = screen_or_primary(QPoint((left + right) / 2, (top + bottom) / 2))->geometry();
    const int gap = ui_px(10);
    const int more = context_.scaled_widths.value(QStringLiteral("more"), 0);

    int y = 0;
    // The bar goes below only if its settings panel fits there as well. With gap 10, height 40,
    // reserve 100 and a screen ending at 1079, a rect ending at 900 needs 1050 and gets y = 910;
    // one ending at 950 needs 1100, so the bar goes above.
    if (bottom + gap + h + reserve <= screen.bottom()) {
        y = bottom + gap;
        placed_below_ = true;
    } else {
        y = top - h - gap;
        placed_below_ = false;
        // No room above either: the bar moves inside the rect, along its lower edge. For a rect
        // from 20 to 950, y is first -30, then 950 - 40 - 10 = 900.
        if (y < screen.top())
            y = std::min(screen.bottom(), bottom) - h - gap;
    }
    // Lines up the bar's right end with the rect but lets the more handle and a small margin stick
    // out. The left and top limits are applied last, so they win if the bar is larger than the
    // screen.
    int x = right - w + more + ui_px(4);
    x = std::min(x, screen.right() - w);
    y = std::min(y, screen.bottom() - h);
    x = std::max(x, screen.left());
    y = std::max(y, screen.top());
    QPoint target(x, y);
    if (parentWidget() != nullptr)
        target = parentWidget()->mapFromGlobal(target);
    move(target);
}

// Prefers the side of the bar that faces away from the rect, then the other side, then the
// screen's edge. With the bar at 1000, height 40, margin 5, a popup of 60 and a screen ending at
// 1079, below would end at 1105, so it goes above at 935.
void Toolbar::place_popup(QWidget* popup, bool right_aligned)
{
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const int m = ui_px(5);
    const int h = popup->height();
    const QRect screen = screen_or_primary(origin)->geometry();
    const int below = origin.y() + height() + m;
    const int above = origin.y() - h - m;
    const bool fits_below = below + h <= screen.bottom();
    const bool fits_above = above >= screen.top();
    int y = 0;
    if (placed_below_)
        y = fits_below ? below : fits_above ? above : screen.bottom() - h;
    else
        y = fits_above ? above : fits_below ? below : screen.top();
    int x = origin.x();
    if (right_aligned)
        x = origin.x() + width() - popup->width();
    if (x + popup->width() > screen.right())
        x = screen.right() - popup->width() - m;
    if (x < screen.left())
        x = screen.left() + m;
    QPoint target(x, y);
    // A popup that is a window of its own moves in global coordinates, a child in those of its
    // parent.
    if (popup->parentWidget() != nullptr && !popup->isWindow())
        target = popup->parentWidget()->mapFromGlobal(target);
    popup->move(target);
}

void Toolbar::reposition_popups()
{
    for (QWidget* popup : panels_->popups()) {
        if (popup->isVisible())
            place_popup(popup, false);
    }
    more_->reposition();
}

void Toolbar::set_user_moved(bool moved)
{
    user_moved_ = moved;
    drag_handle_->set_moved_mark(moved);
}

// Places the buttons in the order of ids, after the drag handle: with a handle of 13 and two
// widths of 40 they start at 13 and 53, and the bar is 93 wide. Buttons not listed are hidden;
// listed ids without a button are skipped.
void Toolbar::arrange_buttons(const QStringList& ids)
{
    for (const QString& id : button_ids_) {
        if (!ids.contains(id))
            context_.buttons.value(id)->hide();
    }
    int x = drag_handle_->width();
    for (const QString& id : ids) {
        QAbstractButton* b = context_.buttons.value(id);
        if (b == nullptr)
            continue;
        // A button may sit in another parent at this point. setParent hides the widget, so show()
        // below is needed even for one that was visible.
        if (b->parentWidget() != this)
            b->setParent(this);
        const int w = context_.scaled_widths.value(id);
        b->setGeometry(x, 0, w, context_.button_height);
        b->show();
        x += w;
    }
    setFixedSize(x, context_.button_height);
}

QWidget* Toolbar::host_widget() const
{
    return parentWidget();
}

void Toolbar::request_reposition()
{
    // Does nothing when the parent is missing or is no CanvasHost.
    if (auto* host = dynamic_cast<CanvasHost*>(host_widget()))
        host->update_toolbar_position();
}

void Toolbar::reset_position()
{
    // Cleared before the host is asked, since position_near returns at once while the flag is set.
    user_moved_ = false;
    drag_handle_->set_moved_mark(false);
    if (auto* host = dynamic_cast<CanvasHost*>(parentWidget()))
        host->update_toolbar_position();
}

void Toolbar::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

void Toolbar::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The popups are placed from the bar's global origin, so they have to follow each move.
    reposition_popups();
}

void Toolbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh_buttons();
    // Waits until control is back in the event loop, after the show has been handled. With this as
    // context the call is dropped if the bar is deleted first.
    if (translation_->translation_mode())
        QTimer::singleShot(0, this, [this] { translation_->update_translation_panel(); });
}

// Button faces are fetched, not pushed: when the bar shows, when the pointer enters, after a
// command and when the language changes. This one catches changes made elsewhere while the bar was
// visible.
void Toolbar::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    refresh_buttons();
}

// Covers each way the bar can be hidden, so callers need not close the popup themselves.
void Toolbar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    more_->hide_more_popup();
}

} // namespace velqa
