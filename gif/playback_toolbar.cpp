/*
 * Builds the slider and the button row once, then keeps them in step with the scale and with the
 * playback position. Clicks and slider signals go out as the toolbar's own signals, while
 * set_info(), update_time() and set_playing() bring state back in without emitting any of them, so
 * the owner can answer a signal without causing a loop. set_info() comes first for a recording,
 * because update_time() falls back on the counts it stores. Icon names are remembered per button,
 * so apply_scale() can draw them again.
 */
#include "gif/playback_toolbar.h"
#include "gif/control_names.h"

#include "gif/click_menu_button.h"
#include "gif/range_slider.h"
#include "gif/toolbar_theme.h"
#include "toolbar/frosted_background.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

namespace {

// The translation context that text() looks up the toolbar's strings in.
const char* const kContext = "GifPlaybackToolbar";

QString text(const char* source)
{
    return tr(source, kContext);
}

} // namespace

PlaybackToolbar::PlaybackToolbar(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // With a translucent window Qt paints no background of its own, so paintEvent() has to supply
    // the frosted one.
    setAttribute(Qt::WA_TranslucentBackground);
    // Together with the same policy on the icon buttons, this keeps clicks on them from taking
    // keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    build_ui();
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &PlaybackToolbar::apply_scale);
}

// Makes a button, records its icon and appends it to the row, so the order of calls in build_ui()
// is the order on screen. It sets no size: that comes from apply_scale().
QPushButton* PlaybackToolbar::add_icon_button(const QString& icon, const char* tooltip)
{
    auto* button = new QPushButton(container_);
    button->setFocusPolicy(Qt::NoFocus);
    set_control_tip(button, text(tooltip));
    set_button_icon(button, icon);
    button_row_->addWidget(button);
    return button;
}

void PlaybackToolbar::build_ui()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    container_ = new QWidget(this);
    outer->addWidget(container_);
    rows_layout_ = new QVBoxLayout(container_);

    slider_ = new RangeSlider(container_);
    rows_layout_->addWidget(slider_);
    connect(slider_, &RangeSlider::seek_requested, this, &PlaybackToolbar::seek_requested);
    connect(slider_, &RangeSlider::trim_changed, this, &PlaybackToolbar::trim_changed);

    button_row_ = new QHBoxLayout();
    play_button_ = add_icon_button(QStringLiteral("重开录制.svg"), "播放");
    // The button flips its own state before it emits, so a listener that reads playing() in its
    // slot sees the new state. The owner can still correct it with set_playing().
    connect(play_button_, &QPushButton::clicked, this, [this] {
        set_playing(!playing_);
        emit play_pause();
    });
    time_label_ = new PlainLabel(QStringLiteral("00:00 / 00:00"), container_);
    button_row_->addWidget(time_label_);
    // The 2 after the list matches the zero-based position of 1.0x, the speed playback starts
    // with. Each option carries its factor as a number, which the handler below passes on, so the
    // label text is never parsed.
    speed_button_ = new ClickMenuButton({{QStringLiteral("0.5x"), 0.5},
                                         {QStringLiteral("0.75x"), 0.75},
                                         {QStringLiteral("1.0x"), 1.0},
                                         {QStringLiteral("1.25x"), 1.25},
                                         {QStringLiteral("1.5x"), 1.5},
                                         {QStringLiteral("2.0x"), 2.0}},
                                        2, container_);
    button_row_->addWidget(speed_button_);
    connect(speed_button_, &ClickMenuButton::option_selected, this,
            [this](const QVariant& value) { emit speed_changed(value.toDouble()); });
    // The stretch takes the spare width, pushing the buttons added after it to the right end.
    button_row_->addStretch();
    rerecord_button_ = add_icon_button(QStringLiteral("重新录制.svg"), "重新录制");
    connect(rerecord_button_, &QPushButton::clicked, this, &PlaybackToolbar::rerecord);
    cursor_button_ = add_icon_button(QStringLiteral("鼠标指针.svg"), "显示鼠标光标");
    cursor_button_->setCheckable(true);
    cursor_button_->setChecked(true);
    connect(cursor_button_, &QPushButton::clicked, this, [this] { emit cursor_toggled(cursor_button_->isChecked()); });
    copy_button_ = add_icon_button(QStringLiteral("copy.svg"), "复制到剪贴板");
    connect(copy_button_, &QPushButton::clicked, this, &PlaybackToolbar::copy_requested);
    save_button_ = add_icon_button(QStringLiteral("下载.svg"), "另存为");
    connect(save_button_, &QPushButton::clicked, this, &PlaybackToolbar::save_requested);
    close_button_ = add_icon_button(QStringLiteral("结束截图.svg"), "关闭");
    connect(close_button_, &QPushButton::clicked, this, &PlaybackToolbar::close_requested);
    rows_layout_->addLayout(button_row_);
    // Has to come last: it reads the slider, the label, the speed button and the list of icon
    // buttons, which all have to exist by now.
    apply_scale();
}

