#include "gif/record_toolbar.h"

#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "gif/click_menu_button.h"
#include "gif/dialog_placement.h"
#include "gif/playback_toolbar.h"
#include "gif/recording_settings.h"
#include "gif/toolbar_theme.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/frosted_background.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/text_settings_panel.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "video/video_recorder_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace velqa {

namespace {

const char* const kRecordToolbarContext = "GifRecordToolbar";
const char* const kRecordToolbarTag = "GIF";
const char* const kCaptureExcluded = "capture_excluded";

QString record_toolbar_text(const char* source)
{
    return tr(source, kRecordToolbarContext);
}

struct ToolRow {
    const char* id;
    const char* icon;
    const char* tooltip;
};

// The drawing tools, in the order of their buttons.
constexpr ToolRow kTools[] = {
    {"pen", "画笔.svg", "画笔"},   {"rect", "方框.svg", "矩形"}, {"ellipse", "圆框.svg", "椭圆"},
    {"arrow", "箭头.svg", "箭头"}, {"text", "文字.svg", "文字"}, {"eraser", "橡皮.svg", "橡皮擦"},
};

std::vector<MenuOption> gif_fps_options(const ToolSettingsManager* settings)
{
    QVariantList values = settings ? settings->gif_fps_options().toList() : QVariantList{};
    if (values.isEmpty())
        values = {5, 10, 16, 24, 48, 60};
    std::vector<MenuOption> options;
    for (const QVariant& value : values)
        options.emplace_back(QStringLiteral("%1 fps").arg(value.toInt()), value.toInt());
    return options;
}

// The video rates offered beside the current one.
constexpr int kVideoRates[] = {15, 24, 30, 48, 60};
constexpr double kBitratePresetsMbps[] = {1, 2, 4, 8};

std::vector<MenuOption> video_fps_options(int current)
{
    std::set<int> rates(std::begin(kVideoRates), std::end(kVideoRates));
    rates.insert(current);
    std::vector<MenuOption> options;
    for (const int rate : rates)
        options.emplace_back(QStringLiteral("%1 fps").arg(rate), rate);
    options.emplace_back(record_toolbar_text("自定义帧率…"), QVariant());
    return options;
}

// The stored settings, or the defaults when they break a rule.
VideoSettings checked_video_settings(ToolSettingsManager* settings)
{
    if (!settings)
        return {};
    try {
        const VideoSettings video = load_video_settings(settings);
        validate_video_settings(video);
        return video;
    } catch (const std::exception&) {
        return {};
    }
}

int index_of_value(const std::vector<MenuOption>& options, int value)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].second.isValid() && options[i].second.toInt() == value)
            return int(i);
    return -1;
}

QRect screen_geometry_at(QPoint point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

void make_panel_window(QWidget* panel)
{
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->hide();
}

QWidget* make_separator(QWidget* parent)
{
    auto* separator = new QWidget(parent);
    set_class_style_sheet(separator, QStringLiteral("background: rgba(15,23,42,0.12); border: none;"));
    return separator;
}

} // namespace

RecordToolbar::RecordToolbar(QWidget* parent) : QWidget(parent), settings_(ToolSettingsManager::instance())
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    const int stored_delay = settings_ ? settings_->recording_delay() : 0;
    delay_ = std::find(std::begin(kDelays), std::end(kDelays), stored_delay) != std::end(kDelays) ? stored_delay : 0;
    mode_ = settings_ ? load_recording_format(settings_) : QStringLiteral("gif");
    video_ = checked_video_settings(settings_);
    build_main_row();
    build_saved_row();
    refresh_format_controls();
    apply_style();
    adjustSize();
    build_panels();
    load_tool_settings();
    setAttribute(Qt::WA_AlwaysShowToolTips);
    installEventFilter(this);
    track_window(this);
    for (QWidget* panel : {static_cast<QWidget*>(paint_panel_), static_cast<QWidget*>(shape_panel_),
                           static_cast<QWidget*>(arrow_panel_), static_cast<QWidget*>(text_panel_)})
        track_window(panel);
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &RecordToolbar::on_scale_changed);
}

RecordToolbar::~RecordToolbar()
{
    delete paint_panel_;
    delete shape_panel_;
    delete arrow_panel_;
    delete text_panel_;
}

QPushButton* RecordToolbar::add_icon_button(const QString& icon, const char* tooltip)
{
    auto* button = new QPushButton(main_row_);
    button->setFocusPolicy(Qt::NoFocus);
    if (tooltip)
        button->setToolTip(record_toolbar_text(tooltip));
    set_button_icon(button, icon);
    main_row_->layout()->addWidget(button);
    return button;
}

void RecordToolbar::set_button_icon(QPushButton* button, const QString& icon)
{
    auto found = std::find_if(icon_buttons_.begin(), icon_buttons_.end(),
                              [button](const auto& entry) { return entry.first == button; });
    if (found != icon_buttons_.end())
        found->second = icon;
    else
        icon_buttons_.emplace_back(button, icon);
    button->setIcon(themed_toolbar_icon(icon, ui_px(24)));
}

