#include "gif/record_state_controls.h"
#include "gif/control_names.h"

#include "gif/playback_toolbar.h"
#include "gif/record_bar_context.h"
#include "gif/record_choices.h"
#include "gif/toolbar_theme.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QLayout>
#include <QMenu>
#include <QPushButton>

namespace velqa {

RecordStateControls::RecordStateControls(RecordBarContext& context) : context_(context)
{
    connect(&context_.choices, &RecordChoices::delay_changed, this, &RecordStateControls::show_delay);
}

void RecordStateControls::add_time_button()
{
    time_button_ = new QPushButton(QStringLiteral("00:00"), context_.row);
    time_button_->setFocusPolicy(Qt::NoFocus);
    show_delay(context_.choices.delay());
    connect(time_button_, &QPushButton::clicked, this, &RecordStateControls::show_delay_menu);
    context_.row->layout()->addWidget(time_button_);
}

void RecordStateControls::add_record_buttons()
{
    record_button_ =
        context_.icons.add(context_.row, QStringLiteral("开始录制.svg"), velqa::tr("开始录制", kRecordToolbarContext));
    connect(record_button_, &QPushButton::clicked, this, &RecordStateControls::on_record_clicked);
    pause_button_ =
        context_.icons.add(context_.row, QStringLiteral("暂停不可.svg"), velqa::tr("暂停录制", kRecordToolbarContext));
    pause_button_->setEnabled(false);
    connect(pause_button_, &QPushButton::clicked, this, &RecordStateControls::on_pause_clicked);
}

void RecordStateControls::show_delay(int seconds)
{
    // The time button has words of its own, the recording's time, which a screen reader names it
    // by as the user sees it; the delay its tooltip tells is its description.
    const QString tip =
        velqa::tr("录制延迟", kRecordToolbarContext) + QStringLiteral(": ") + RecordChoices::delay_text(seconds);
    time_button_->setToolTip(tip);
    time_button_->setAccessibleDescription(tip);
}

void RecordStateControls::show_delay_menu()
{
    if (!time_button_->isEnabled())
        return;
    auto* menu = new QMenu(&context_.bar);
    menu->addSection(velqa::tr("录制延迟", kRecordToolbarContext));
    for (const int seconds : RecordChoices::kDelays) {
        QAction* action = menu->addAction(RecordChoices::delay_text(seconds));
        action->setCheckable(true);
        action->setChecked(seconds == context_.choices.delay());
        connect(action, &QAction::triggered, this, [this, seconds] { context_.choices.set_delay(seconds); });
    }
    context_.frame.show_menu(menu, time_button_);
}

void RecordStateControls::show_stop_button()
{
    context_.icons.set_icon(record_button_, QStringLiteral("结束录制.svg"));
    set_control_tip(record_button_, velqa::tr("停止录制", kRecordToolbarContext));
}

void RecordStateControls::show_start_button()
{
    context_.icons.set_icon(record_button_, QStringLiteral("开始录制.svg"));
    set_control_tip(record_button_, velqa::tr("开始录制", kRecordToolbarContext));
}

void RecordStateControls::show_pause_button(bool paused)
{
    context_.icons.set_icon(pause_button_, paused ? QStringLiteral("重开录制.svg") : QStringLiteral("暂停录制.svg"));
    set_control_tip(pause_button_, paused ? velqa::tr("恢复录制", kRecordToolbarContext)
                                          : velqa::tr("暂停录制", kRecordToolbarContext));
}

void RecordStateControls::on_record_clicked()
{
    context_.frame.hide_popups();
    if (!recording_) {
        recording_ = true;
        show_stop_button();
        pause_button_->setEnabled(true);
        show_pause_button(false);
        context_.frame.set_controls_enabled(false);
        emit record_start();
        return;
    }
    recording_ = false;
    paused_ = false;
    show_start_button();
    pause_button_->setEnabled(false);
    context_.icons.set_icon(pause_button_, QStringLiteral("暂停不可.svg"));
    set_control_tip(pause_button_, velqa::tr("暂停录制", kRecordToolbarContext));
    context_.frame.set_controls_enabled(true);
    emit record_stop();
}

void RecordStateControls::on_pause_clicked()
{
    // A video pauses only once the recorder confirms it (set_paused).
    if (context_.choices.mp4()) {
        emit pause_toggled(!paused_);
        return;
    }
    paused_ = !paused_;
    show_pause_button(paused_);
    emit pause_toggled(paused_);
}

void RecordStateControls::show_status(const QString& status, bool record_enabled)
{
    time_button_->setEnabled(false);
    pause_button_->setEnabled(false);
    record_button_->setEnabled(record_enabled);
    show_time_text(status);
}

void RecordStateControls::set_elapsed(double seconds)
{
    show_time_text(PlaybackToolbar::format_time(seconds));
}

// The toolbar follows the label's width, so a status longer than the time ("Preparing…" at any
// scale and in any language) is shown whole, and the bar shrinks back with the time.
void RecordStateControls::show_time_text(const QString& text)
{
    if (time_button_->text() == text)
        return;
    time_button_->setText(text);
    // The row's hint is cached twice, in its own layout and, as the row's item, in the bar's:
    // both are told before the bar takes its size, or a shorter text would keep the longer one's
    // width until the layouts' next round. Its whole hint: adjustSize would hold a window to two
    // thirds of the screen.
    context_.row->layout()->invalidate();
    context_.row->updateGeometry();
    if (QLayout* outer = context_.bar.layout())
        outer->invalidate();
    context_.bar.resize(context_.bar.sizeHint());
}

void RecordStateControls::show_recording()
{
    recording_ = true;
    record_button_->setEnabled(true);
    pause_button_->setEnabled(true);
    context_.icons.set_icon(pause_button_, QStringLiteral("暂停录制.svg"));
    show_stop_button();
    show_time_text(QStringLiteral("00:00"));
}

void RecordStateControls::set_paused(bool paused)
{
    paused_ = paused;
    record_button_->setEnabled(true);
    pause_button_->setEnabled(true);
    show_pause_button(paused);
}

void RecordStateControls::show_idle()
{
    recording_ = false;
    paused_ = false;
    show_start_button();
    record_button_->setEnabled(true);
    pause_button_->setEnabled(false);
    context_.icons.set_icon(pause_button_, QStringLiteral("暂停不可.svg"));
    set_control_tip(pause_button_, velqa::tr("暂停录制", kRecordToolbarContext));
    time_button_->setText(QStringLiteral("00:00"));
}

void RecordStateControls::set_time_enabled(bool on)
{
    time_button_->setEnabled(on);
}

void RecordStateControls::apply_style()
{
    time_button_->setStyleSheet(themed_toolbar_sheet(QStringLiteral("QPushButton { color: #596579; font-size: %1px; "
                                                                    "border: none; min-width: %2px; padding: %3px; }"
                                                                    "QPushButton:hover { background: "
                                                                    "rgba(15,23,42,0.07); }")
                                                         .arg(ui_px(12))
                                                         .arg(ui_px(52))
                                                         .arg(ui_px(4))));
}

} // namespace velqa