void PlaybackToolbar::apply_scale()
{
    container_->setStyleSheet(themed_toolbar_sheet(record_control_style_sheet()));
    rows_layout_->setContentsMargins(ui_px(10), ui_px(6), ui_px(10), ui_px(6));
    rows_layout_->setSpacing(ui_px(4));
    button_row_->setSpacing(ui_px(6));
    slider_->setFixedHeight(ui_px(32));
    slider_->setMinimumWidth(ui_px(200));
    slider_->update();
    time_label_->setStyleSheet(themed_toolbar_sheet(QStringLiteral("color: #666; font-size: %1px;").arg(ui_px(12))));
    speed_button_->refresh_style();
    for (const auto& [button, icon] : icon_buttons_) {
        button->setFixedSize(ui_px(34), ui_px(30));
        button->setIconSize(QSize(ui_px(22), ui_px(22)));
        // Drawn again from the name at the new pixel size instead of stretching the old pixmap.
        button->setIcon(themed_toolbar_icon(icon, ui_px(22)));
    }
    setMinimumWidth(ui_px(400));
    setFixedHeight(ui_px(76));
}

void PlaybackToolbar::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

void PlaybackToolbar::set_info(int frame_count, int fps, int duration_ms)
{
    // Zero or negative values become 1, so later divisions by the rate and the slider's frame
    // range stay valid.
    fps_ = fps > 0 ? fps : 1;
    frame_count_ = frame_count > 0 ? frame_count : 1;
    duration_ms_ = duration_ms;
    slider_->frame_count = frame_count_;
    slider_->trim_start = 0;
    // Uses the count as passed in: 100 frames give a range of 0 to 99, and an empty recording
    // gives 0 to 0. The slider's fields are set directly, so no trim_changed is emitted.
    slider_->trim_end = std::max(frame_count - 1, 0);
    slider_->current = 0;
    slider_->update();
    update_time(0, std::nullopt, std::nullopt, 0);
}

// Moves the playhead and writes the time text. Missing counts fall back on those from set_info(),
// and a negative timestamp_ms means that the time is worked out from the index.
void PlaybackToolbar::update_time(int index, std::optional<int> frame_count, std::optional<int> fps, int timestamp_ms)
{
    const int count = frame_count.value_or(frame_count_);
    const int rate = fps.value_or(fps_);
    slider_->current = std::max(std::min(index, slider_->frame_count - 1), 0);
    slider_->update();
    // A recorded timestamp wins over the frame rate, because real frame spacing can differ from
    // it. Without one, index 32 at 16 fps is 2 s, shown as 00:02.
    const double now = timestamp_ms >= 0 ? timestamp_ms / 1000.0 : rate <= 0 ? 0.0 : double(index) / rate;
    // Without a known duration the total runs from the first frame to the last, so 81 frames at 16
    // fps are 80 steps, or 5 s. This matches the position shown for the last index.
    const double total = duration_ms_ > 0           ? duration_ms_ / 1000.0
                         : (count >= 2 && rate > 0) ? double(count - 1) / rate
                                                    : 0.0;
    time_label_->setText(format_time(now) + QStringLiteral(" / ") + format_time(total));
}

void PlaybackToolbar::set_playing(bool playing)
{
    playing_ = playing;
    // Goes through set_button_icon() so that the stored name changes too; otherwise the next
    // apply_scale() would bring back the old icon.
    set_button_icon(play_button_, playing ? QStringLiteral("暂停录制.svg") : QStringLiteral("重开录制.svg"));
    set_control_tip(play_button_, playing ? text("暂停") : text("播放"));
}

void PlaybackToolbar::set_popups_below(bool below)
{
    speed_button_->menu_below = below;
}

// Keeps one entry per button: a known button has its name replaced and a new one is added.
void PlaybackToolbar::set_button_icon(QPushButton* button, const QString& icon_file)
{
    auto found = std::find_if(icon_buttons_.begin(), icon_buttons_.end(),
                              [button](const auto& entry) { return entry.first == button; });
    if (found != icon_buttons_.end())
        found->second = icon_file;
    else
        icon_buttons_.emplace_back(button, icon_file);
    button->setIcon(themed_toolbar_icon(icon_file, ui_px(22)));
}

QString PlaybackToolbar::format_time(double seconds)
{
    // Fractions are cut off, so 125.9 s shows as 02:05. Two digits are a minimum, not a limit:
    // 6000 s shows as 100:00.
    const long long s = static_cast<long long>(seconds);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace velqa