void RecordToolbar::build_main_row()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    main_row_ = new QWidget(this);
    auto* row = new QHBoxLayout(main_row_);
    row->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(main_row_);

    time_button_ = new QPushButton(QStringLiteral("00:00"), main_row_);
    time_button_->setFocusPolicy(Qt::NoFocus);
    time_button_->setToolTip(record_toolbar_text("录制延迟") + QStringLiteral(": ") + delay_text(delay_));
    connect(time_button_, &QPushButton::clicked, this, &RecordToolbar::show_delay_menu);
    row->addWidget(time_button_);

    format_button_ = new ClickMenuButton(
        {{QStringLiteral("GIF"), QStringLiteral("gif")}, {QStringLiteral("MP4"), QStringLiteral("mp4")}},
        mode_ == QLatin1String("mp4") ? 1 : 0, main_row_);
    format_button_->setFocusPolicy(Qt::NoFocus);
    format_button_->setToolTip(record_toolbar_text("录制格式"));
    connect(format_button_, &ClickMenuButton::option_selected, this, &RecordToolbar::on_format_chosen);
    row->addWidget(format_button_);

    gif_fps_options_ = gif_fps_options(settings_);
    const int stored_fps = settings_ ? settings_->gif_fps() : 10;
    const int fps_index = std::max(index_of_value(gif_fps_options_, stored_fps), 0);
    gif_fps_ = gif_fps_options_.empty() ? 10 : gif_fps_options_[std::size_t(fps_index)].second.toInt();
    fps_button_ = new ClickMenuButton(gif_fps_options_, fps_index, main_row_);
    fps_button_->setFocusPolicy(Qt::NoFocus);
    connect(fps_button_, &ClickMenuButton::option_selected, this, &RecordToolbar::on_fps_chosen);
    row->addWidget(fps_button_);

    record_button_ = add_icon_button(QStringLiteral("开始录制.svg"), "开始录制");
    connect(record_button_, &QPushButton::clicked, this, &RecordToolbar::on_record_clicked);
    pause_button_ = add_icon_button(QStringLiteral("暂停不可.svg"), "暂停录制");
    pause_button_->setEnabled(false);
    connect(pause_button_, &QPushButton::clicked, this, &RecordToolbar::on_pause_clicked);
    audio_button_ = add_icon_button(QStringLiteral("录制声音.svg"), nullptr);
    audio_button_->setToolTip(record_toolbar_text("录制系统声音"));
    // Checked while sound is recorded, like the cursor button: the state shows as the button's
    // fill, not only in the icon's few strokes. The check follows the setting, never the click.
    audio_button_->setCheckable(true);
    connect(audio_button_, &QPushButton::clicked, this, &RecordToolbar::show_audio_menu);
    cursor_button_ = add_icon_button(QStringLiteral("鼠标指针.svg"), nullptr);
    cursor_button_->setToolTip(record_toolbar_text("录制鼠标指针"));
    cursor_button_->setCheckable(true);
    connect(cursor_button_, &QPushButton::clicked, this, [this](bool checked) {
        VideoSettings video = video_;
        video.record_cursor = checked;
        set_video(video);
    });
    video_button_ = add_icon_button(QStringLiteral("录制设置.svg"), nullptr);
    video_button_->setToolTip(record_toolbar_text("视频设置"));
    connect(video_button_, &QPushButton::clicked, this, &RecordToolbar::show_video_dialog);

    separators_.push_back(make_separator(main_row_));
    row->addWidget(separators_.back());
    for (const ToolRow& tool : kTools) {
        QPushButton* button = add_icon_button(QString::fromUtf8(tool.icon), tool.tooltip);
        button->setCheckable(true);
        const QString id = QString::fromLatin1(tool.id);
        tool_buttons_.emplace_back(id, button);
        connect(button, &QPushButton::clicked, this, [this, id] {
            request_tool(active_tool_ == id ? QStringLiteral("cursor") : id);
            update_tool_buttons();
        });
    }
    separators_.push_back(make_separator(main_row_));
    row->addWidget(separators_.back());
    undo_button_ = add_icon_button(QStringLiteral("撤回.svg"), "撤销");
    connect(undo_button_, &QPushButton::clicked, this, &RecordToolbar::undo_requested);
    redo_button_ = add_icon_button(QStringLiteral("复原.svg"), "重做");
    connect(redo_button_, &QPushButton::clicked, this, &RecordToolbar::redo_requested);
    row->addStretch();

    drag_handle_ = new PlainLabel(main_row_);
    drag_handle_->setAlignment(Qt::AlignCenter);
    set_class_style_sheet(drag_handle_, QStringLiteral("background: transparent; border: none;"));
    drag_handle_->setCursor(Qt::SizeAllCursor);
    drag_handle_->installEventFilter(this);
    row->addWidget(drag_handle_);
    close_button_ = add_icon_button(QStringLiteral("结束截图.svg"), "关闭");
    connect(close_button_, &QPushButton::clicked, this, &RecordToolbar::close_requested);
}

