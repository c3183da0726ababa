/*
 * Links two checkable buttons to the video settings: clicks lead to set_video(), and refresh()
 * copies the settings back onto the buttons. add_buttons() has to run before the other methods,
 * since the button pointers are null until then.
 */
#include "gif/record_audio_controls.h"
#include "gif/control_names.h"

#include "gif/record_bar_context.h"
#include "gif/record_choices.h"
#include "ui/i18n.h"

#include <QMenu>
#include <QPushButton>

namespace velqa {

RecordAudioControls::RecordAudioControls(RecordBarContext& context) : context_(context) {}

void RecordAudioControls::add_buttons()
{
    audio_button_ = context_.icons.add(context_.row, QStringLiteral("录制声音.svg"),
                                       velqa::tr("录制系统声音", kRecordToolbarContext));
    // Checked while sound is recorded, like the cursor button: the state shows as the button's
    // fill, not only in the icon's few strokes. The check follows the setting, never the click.
    audio_button_->setCheckable(true);
    connect(audio_button_, &QPushButton::clicked, this, &RecordAudioControls::show_audio_menu);
    cursor_button_ = context_.icons.add(context_.row, QStringLiteral("鼠标指针.svg"),
                                        velqa::tr("录制鼠标指针", kRecordToolbarContext));
    cursor_button_->setCheckable(true);
    connect(cursor_button_, &QPushButton::clicked, this, [this](bool checked) {
        // Changes one field in a copy of the current settings, so the other video options are
        // handed back as they were.
        VideoSettings video = context_.choices.video();
        video.record_cursor = checked;
        context_.choices.set_video(video);
    });
}

void RecordAudioControls::refresh()
{
    const bool mp4 = context_.choices.mp4();
    const VideoSettings& video = context_.choices.video();
    audio_button_->setVisible(mp4);
    cursor_button_->setVisible(mp4);
    // setChecked() does not emit clicked, so showing the setting here cannot run the handler that
    // writes it.
    cursor_button_->setChecked(video.record_cursor);
    audio_button_->setChecked(video.system_audio);
    set_control_tip(audio_button_, video.system_audio ? velqa::tr("录制系统声音：开", kRecordToolbarContext)
                                                      : velqa::tr("录制系统声音：关", kRecordToolbarContext));
    context_.icons.set_icon(audio_button_,
                            video.system_audio ? QStringLiteral("录制声音.svg") : QStringLiteral("录制静音.svg"));
}

void RecordAudioControls::set_enabled(bool on)
{
    // Independent of refresh(), which controls visibility: a disabled button can still be shown.
    audio_button_->setEnabled(on);
    cursor_button_->setEnabled(on);
}

void RecordAudioControls::show_audio_menu()
{
    const VideoSettings& video = context_.choices.video();
    audio_button_->setChecked(video.system_audio); // the click toggled it: the menu decides
    // The check above is restored before this return, so a click that opens no menu still leaves
    // the button showing the setting.
    if (!audio_button_->isEnabled() || !context_.choices.mp4())
        return;
    auto* menu = new QMenu(&context_.bar);
    QAction* audio = menu->addAction(velqa::tr("录制系统声音", kRecordToolbarContext));
    audio->setCheckable(true);
    audio->setChecked(video.system_audio);
    connect(audio, &QAction::triggered, this, [this](bool checked) {
        // Read again when the entry is chosen, because other video settings may have changed while
        // the menu was open.
        VideoSettings changed = context_.choices.video();
        changed.system_audio = checked;
        context_.choices.set_video(changed);
    });
    menu->addSeparator();
    // Disabled because it is a note for the user, not a choice.
    menu->addAction(velqa::tr("系统声音不包含麦克风", kRecordToolbarContext))->setEnabled(false);
    // Comes before the menu opens, so it is already kept out of captures when it first appears.
    context_.frame.track_window(menu);
    context_.frame.show_menu(menu, audio_button_);
}

} // namespace velqa
