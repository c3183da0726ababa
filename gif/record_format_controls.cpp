/*
 * Shows the format and rate held in RecordChoices and passes the user's picks back to it. A pick
 * reaches the choices object through set_mode or choose_fps, and refresh rebuilds the rate list
 * from what that object then holds. add_buttons must come before the other calls that touch the
 * buttons.
 */
#include "gif/record_format_controls.h"
#include "gif/control_names.h"

#include "gif/click_menu_button.h"
#include "gif/record_bar_context.h"
#include "gif/record_choices.h"
#include "ui/i18n.h"

#include <QInputDialog>
#include <QLayout>

#include <algorithm>
#include <iterator>
#include <set>

namespace velqa {

namespace {

// The video rates offered beside the current one.
constexpr int kVideoRates[] = {15, 24, 30, 48, 60};

// The set sorts the rates and drops duplicates: a current rate of 25 gives 15, 24, 25, 30, 48, 60,
// while 30 adds nothing. The last entry carries an invalid QVariant, the mark by which
// on_fps_chosen knows the custom entry.
std::vector<MenuOption> video_fps_options(int current)
{
    std::set<int> rates(std::begin(kVideoRates), std::end(kVideoRates));
    rates.insert(current);
    std::vector<MenuOption> options;
    for (const int rate : rates)
        options.emplace_back(QStringLiteral("%1 fps").arg(rate), rate);
    options.emplace_back(velqa::tr("自定义帧率…", kRecordToolbarContext), QVariant());
    return options;
}

} // namespace

RecordFormatControls::RecordFormatControls(RecordBarContext& context) : context_(context) {}

void RecordFormatControls::add_buttons()
{
    const RecordChoices& choices = context_.choices;
    format_button_ = new ClickMenuButton(
        {{QStringLiteral("GIF"), QStringLiteral("gif")}, {QStringLiteral("MP4"), QStringLiteral("mp4")}},
        choices.mp4() ? 1 : 0, context_.row);
    format_button_->setFocusPolicy(Qt::NoFocus);
    set_control_tip(format_button_, velqa::tr("录制格式", kRecordToolbarContext));
    connect(format_button_, &ClickMenuButton::option_selected, this,
            [this](const QVariant& value) { context_.choices.set_mode(value.toString()); });
    context_.row->layout()->addWidget(format_button_);

    // The button is built with the GIF rates whatever the format; refresh puts in the video rates
    // for MP4.
    const int fps_index = std::max(option_index(choices.gif_fps_options(), choices.gif_fps()), 0);
    fps_button_ = new ClickMenuButton(choices.gif_fps_options(), fps_index, context_.row);
    fps_button_->setFocusPolicy(Qt::NoFocus);
    // No tooltip: its text is the rate, its name what it chooses.
    fps_button_->setAccessibleName(velqa::tr("帧率", kRecordToolbarContext));
    connect(fps_button_, &ClickMenuButton::option_selected, this, &RecordFormatControls::on_fps_chosen);
    context_.row->layout()->addWidget(fps_button_);
}

void RecordFormatControls::refresh()
{
    const RecordChoices& choices = context_.choices;
    std::vector<MenuOption> options =
        choices.mp4() ? video_fps_options(choices.video().fps) : choices.gif_fps_options();
    // The index must be found before the next line moves the options away. A negative result
    // becomes 0, the first entry.
    const int index = std::max(option_index(options, choices.current_fps()), 0);
    fps_button_->set_options(std::move(options), index);
}

void RecordFormatControls::on_fps_chosen(const QVariant& value)
{
    // An invalid value in MP4 mode is the custom entry; in GIF mode it would be ignored, since the
    // GIF options carry numbers.
    if (context_.choices.mp4() && !value.isValid()) {
        show_custom_fps_dialog();
        return;
    }
    if (value.isValid())
        context_.choices.choose_fps(value.toInt());
}

void RecordFormatControls::show_custom_fps_dialog()
{
    // One dialog at a time: a second request brings the open one to the front and keeps what was
    // typed.
    if (custom_fps_dialog_) {
        custom_fps_dialog_->raise();
        return;
    }
    auto* dialog = new QInputDialog(&context_.bar);
    dialog->setWindowTitle(velqa::tr("自定义帧率", kRecordToolbarContext));
    dialog->setLabelText(velqa::tr("帧率（1–60）", kRecordToolbarContext));
    dialog->setInputMode(QInputDialog::IntInput);
    dialog->setIntRange(1, 60);
    dialog->setIntValue(context_.choices.video().fps);
    // Sent when the dialog is accepted; a cancelled dialog leaves the rate alone.
    connect(dialog, &QInputDialog::intValueSelected, this, [this](int fps) { context_.choices.choose_fps(fps); });
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Cleared by hand because deleteLater destroys the dialog only once the event loop runs
        // again. Until then the QPointer would still point to it, and a new request would raise a
        // finished dialog.
        custom_fps_dialog_ = nullptr;
        dialog->deleteLater();
    });
    custom_fps_dialog_ = dialog;
    // The button shows the current rate again, not the custom entry.
    refresh();
    context_.bar.adjustSize();
    // Handed to the frame before it opens, so the frame already knows the window when it shows.
    context_.frame.track_window(dialog);
    // open returns at once, unlike exec, which is why the dialog lives on the heap and its results
    // arrive through the connections above.
    dialog->open();
}

void RecordFormatControls::set_active(bool on)
{
    fps_button_->set_active(on);
    format_button_->set_active(on);
}

void RecordFormatControls::set_menus_below(bool below)
{
    fps_button_->menu_below = below;
    format_button_->menu_below = below;
}

void RecordFormatControls::refresh_style()
{
    fps_button_->refresh_style();
    format_button_->refresh_style();
}

void RecordFormatControls::close_dialog()
{
    // reject emits finished, so the handler set up with the dialog clears the pointer and
    // schedules the deletion.
    if (custom_fps_dialog_)
        custom_fps_dialog_->reject();
}

QInputDialog* RecordFormatControls::custom_fps_dialog() const
{
    return custom_fps_dialog_;
}

} // namespace velqa