void RecordToolbar::build_saved_row()
{
    saved_row_ = new QWidget(this);
    auto* row = new QHBoxLayout(saved_row_);
    layout()->addWidget(saved_row_);
    saved_label_ = new PlainLabel(record_toolbar_text("视频已保存"), saved_row_);
    row->addWidget(saved_label_);
    struct SavedAction {
        const char* label;
        void (RecordToolbar::*signal)();
    };
    const SavedAction actions[] = {
        {QT_TRANSLATE_NOOP("GifRecordToolbar", "播放视频"), &RecordToolbar::video_open_requested},
        {QT_TRANSLATE_NOOP("GifRecordToolbar", "打开文件夹"), &RecordToolbar::video_folder_requested},
        {QT_TRANSLATE_NOOP("GifRecordToolbar", "复制文件"), &RecordToolbar::video_copy_requested},
        {QT_TRANSLATE_NOOP("GifRecordToolbar", "重新录制"), &RecordToolbar::video_rerecord_requested},
    };
    for (const SavedAction& action : actions) {
        auto* button = new QPushButton(record_toolbar_text(action.label), saved_row_);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, action.signal);
        row->addWidget(button);
        saved_buttons_.push_back(button);
    }
    auto* close = new QPushButton(saved_row_);
    close->setFocusPolicy(Qt::NoFocus);
    close->setToolTip(record_toolbar_text("关闭"));
    set_button_icon(close, QStringLiteral("结束截图.svg"));
    connect(close, &QPushButton::clicked, this, &RecordToolbar::close_requested);
    row->addWidget(close);
    saved_row_->hide();
}

int RecordToolbar::current_fps() const
{
    return mode_ == QLatin1String("mp4") ? video_.fps : gif_fps_;
}

void RecordToolbar::refresh_format_controls()
{
    const bool mp4 = mode_ == QLatin1String("mp4");
    std::vector<MenuOption> options = mp4 ? video_fps_options(video_.fps) : gif_fps_options_;
    const int index = std::max(index_of_value(options, mp4 ? video_.fps : gif_fps_), 0);
    fps_button_->set_options(std::move(options), index);
    for (QPushButton* button : {video_button_, audio_button_, cursor_button_})
        button->setVisible(mp4);
    cursor_button_->setChecked(video_.record_cursor);
    audio_button_->setChecked(video_.system_audio);
    audio_button_->setToolTip(video_.system_audio ? record_toolbar_text("录制系统声音：开")
                                                  : record_toolbar_text("录制系统声音：关"));
    set_button_icon(audio_button_,
                    video_.system_audio ? QStringLiteral("录制声音.svg") : QStringLiteral("录制静音.svg"));
    adjustSize();
}

void RecordToolbar::on_format_chosen(const QVariant& value)
{
    const QString mode = value.toString();
    if (mode == mode_)
        return;
    mode_ = mode;
    if (settings_) {
        try {
            save_recording_format(settings_, mode_);
        } catch (const std::exception& e) {
            log_exception(e, LogMessage("保存录制格式"), true);
        }
    }
    refresh_format_controls();
    emit mode_changed(mode_);
}

void RecordToolbar::set_video(const VideoSettings& video)
{
    video_ = video;
    if (settings_)
        save_video_settings(video_, settings_);
    refresh_format_controls();
}

void RecordToolbar::show_audio_menu()
{
    audio_button_->setChecked(video_.system_audio); // the click toggled it: the menu decides
    if (!audio_button_->isEnabled() || mode_ != QLatin1String("mp4"))
        return;
    auto* menu = new QMenu(this);
    QAction* audio = menu->addAction(record_toolbar_text("录制系统声音"));
    audio->setCheckable(true);
    audio->setChecked(video_.system_audio);
    connect(audio, &QAction::triggered, this, [this](bool checked) {
        VideoSettings video = video_;
        video.system_audio = checked;
        set_video(video);
    });
    menu->addSeparator();
    menu->addAction(record_toolbar_text("系统声音不包含麦克风"))->setEnabled(false);
    track_window(menu);
    show_menu(menu, audio_button_);
}

void RecordToolbar::show_custom_fps_dialog()
{
    if (custom_fps_dialog_) {
        custom_fps_dialog_->raise();
        return;
    }
    auto* dialog = new QInputDialog(this);
    dialog->setWindowTitle(record_toolbar_text("自定义帧率"));
    dialog->setLabelText(record_toolbar_text("帧率（1–60）"));
    dialog->setInputMode(QInputDialog::IntInput);
    dialog->setIntRange(1, 60);
    dialog->setIntValue(video_.fps);
    connect(dialog, &QInputDialog::intValueSelected, this, [this](int fps) { apply_fps_choice(fps); });
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        custom_fps_dialog_ = nullptr;
        dialog->deleteLater();
    });
    custom_fps_dialog_ = dialog;
    // The button shows the current rate again, not the custom entry.
    refresh_format_controls();
    track_window(dialog);
    dialog->open();
}

