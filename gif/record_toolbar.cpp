/*
 * Builds the toolbar window, creates its parts and coordinates what concerns several of them at
 * once. The parts share context_, through which they reach the row, the icons, the choices and
 * this object as their frame. Changed choices lead to refresh_choices and a changed scale to
 * on_scale_changed, and both end with the bar fitted to its contents. One menu at a time is
 * tracked in open_menu_, while the tool panels are managed by their own part.
 */
#include "gif/record_toolbar.h"

#include "gif/click_menu_button.h"
#include "gif/record_audio_controls.h"
#include "gif/record_capture_exclusion.h"
#include "gif/record_choices.h"
#include "gif/record_drag_handle.h"
#include "gif/record_drawing_controls.h"
#include "gif/record_format_controls.h"
#include "gif/record_saved_row.h"
#include "gif/record_state_controls.h"
#include "gif/record_tool_panels.h"
#include "gif/record_video_options.h"
#include "gif/toolbar_theme.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/frosted_background.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace velqa {

// Both are defined here, where the part classes are complete, because the header only
// forward-declares them for its unique_ptr members.
RecordBarParts::RecordBarParts() = default;
RecordBarParts::~RecordBarParts() = default;

// The context holds what the parts work with, so the members are declared as choices, context,
// parts. Destruction runs in reverse, and the parts go before what they refer to.
RecordToolbar::RecordToolbar(QWidget* parent)
    : QWidget(parent), choices_(std::make_unique<RecordChoices>(ToolSettingsManager::instance())),
      context_(*this, ToolSettingsManager::instance(), *this, *choices_)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // The exclusion comes first because track_window() goes straight to it. The panels must exist
    // before the drawing controls, which take a reference to them.
    parts_.exclusion = std::make_unique<RecordCaptureExclusion>(context_);
    parts_.panels = std::make_unique<RecordToolPanels>(context_);
    parts_.state = std::make_unique<RecordStateControls>(context_);
    parts_.format = std::make_unique<RecordFormatControls>(context_);
    parts_.audio = std::make_unique<RecordAudioControls>(context_);
    parts_.video = std::make_unique<RecordVideoOptions>(context_);
    parts_.drawing = std::make_unique<RecordDrawingControls>(context_, *parts_.panels);
    parts_.drag = std::make_unique<RecordDragHandle>(context_);
    build_main_row();
    // Made after build_main_row(), which sets context_.row, and before apply_style(), which
    // already uses it.
    parts_.saved = std::make_unique<RecordSavedRow>(context_);
    refresh_choices();
    apply_style();
    adjustSize();
    // The bar takes no focus and is often inactive; Qt would otherwise show tooltips only for an
    // active window.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    track_window(this);
    for (QWidget* panel : parts_.panels->windows())
        track_window(panel);
    connect(choices_.get(), &RecordChoices::changed, this, &RecordToolbar::refresh_choices);
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &RecordToolbar::on_scale_changed);
}

RecordToolbar::~RecordToolbar() = default;

// The row's order: time, format and rate, start/stop and pause, the video's sound, pointer and
// settings, the drawing tools, undo and redo, then the handle and close at the far end.
void RecordToolbar::build_main_row()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The row must be in the context before the parts add their buttons to it, and the order of
    // the calls below is the order on screen.
    context_.row = new QWidget(this);
    auto* row = new QHBoxLayout(context_.row);
    row->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(context_.row);
    parts_.state->add_time_button();
    parts_.format->add_buttons();
    parts_.state->add_record_buttons();
    parts_.audio->add_buttons();
    parts_.video->add_button();
    add_separator();
    parts_.drawing->add_tool_buttons();
    add_separator();
    parts_.drawing->add_history_buttons();
    row->addStretch();
    parts_.drag->add_handle();
    QPushButton* close =
        context_.icons.add(context_.row, QStringLiteral("结束截图.svg"), velqa::tr("关闭", kRecordToolbarContext));
    connect(close, &QPushButton::clicked, this, &RecordToolbar::close_requested);
}

void RecordToolbar::add_separator()
{
    auto* separator = new QWidget(context_.row);
    set_class_style_sheet(separator, QStringLiteral("background: rgba(15,23,42,0.12); border: none;"));
    context_.row->layout()->addWidget(separator);
    // The row owns the separator as its parent; the list only keeps it for resizing in
    // apply_style().
    separators_.push_back(separator);
}

void RecordToolbar::refresh_choices()
{
    parts_.format->refresh();
    parts_.video->refresh();
    parts_.audio->refresh();
    // Refreshing can show or hide buttons, as the video settings button does with the format, so
    // the width is fitted again.
    adjustSize();
}

