/*
 * Holds the choices in memory and tells the controls of changes by signals. The constructor fills
 * the members from the store, and the setters then change a member, write it back and emit. With a
 * null settings pointer the defaults apply and changes last as long as the object.
 */
#include "gif/record_choices.h"

#include "core/logger.h"
#include "gif/record_bar_context.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <algorithm>

namespace velqa {

namespace {

// A missing or empty stored list gives way to the built-in rates, so the result has at least one
// entry. An option pairs its label with the number: 24 becomes "24 fps" and 24.
std::vector<MenuOption> stored_gif_fps_options(const ToolSettingsManager* settings)
{
    QVariantList values = settings ? settings->gif_fps_options().toList() : QVariantList{};
    if (values.isEmpty())
        values = {5, 10, 16, 24, 48, 60};
    std::vector<MenuOption> options;
    for (const QVariant& value : values)
        options.emplace_back(QStringLiteral("%1 fps").arg(value.toInt()), value.toInt());
    return options;
}

// The stored settings, or the defaults when they break a rule.
VideoSettings checked_video_settings(ToolSettingsManager* settings)
{
    if (!settings)
        return {};
    // Loading and validating share one try, so a single bad field discards the whole record, not
    // just that field.
    try {
        const VideoSettings video = load_video_settings(settings);
        validate_video_settings(video);
        return video;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

RecordChoices::RecordChoices(ToolSettingsManager* settings) : settings_(settings)
{
    const int stored_delay = settings_ ? settings_->recording_delay() : 0;
    // A stored delay outside kDelays, say 4, becomes 0, so that the delay menu has an entry to
    // check.
    delay_ = std::find(std::begin(kDelays), std::end(kDelays), stored_delay) != std::end(kDelays) ? stored_delay : 0;
    mode_ = settings_ ? load_recording_format(settings_) : QStringLiteral("gif");
    video_ = checked_video_settings(settings_);
    gif_fps_options_ = stored_gif_fps_options(settings_);
    const int stored_fps = settings_ ? settings_->gif_fps() : 10;
    // A negative index is raised to 0, which picks the first offered rate. With the built-in list,
    // a stored rate it lacks becomes 5.
    const int fps_index = std::max(option_index(gif_fps_options_, stored_fps), 0);
    gif_fps_ = gif_fps_options_.empty() ? 10 : gif_fps_options_[std::size_t(fps_index)].second.toInt();
}

void RecordChoices::set_mode(const QString& mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    if (settings_) {
        try {
            // A failed save is only logged: the new mode is already in force for this session, and
            // the signals below still go out.
            save_recording_format(settings_, mode_);
        } catch (const std::exception& e) {
            log_exception(e, LogMessage("保存录制格式"), true);
        }
    }
    emit changed();
    emit mode_changed(mode_);
}

void RecordChoices::set_delay(int seconds)
{
    delay_ = seconds;
    if (settings_) {
        const QString path = QStringLiteral("app/recording_delay");
        settings_->store_for_path(path)->setValue(path, seconds);
    }
    emit delay_changed(seconds);
}

void RecordChoices::set_video(const VideoSettings& video)
{
    video_ = video;
    if (settings_)
        save_video_settings(video_, settings_);
    emit changed();
}

void RecordChoices::choose_fps(int fps)
{
    // In MP4 mode the rate is a field of the video settings, so a changed copy goes through
    // apply_video. gif_fps_ is untouched, and a switch back to GIF shows the earlier GIF rate.
    if (mp4()) {
        VideoSettings video = video_;
        video.fps = fps;
        apply_video(video);
        return;
    }
    gif_fps_ = fps;
    emit fps_changed(gif_fps_);
    if (settings_) {
        const QString path = QStringLiteral("gif/fps");
        settings_->store_for_path(path)->setValue(path, gif_fps_);
    }
}

void RecordChoices::apply_video(const VideoSettings& video)
{
    set_video(video);
    emit fps_changed(video_.fps);
}

QString RecordChoices::delay_text(int seconds)
{
    if (seconds == 0)
        return velqa::tr("无延迟", kRecordToolbarContext);
    // The number is put in after translation, so a translation may place {seconds} where its
    // language needs it.
    return velqa::tr("{seconds} 秒", kRecordToolbarContext)
        .replace(QStringLiteral("{seconds}"), QString::number(seconds));
}

} // namespace velqa