void RecordToolbar::show_video_dialog()
{
    if (video_dialog_) {
        video_dialog_->raise();
        return;
    }
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(record_toolbar_text("视频设置"));
    auto* form = new QFormLayout(dialog);
    auto* fps = new QSpinBox(dialog);
    fps->setRange(1, 60);
    fps->setValue(video_.fps);
    fps->setSuffix(QStringLiteral(" fps"));
    form->addRow(record_toolbar_text("帧率"), fps);
    auto* presets = new QComboBox(dialog);
    for (const double mbps : kBitratePresetsMbps)
        presets->addItem(QStringLiteral("%1 Mbps").arg(mbps), mbps);
    presets->addItem(record_toolbar_text("自定义"));
    auto* mbps = new QDoubleSpinBox(dialog);
    mbps->setRange(0.5, 50.0);
    mbps->setSingleStep(0.5);
    mbps->setDecimals(1);
    mbps->setSuffix(QStringLiteral(" Mbps"));
    mbps->setValue(video_.bitrate / 1000000.0);
    const auto select_preset = [presets, mbps] {
        const int found = presets->findData(mbps->value());
        const QSignalBlocker block(presets);
        presets->setCurrentIndex(found >= 0 ? found : presets->count() - 1);
    };
    select_preset();
    connect(presets, &QComboBox::currentIndexChanged, dialog, [presets, mbps] {
        if (presets->currentData().isValid())
            mbps->setValue(presets->currentData().toDouble());
    });
    connect(mbps, &QDoubleSpinBox::valueChanged, dialog, select_preset);
    auto* bitrate_row = new QHBoxLayout;
    bitrate_row->addWidget(presets);
    bitrate_row->addWidget(mbps);
    form->addRow(record_toolbar_text("视频码率"), bitrate_row);
    auto* audio = new QCheckBox(record_toolbar_text("录制系统声音"), dialog);
    audio->setChecked(video_.system_audio);
    auto* hardware = new QCheckBox(record_toolbar_text("优先使用硬件编码（不可用时使用系统软件编码）"), dialog);
    hardware->setChecked(video_.hardware_encoding);
    // A machine without a hardware encoder records in software whatever the choice says.
    hardware->setVisible(VideoRecorder::hardware_encoder_available());
    auto* cursor = new QCheckBox(record_toolbar_text("录制鼠标指针"), dialog);
    cursor->setChecked(video_.record_cursor);
    for (QCheckBox* box : {audio, hardware, cursor})
        form->addRow(box);
    auto* note = new PlainLabel(
        record_toolbar_text("码率是目标值，实际大小随画面变化。较低码率减少文件大小和细节。系统声音不包含麦克风。"),
        dialog);
    note->setWordWrap(true);
    form->addRow(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    connect(dialog, &QDialog::accepted, this, [this, fps, mbps, audio, hardware, cursor] {
        VideoSettings video;
        video.fps = fps->value();
        video.bitrate = int(round_half_even(mbps->value() * 1000000.0));
        video.system_audio = audio->isChecked();
        video.hardware_encoding = hardware->isChecked();
        video.record_cursor = cursor->isChecked();
        try {
            validate_video_settings(video);
        } catch (const std::exception& e) {
            log_exception(e, LogMessage("保存视频设置"), true);
            return;
        }
        set_video(video);
        emit fps_changed(video_.fps);
    });
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        video_dialog_ = nullptr;
        dialog->deleteLater();
    });
    video_dialog_ = dialog;
    place_outside_region(dialog);
    track_window(dialog);
    dialog->open();
}

void RecordToolbar::place_outside_region(QWidget* dialog) const
{
    dialog->adjustSize();
    // The window manager frames the dialog only once it is shown: room for a title bar and borders.
    const QSize frame = dialog->size() + QSize(ui_px(16), ui_px(48));
    const QRect screen =
        screen_geometry_at(capture_rect_.isNull() ? mapToGlobal(QPoint(0, 0)) : capture_rect_.center());
    // A region that fills the screen leaves no side free: the dialog then stays over the toolbar,
    // left out of the recording with the toolbar's other windows.
    if (const std::optional<QPoint> at = position_outside(frame, capture_rect_, screen, ui_px(12)))
        dialog->move(*at);
}

void RecordToolbar::show_video_saved(const QString& path)
{
    hide_popups();
    saved_label_->setText(record_toolbar_text("视频已保存"));
    saved_label_->setToolTip(plain_tool_tip(path));
    saved_buttons_[2]->setText(record_toolbar_text("复制文件"));
    main_row_->hide();
    saved_row_->show();
    adjustSize();
}

void RecordToolbar::show_copied()
{
    saved_buttons_[2]->setText(record_toolbar_text("已复制"));
}