void RecordToolbar::apply_style()
{
    setFixedHeight(ui_px(40));
    context_.row->setStyleSheet(themed_toolbar_sheet(record_control_style_sheet()));
    // Centres controls 34 high in a bar 40 high: (40 - 34) / 2 leaves 3 above and below at a scale
    // of one. The saved row gets the same margin.
    const int m = (ui_px(40) - ui_px(34)) / 2;
    context_.row->layout()->setContentsMargins(ui_px(8), m, ui_px(8), m);
    context_.row->layout()->setSpacing(ui_px(6));
    context_.icons.apply_scale();
    parts_.state->apply_style();
    parts_.format->refresh_style();
    parts_.saved->apply_style(m);
    for (QWidget* separator : separators_)
        separator->setFixedSize(1, ui_px(24));
    parts_.drag->apply_style();
}

void RecordToolbar::on_scale_changed()
{
    apply_style();
    parts_.panels->apply_scale();
    adjustSize();
    // Comes last, because panel positions depend on the new size of both the bar and the panels.
    reposition_popups();
}

void RecordToolbar::paintEvent(QPaintEvent*)
{
    // The window background is translucent, so the visible body of the bar has to be painted here.
    paint_frosted_background(this);
}

void RecordToolbar::show_menu(QMenu* menu, QWidget* anchor)
{
    // Must come before the assignment: hide_popups() closes the menu that open_menu_ still names,
    // and once overwritten the earlier menu could no longer be reached.
    hide_popups();
    open_menu_ = menu;
    connect(menu, &QMenu::aboutToHide, this, [this] { open_menu_ = nullptr; });
    ClickMenuButton::popup_menu(menu, anchor, context_.popups_below);
}

void RecordToolbar::hide_popups()
{
    // Closing emits aboutToHide, and the handler from show_menu() then clears open_menu_. Dialogs
    // are not touched here.
    if (open_menu_)
        open_menu_->close();
    parts_.panels->hide_all();
}

void RecordToolbar::track_window(QWidget* window)
{
    parts_.exclusion->track(window);
}

void RecordToolbar::set_controls_enabled(bool on)
{
    // Start/stop, pause, the drawing tools and close are left out, so they stay usable while these
    // are locked.
    parts_.format->set_active(on);
    parts_.video->set_enabled(on);
    parts_.audio->set_enabled(on);
    parts_.state->set_time_enabled(on);
    parts_.drag->set_movable(on);
}

void RecordToolbar::request_close()
{
    emit close_requested();
}

void RecordToolbar::show_status(const QString& status, bool record_enabled)
{
    // Only the menu is closed; an open tool panel stays where it is.
    if (open_menu_)
        open_menu_->close();
    parts_.format->set_active(false);
    parts_.video->set_enabled(false);
    parts_.audio->set_enabled(false);
    parts_.drag->handle()->setEnabled(false);
    parts_.state->show_status(status, record_enabled);
}

void RecordToolbar::reset_idle()
{
    parts_.drawing->clear_tool();
    hide_popups();
    parts_.saved->hide();
    parts_.state->show_idle();
    set_controls_enabled(true);
    apply_style();
    // Fitted last, once the steps above have settled which controls are showing and how large they
    // are.
    adjustSize();
}

void RecordToolbar::hide_for_playback()
{
    // Dialogs and panels are windows of their own. The panels have no parent, so hiding the bar
    // would not hide them, and a rejected video dialog drops its unsaved edits.
    parts_.video->close_dialog();
    parts_.format->close_dialog();
    hide_popups();
    hide();
}

void RecordToolbar::set_capture_rect(const QRect& rect)
{
    // Stored first, because update_all() takes no argument and the exclusion was given only the
    // context.
    context_.capture_rect = rect;
    parts_.exclusion->update_all();
}

void RecordToolbar::set_popups_below(bool below)
{
    // Panels already open do not move until reposition_popups() is called.
    context_.popups_below = below;
    parts_.format->set_menus_below(below);
}

void RecordToolbar::reposition_popups()
{
    parts_.panels->reposition();
}

bool RecordToolbar::owns_widget(const QWidget* widget) const
{
    // Climbs from the widget through its parents, so a spin box inside a panel counts through that
    // panel. The climb crosses window borders: the video dialog has the bar as its parent and
    // counts too. Null gives false.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w == this || parts_.panels->owns(w))
            return true;
    return false;
}

QMenu* RecordToolbar::open_menu() const
{
    return open_menu_;
}

} // namespace velqa