void RecordToolbar::build_panels()
{
    paint_panel_ = new PaintSettingsPanel();
    shape_panel_ = new ShapeSettingsPanel();
    arrow_panel_ = new ArrowSettingsPanel();
    text_panel_ = new TextSettingsPanel();
    for (QWidget* panel : {static_cast<QWidget*>(paint_panel_), static_cast<QWidget*>(shape_panel_),
                           static_cast<QWidget*>(arrow_panel_), static_cast<QWidget*>(text_panel_)})
        make_panel_window(panel);
    for (BaseSettingsPanel* panel :
         {static_cast<BaseSettingsPanel*>(paint_panel_), static_cast<BaseSettingsPanel*>(shape_panel_)}) {
        connect(panel, &BaseSettingsPanel::color_changed, this, &RecordToolbar::color_changed);
        connect(panel, &BaseSettingsPanel::size_changed, this, &RecordToolbar::width_changed);
        connect(panel, &BaseSettingsPanel::opacity_changed, this, &RecordToolbar::opacity_changed);
    }
    connect(arrow_panel_, &ArrowSettingsPanel::color_changed, this, &RecordToolbar::color_changed);
    connect(arrow_panel_, &ArrowSettingsPanel::size_changed, this, &RecordToolbar::width_changed);
    connect(arrow_panel_, &ArrowSettingsPanel::opacity_changed, this, &RecordToolbar::opacity_changed);
    connect(paint_panel_, &PaintSettingsPanel::line_style_changed, this, &RecordToolbar::on_line_style);
    connect(shape_panel_, &ShapeSettingsPanel::line_style_changed, this, &RecordToolbar::on_line_style);
    connect(arrow_panel_, &ArrowSettingsPanel::arrow_style_changed, this, &RecordToolbar::on_arrow_style);
    connect(text_panel_, &TextSettingsPanel::font_changed, this, [this](const QFont& font) {
        TextSettingsPanel::save_font(font);
        emit font_changed(font);
    });
    connect(text_panel_, &TextSettingsPanel::background_changed, this,
            [this](bool on, const QColor& color, int opacity) {
                TextSettingsPanel::save_background(on, color, opacity);
                emit background_changed(on, color, opacity);
            });
    connect(text_panel_, &TextSettingsPanel::outline_changed, this, [this](bool on, const QColor& color, double width) {
        TextSettingsPanel::save_outline(on, color, width);
        emit outline_changed(on, color, width);
    });
    connect(text_panel_, &TextSettingsPanel::shadow_changed, this, [this](bool on, const QColor& color) {
        TextSettingsPanel::save_shadow(on, color);
        emit shadow_changed(on, color);
    });
    connect(text_panel_, &TextSettingsPanel::color_changed, this, &RecordToolbar::color_changed);
    tool_panels_ = {{QStringLiteral("pen"), paint_panel_},
                    {QStringLiteral("rect"), shape_panel_},
                    {QStringLiteral("ellipse"), shape_panel_},
                    {QStringLiteral("arrow"), arrow_panel_},
                    {QStringLiteral("text"), text_panel_}};
}

void RecordToolbar::load_tool_settings()
{
    try {
        if (!settings_)
            return;
        if (const ToolSettings* pen = settings_->find_tool_settings(QStringLiteral("pen")))
            paint_panel_->set_line_style(pen->value(QStringLiteral("line_style"), QStringLiteral("solid")).toString());
        if (const ToolSettings* arrow = settings_->find_tool_settings(QStringLiteral("arrow")))
            arrow_panel_->set_arrow_style(
                arrow->value(QStringLiteral("arrow_style"), QStringLiteral("single")).toString());
        text_panel_->load_settings();
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("加载绘制工具设置"), true);
    }
}

QString RecordToolbar::control_style_sheet()
{
    const QColor theme = AppearanceSettings::instance().theme_color;
    return QStringLiteral("\n        .QWidget, .QLabel { background: transparent; border: none; color: #2a3243; }\n"
                          "        QPushButton { border: none; border-radius: %1px;\n"
                          "                       color: #2a3243; font-size: %2px; padding: 0; }\n"
                          "        QPushButton:hover { background: rgba(0,0,0,0.06); }\n"
                          "        QPushButton:pressed { background: rgba(0,0,0,0.12); }\n"
                          "        QPushButton:checked { background: rgba(%3,%4,%5,0.3); }\n"
                          "        QPushButton:disabled { color: #9aa3b1; }\n    ")
        .arg(ui_px(9))
        .arg(ui_px(12))
        .arg(theme.red())
        .arg(theme.green())
        .arg(theme.blue());
}

void RecordToolbar::apply_style()
{
    setFixedHeight(ui_px(40));
    main_row_->setStyleSheet(themed_toolbar_sheet(control_style_sheet()));
    const int m = (ui_px(40) - ui_px(34)) / 2;
    main_row_->layout()->setContentsMargins(ui_px(8), m, ui_px(8), m);
    main_row_->layout()->setSpacing(ui_px(6));
    for (const auto& [button, icon] : icon_buttons_) {
        button->setFixedSize(ui_px(32), ui_px(34));
        button->setIconSize(QSize(ui_px(24), ui_px(24)));
        button->setIcon(themed_toolbar_icon(icon, ui_px(24)));
    }
    time_button_->setStyleSheet(themed_toolbar_sheet(QStringLiteral("QPushButton { color: #596579; font-size: %1px; "
                                                                    "border: none; min-width: %2px; padding: %3px; }"
                                                                    "QPushButton:hover { background: "
                                                                    "rgba(15,23,42,0.07); }")
                                                         .arg(ui_px(12))
                                                         .arg(ui_px(52))
                                                         .arg(ui_px(4))));
    fps_button_->refresh_style();
    format_button_->refresh_style();
    saved_row_->setStyleSheet(themed_toolbar_sheet(control_style_sheet()));
    saved_row_->layout()->setContentsMargins(ui_px(12), m, ui_px(12), m);
    saved_row_->layout()->setSpacing(ui_px(8));
    for (QPushButton* button : saved_buttons_) {
        button->setMinimumHeight(ui_px(34));
        button->setStyleSheet(QStringLiteral("padding: 0 %1px;").arg(ui_px(9)));
    }
    saved_label_->setStyleSheet(QStringLiteral("color: #3e7960; font-size: %1px;").arg(ui_px(12)));
    for (QWidget* separator : separators_)
        separator->setFixedSize(1, ui_px(24));
    drag_handle_->setFixedSize(ui_px(28), ui_px(34));
    const int handle_icon = ui_px(18);
    drag_handle_->setPixmap(load_svg_icon(svg_path(QStringLiteral("移动窗口.svg")), handle_icon)
                                .pixmap(QSize(handle_icon, handle_icon), devicePixelRatioF()));
}

void RecordToolbar::on_scale_changed()
{
    apply_style();
    paint_panel_->apply_scale();
    shape_panel_->apply_scale();
    arrow_panel_->apply_scale();
    text_panel_->apply_scale();
    adjustSize();
    reposition_popups();
}

void RecordToolbar::paintEvent(QPaintEvent*)
{
    paint_frosted_background(this);
}

QString RecordToolbar::delay_text(int seconds)
{
    if (seconds == 0)
        return record_toolbar_text("无延迟");
    return record_toolbar_text("{seconds} 秒").replace(QStringLiteral("{seconds}"), QString::number(seconds));
}

void RecordToolbar::set_delay(int seconds)
{
    delay_ = seconds;
    if (settings_) {
        const QString path = QStringLiteral("app/recording_delay");
        settings_->store_for_path(path)->setValue(path, seconds);
    }
    time_button_->setToolTip(record_toolbar_text("录制延迟") + QStringLiteral(": ") + delay_text(seconds));
}

void RecordToolbar::show_delay_menu()
{
    if (!time_button_->isEnabled())
        return;
    auto* menu = new QMenu(this);
    menu->addSection(record_toolbar_text("录制延迟"));
    for (const int seconds : kDelays) {
        QAction* action = menu->addAction(delay_text(seconds));
        action->setCheckable(true);
        action->setChecked(seconds == delay_);
        connect(action, &QAction::triggered, this, [this, seconds] { set_delay(seconds); });
    }
    show_menu(menu, time_button_);
}

void RecordToolbar::show_menu(QMenu* menu, QWidget* anchor)
{
    hide_popups();
    open_menu_ = menu;
    connect(menu, &QMenu::aboutToHide, this, [this] { open_menu_ = nullptr; });
    ClickMenuButton::popup_menu(menu, anchor, popups_below_);
}

void RecordToolbar::on_fps_chosen(const QVariant& value)
{
    if (mode_ == QLatin1String("mp4") && !value.isValid()) {
        show_custom_fps_dialog();
        return;
    }
    apply_fps_choice(value);
}

void RecordToolbar::apply_fps_choice(const QVariant& value)
{
    if (!value.isValid())
        return;
    if (mode_ == QLatin1String("mp4")) {
        VideoSettings video = video_;
        video.fps = value.toInt();
        set_video(video);
        emit fps_changed(video_.fps);
        return;
    }
    gif_fps_ = value.toInt();
    emit fps_changed(gif_fps_);
    if (settings_) {
        const QString path = QStringLiteral("gif/fps");
        settings_->store_for_path(path)->setValue(path, gif_fps_);
    }
}

void RecordToolbar::on_line_style(const QString& style)
{
    const QString tool = active_tool_.value_or(QStringLiteral("pen"));
    try {
        if (settings_ &&
            (tool == QLatin1String("rect") || tool == QLatin1String("ellipse") || tool == QLatin1String("pen")))
            settings_->update_tool_settings(tool, {{QStringLiteral("line_style"), style}}, true);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("保存线条样式"), true);
    }
    emit line_style_changed(style);
}

void RecordToolbar::on_arrow_style(const QString& style)
{
    try {
        if (settings_)
            settings_->update_tool_settings(QStringLiteral("arrow"), {{QStringLiteral("arrow_style"), style}}, true);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("保存箭头样式"), true);
    }
    emit arrow_style_changed(style);
}

void RecordToolbar::set_controls_enabled(bool on)
{
    fps_button_->set_active(on);
    format_button_->set_active(on);
    for (QPushButton* button : {video_button_, audio_button_, cursor_button_})
        button->setEnabled(on);
    time_button_->setEnabled(on);
    drag_handle_->setEnabled(on);
    drag_handle_->setCursor(on ? Qt::SizeAllCursor : Qt::ArrowCursor);
    drag_handle_->setToolTip(on ? QString() : record_toolbar_text("录制中无法移动"));
}

void RecordToolbar::on_record_clicked()
{
    hide_popups();
    if (!recording_) {
        recording_ = true;
        set_button_icon(record_button_, QStringLiteral("结束录制.svg"));
        record_button_->setToolTip(record_toolbar_text("停止录制"));
        pause_button_->setEnabled(true);
        set_button_icon(pause_button_, QStringLiteral("暂停录制.svg"));
        pause_button_->setToolTip(record_toolbar_text("暂停录制"));
        set_controls_enabled(false);
        emit record_start();
        return;
    }
    recording_ = false;
    paused_ = false;
    set_button_icon(record_button_, QStringLiteral("开始录制.svg"));
    record_button_->setToolTip(record_toolbar_text("开始录制"));
    pause_button_->setEnabled(false);
    set_button_icon(pause_button_, QStringLiteral("暂停不可.svg"));
    pause_button_->setToolTip(record_toolbar_text("暂停录制"));
    set_controls_enabled(true);
    emit record_stop();
}

void RecordToolbar::on_pause_clicked()
{
    // A video pauses only once the recorder confirms it (set_paused).
    if (mode_ == QLatin1String("mp4")) {
        emit pause_toggled(!paused_);
        return;
    }
    paused_ = !paused_;
    set_button_icon(pause_button_, paused_ ? QStringLiteral("重开录制.svg") : QStringLiteral("暂停录制.svg"));
    pause_button_->setToolTip(paused_ ? record_toolbar_text("恢复录制") : record_toolbar_text("暂停录制"));
    emit pause_toggled(paused_);
}

void RecordToolbar::show_status(const QString& status, bool record_enabled)
{
    if (open_menu_)
        open_menu_->close();
    time_button_->setEnabled(false);
    pause_button_->setEnabled(false);
    fps_button_->set_active(false);
    format_button_->set_active(false);
    for (QPushButton* button : {video_button_, audio_button_, cursor_button_})
        button->setEnabled(false);
    drag_handle_->setEnabled(false);
    record_button_->setEnabled(record_enabled);
    time_button_->setText(status);
}

void RecordToolbar::set_elapsed(double seconds)
{
    time_button_->setText(PlaybackToolbar::format_time(seconds));
}

void RecordToolbar::show_recording()
{
    recording_ = true;
    record_button_->setEnabled(true);
    pause_button_->setEnabled(true);
    set_button_icon(pause_button_, QStringLiteral("暂停录制.svg"));
    set_button_icon(record_button_, QStringLiteral("结束录制.svg"));
    record_button_->setToolTip(record_toolbar_text("停止录制"));
    time_button_->setText(QStringLiteral("00:00"));
}

void RecordToolbar::set_paused(bool paused)
{
    paused_ = paused;
    record_button_->setEnabled(true);
    pause_button_->setEnabled(true);
    set_button_icon(pause_button_, paused ? QStringLiteral("重开录制.svg") : QStringLiteral("暂停录制.svg"));
    pause_button_->setToolTip(paused ? record_toolbar_text("恢复录制") : record_toolbar_text("暂停录制"));
}

void RecordToolbar::reset_idle()
{
    recording_ = false;
    paused_ = false;
    active_tool_.reset();
    update_tool_buttons();
    hide_popups();
    saved_row_->hide();
    main_row_->show();
    set_button_icon(record_button_, QStringLiteral("开始录制.svg"));
    record_button_->setToolTip(record_toolbar_text("开始录制"));
    record_button_->setEnabled(true);
    pause_button_->setEnabled(false);
    set_button_icon(pause_button_, QStringLiteral("暂停不可.svg"));
    pause_button_->setToolTip(record_toolbar_text("暂停录制"));
    set_controls_enabled(true);
    time_button_->setText(QStringLiteral("00:00"));
    apply_style();
    adjustSize();
}

void RecordToolbar::hide_popups()
{
    if (open_menu_)
        open_menu_->close();
    for (QWidget* panel : {static_cast<QWidget*>(paint_panel_), static_cast<QWidget*>(shape_panel_),
                           static_cast<QWidget*>(arrow_panel_), static_cast<QWidget*>(text_panel_)})
        panel->hide();
}

void RecordToolbar::hide_for_playback()
{
    if (video_dialog_)
        video_dialog_->reject();
    if (custom_fps_dialog_)
        custom_fps_dialog_->reject();
    hide_popups();
    hide();
}

QPushButton* RecordToolbar::tool_button(const QString& tool_id) const
{
    for (const auto& [id, button] : tool_buttons_)
        if (id == tool_id)
            return button;
    return nullptr;
}

QWidget* RecordToolbar::tool_panel(const QString& tool_id) const
{
    const auto found = tool_panels_.find(tool_id);
    return found == tool_panels_.end() ? nullptr : found->second;
}

void RecordToolbar::update_tool_buttons()
{
    for (const auto& [id, button] : tool_buttons_)
        button->setChecked(active_tool_ == id);
}

void RecordToolbar::set_current_tool(const std::optional<QString>& tool)
{
    if (tool && !tool->isEmpty())
        active_tool_ = tool;
    else
        active_tool_.reset();
    update_tool_buttons();
    if (!active_tool_)
        hide_popups();
}

bool RecordToolbar::request_tool(const QString& tool_id)
{
    if (tool_id == QLatin1String("cursor")) {
        active_tool_.reset();
        update_tool_buttons();
        hide_popups();
        emit deactivate_requested();
        return true;
    }
    if (!tool_button(tool_id))
        return false;
    if (active_tool_ == tool_id)
        return true;
    active_tool_ = tool_id;
    update_tool_buttons();
    hide_popups();
    if (QWidget* panel = tool_panel(tool_id)) {
        panel->show();
        panel->raise();
        position_panel(panel);
    }
    emit tool_selected(tool_id);
    return true;
}

bool RecordToolbar::owns_widget(const QWidget* widget) const
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
        if (w == this || w == paint_panel_ || w == shape_panel_ || w == arrow_panel_ || w == text_panel_)
            return true;
    return false;
}

void RecordToolbar::apply_drawing_style(const ToolController* style)
{
    if (!style)
        return;
    const ToolContext& ctx = style->context();
    for (BaseSettingsPanel* panel :
         {static_cast<BaseSettingsPanel*>(paint_panel_), static_cast<BaseSettingsPanel*>(shape_panel_)}) {
        const QSignalBlocker block(panel);
        panel->set_color(ctx.color);
        panel->set_size(int(ctx.width));
        panel->set_opacity(int(ctx.opacity * 255));
    }
    const QSignalBlocker block(arrow_panel_);
    arrow_panel_->set_color(ctx.color);
    arrow_panel_->set_size(int(ctx.width));
    arrow_panel_->set_opacity(int(ctx.opacity * 255));
}

void RecordToolbar::set_capture_rect(const QRect& rect)
{
    capture_rect_ = rect;
    for (const QPointer<QWidget>& window : tracked_windows_)
        if (window)
            update_capture_exclusion(window);
}

void RecordToolbar::set_popups_below(bool below)
{
    popups_below_ = below;
    fps_button_->menu_below = below;
    format_button_->menu_below = below;
}

int RecordToolbar::popup_extra_height() const
{
    int tallest = 0;
    for (const QWidget* panel : {static_cast<QWidget*>(paint_panel_), static_cast<QWidget*>(shape_panel_),
                                 static_cast<QWidget*>(arrow_panel_), static_cast<QWidget*>(text_panel_)})
        tallest = std::max(tallest, panel->sizeHint().height());
    return tallest == 0 ? 0 : tallest + ui_px(4);
}

QPoint RecordToolbar::panel_position(QPoint at, QSize bar, QSize panel, bool below, const QRect& screen)
{
    const int gap = ui_px(4);
    const int below_y = at.y() + bar.height() + gap;
    const int above_y = at.y() - panel.height() - gap;
    int y = 0;
    if (below)
        y = below_y + panel.height() <= screen.bottom() ? below_y
            : above_y >= screen.top()                   ? above_y
                                                        : screen.bottom() - panel.height();
    else
        y = above_y >= screen.top() ? above_y : below_y + panel.height() <= screen.bottom() ? below_y : screen.top();
    y = std::max(std::min(y, screen.bottom() - panel.height()), screen.top());
    const int centred = at.x() + int(std::floor((bar.width() - panel.width()) / 2.0));
    const int x = std::max(std::min(centred, screen.right() - panel.width()), screen.left());
    return {x, y};
}

void RecordToolbar::position_panel(QWidget* panel)
{
    const QPoint at = mapToGlobal(QPoint(0, 0));
    panel->move(panel_position(at, size(), panel->sizeHint(), popups_below_, screen_geometry_at(at)));
}

void RecordToolbar::reposition_popups()
{
    for (QWidget* panel : {static_cast<QWidget*>(paint_panel_), static_cast<QWidget*>(shape_panel_),
                           static_cast<QWidget*>(arrow_panel_), static_cast<QWidget*>(text_panel_)})
        if (panel->isVisible())
            position_panel(panel);
}

void RecordToolbar::track_window(QWidget* window)
{
    if (!window)
        return;
    window->setAttribute(Qt::WA_AlwaysShowToolTips);
    window->installEventFilter(this);
    tracked_windows_.erase(std::remove(tracked_windows_.begin(), tracked_windows_.end(), nullptr),
                           tracked_windows_.end());
    tracked_windows_.emplace_back(window);
    update_capture_exclusion(window);
}

void RecordToolbar::update_capture_exclusion(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    const bool wanted = settings_ && settings_->recording_hide_toolbar_in_captures() &&
                        window->frameGeometry().intersects(capture_rect_);
    if (wanted == window->property(kCaptureExcluded).toBool())
        return;
    if (!set_window_excluded_from_capture(window->winId(), wanted)) {
        log_debug({"录制工具栏未能排除出截图: {error_code}", {{"error_code", QString::number(last_error())}}},
                  kRecordToolbarTag);
        return;
    }
    window->setProperty(kCaptureExcluded, wanted);
}

bool RecordToolbar::handle_drag_event(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global(int(std::round(mouse->globalPosition().x())), int(std::round(mouse->globalPosition().y())));
    if (event->type() == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton) {
            drag_last_ = global;
            dragging_ = true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (dragging_) {
            dragging_ = false;
            emit drag_ended();
        }
    } else if (dragging_) {
        const QPoint delta = global - drag_last_;
        drag_last_ = global;
        emit move_requested(delta);
    }
    return true;
}

bool RecordToolbar::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == drag_handle_ &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove))
        return handle_drag_event(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->isWindow() && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
        update_capture_exclusion(widget);
    return QWidget::eventFilter(watched, event);
}

} // namespace velqa
