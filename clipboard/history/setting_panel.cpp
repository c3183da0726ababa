#include "clipboard/history/setting_panel.h"

#include "clipboard/history/setting_panel_controls.h"
#include "clipboard/history/setting_panel_look.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include <algorithm>
#include <cstdlib>

namespace velqa::clipboard {

namespace {

constexpr int kControlWidth = 176;

const QStringList& image_size_keys()
{
    static const QStringList keys = {QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
    return keys;
}

QList<int> option_ints(const QVariantList& options)
{
    QList<int> values;
    for (const QVariant& option : options)
        values << option.toInt();
    return values;
}

QFrame* make_frame(const char* name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    return frame;
}

template <typename Button> Button* setting_panel_dress(Button* button)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

template <typename... Args, typename F> void call(const F& callback, Args&&... args)
{
    if (callback)
        callback(std::forward<Args>(args)...);
}

} // namespace

SettingPanel::SettingPanel(QWidget* parent, SettingPanelOptions options, const Theme& theme)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), options_(std::move(options)), theme_(theme)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("clipboardSettingPanel"));
    setProperty("motionPopupFade", true);
    QFont panel_font = font();
    panel_font.setPixelSize(ui_px(12));
    setFont(panel_font);

    main_layout_ = new QVBoxLayout(this);
    main_layout_->setContentsMargins(0, ui_px(8), 0, ui_px(6));
    main_layout_->setSpacing(0);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(ui_px(14), ui_px(2), ui_px(14), ui_px(6));
    grid->setHorizontalSpacing(ui_px(12));
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, ui_px(72));
    add_row(grid, "Theme", build_theme_row());
    add_row(grid, "Font Size", build_font_row());
    if (options_.show_transparency)
        add_row(grid, "Transparency", build_transparency_row());
    add_row(grid, "Lines",
            add_segmented({"1", "2", "3", "4", "5"}, std::clamp(options_.display_lines, 1, 5) - 1, &lines_group_));
    const int image_index = std::max<int>(0, image_size_keys().indexOf(options_.image_size));
    add_row(grid, "Image Size",
            add_segmented({text("Small"), text("Medium"), text("Large")}, image_index, &image_group_));
    connect(lines_group_, &QButtonGroup::idClicked, this,
            [this](int id) { call(options_.on_display_lines_changed, id + 1); });
    connect(image_group_, &QButtonGroup::idClicked, this,
            [this](int id) { call(options_.on_image_size_changed, image_size_keys().value(id)); });
    main_layout_->addLayout(grid);
    add_separator(main_layout_, ui_px(2), ui_px(4));

    auto* switches = new QVBoxLayout;
    switches->setContentsMargins(ui_px(14), 0, ui_px(14), ui_px(4));
    switches->setSpacing(0);
    add_switch_row(switches, "Close After Paste", options_.close_after_paste, &close_switch_,
                   options_.on_close_after_paste_toggled);
    add_switch_row(switches, "Paste with Format", options_.paste_with_format, &format_switch_,
                   options_.on_paste_with_format_toggled);
    main_layout_->addLayout(switches);
    add_separator(main_layout_, 0, ui_px(4));

    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(ui_px(6), 0, ui_px(6), 0);
    actions->setSpacing(0);
    // Without a content form to open the row would do nothing: it is left out.
    if (options_.on_add_content) {
        add_action(
            actions, "Add Content", false,
            [](const QColor& c) { return tinted_icon(svg_path(QStringLiteral("add.svg")), c.name()); },
            &options_.on_add_content);
    }
    add_action(
        actions, "Clear History", false,
        [](const QColor& c) { return tinted_icon(fluent_icon_path(FluentIcon::Delete), c.name()); },
        &options_.on_clear_history);
    add_action(
        actions, "More Settings", true,
        [](const QColor& c) { return tinted_icon(fluent_icon_path(FluentIcon::Setting), c.name()); },
        &options_.on_more_settings);
    main_layout_->addLayout(actions);

    apply_theme(theme_);
}

QString SettingPanel::text(const char* source) const
{
    return options_.translate ? options_.translate(source) : QString::fromUtf8(source);
}

void SettingPanel::add_row(QGridLayout* grid, const char* label_text, QWidget* control)
{
    const int row = grid->count() / 2; // each row holds a label and a control
    auto* label = new PlainLabel(text(label_text), this);
    labels_ << label;
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(control, row, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setRowMinimumHeight(row, ui_px(36));
}

QWidget* SettingPanel::build_theme_row()
{
    auto* row = new QWidget(this);
    row->setFixedWidth(ui_px(kControlWidth));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const ThemePreset& preset : theme_presets()) {
        auto* chip = setting_panel_dress(new ThemeChip(preset.id, QColor(preset.first), QColor(preset.second), row));
        chip->setCheckable(true);
        chip->setAttribute(Qt::WA_Hover);
        chip->setAccessibleName(preset.id);
        chip->setChecked(preset.id == options_.theme_name);
        group->addButton(chip);
        layout->addWidget(chip);
        chips_ << chip;
        connect(chip, &ThemeChip::clicked, this, [this, chip] {
            call(options_.on_theme_selected, chip->theme_id());
            if (const auto theme = find_theme(chip->theme_id()))
                apply_theme(*theme);
        });
    }
    return row;
}

QFrame* SettingPanel::add_well(int spacing)
{
    QFrame* well = make_frame("panelWell", this);
    wells_ << well;
    well->setFixedSize(ui_px(kControlWidth), ui_px(28));
    auto* layout = new QHBoxLayout(well);
    const int m = ui_px(2);
    layout->setContentsMargins(m, m, m, m);
    layout->setSpacing(spacing);
    return well;
}

QWidget* SettingPanel::build_font_row()
{
    QFrame* well = add_well(0);
    auto* layout = static_cast<QHBoxLayout*>(well->layout());
    const auto step_button = [this, well](int pixel_size, const char* tip) {
        auto* button = setting_panel_dress(new QPushButton(QStringLiteral("A"), well));
        button->setObjectName(QStringLiteral("panelStep"));
        button->setFixedSize(ui_px(48), ui_px(24));
        QFont f = button->font();
        f.setPixelSize(ui_px(pixel_size));
        button->setFont(f);
        button->setToolTip(text(tip));
        button->setAccessibleName(button->toolTip());
        return button;
    };
    const auto divider = [well] {
        QFrame* line = make_frame("panelDivider", well);
        line->setFixedSize(ui_px(1), ui_px(14));
        return line;
    };
    smaller_ = step_button(11, "Smaller Text");
    larger_ = step_button(16, "Larger Text");
    font_value_ = new PlainLabel(QString::number(options_.font_size), well);
    font_value_->setObjectName(QStringLiteral("panelValue"));
    font_value_->setAlignment(Qt::AlignCenter);
    layout->addWidget(smaller_);
    layout->addWidget(divider());
    layout->addWidget(font_value_, 1);
    layout->addWidget(divider());
    layout->addWidget(larger_);
    connect(smaller_, &QPushButton::clicked, this, [this] { step_font_size(-1); });
    connect(larger_, &QPushButton::clicked, this, [this] { step_font_size(+1); });
    update_step_buttons();
    return well;
}

QWidget* SettingPanel::build_transparency_row()
{
    auto* row = new QWidget(this);
    row->setFixedWidth(ui_px(kControlWidth));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui_px(10));
    const QList<int> options = option_ints(options_.transparency_options);
    slider_ = setting_panel_dress(new QSlider(Qt::Horizontal, row));
    slider_->setFixedHeight(ui_px(18));
    slider_->setRange(0, options.size() < 2 ? 0 : int(options.size()) - 1);
    slider_->setPageStep(1);
    int nearest = 0;
    for (int i = 1; i < options.size(); ++i)
        if (std::abs(options[i] - options_.transparency) < std::abs(options[nearest] - options_.transparency))
            nearest = i;
    slider_->setValue(nearest);
    percent_ = new PlainLabel(QStringLiteral("%1%").arg(options_.transparency), row);
    percent_->setObjectName(QStringLiteral("panelValue"));
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percent_->setMinimumWidth(ui_px(34));
    layout->addWidget(slider_, 1);
    layout->addWidget(percent_);
    connect(slider_, &QSlider::valueChanged, this, &SettingPanel::on_slider_moved);
    return row;
}

QWidget* SettingPanel::add_segmented(const QStringList& labels, int current, QButtonGroup** group)
{
    QFrame* well = add_well(ui_px(2));
    auto* layout = static_cast<QHBoxLayout*>(well->layout());
    *group = new QButtonGroup(this);
    (*group)->setExclusive(true);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = setting_panel_dress(new QPushButton(labels[i], well));
        button->setObjectName(QStringLiteral("panelSegment"));
        button->setCheckable(true);
        button->setChecked(i == current);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(ui_px(24));
        (*group)->addButton(button, i);
        layout->addWidget(button);
    }
    return well;
}

void SettingPanel::add_separator(QVBoxLayout* layout, int before, int after)
{
    layout->addSpacing(before);
    QFrame* line = make_frame("panelSeparator", this);
    line->setFixedHeight(ui_px(1));
    separators_ << line;
    layout->addWidget(line);
    layout->addSpacing(after);
}

void SettingPanel::add_switch_row(QVBoxLayout* layout, const char* label_text, bool value, PanelSwitch** out,
                                  const std::function<void(bool)>& callback)
{
    auto* row = new QWidget(this);
    row->setMinimumHeight(ui_px(34));
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(ui_px(12));
    auto* label = new PlainLabel(text(label_text), row);
    label->setObjectName(QStringLiteral("panelSwitchLabel"));
    labels_ << label;
    auto* toggle = setting_panel_dress(new PanelSwitch(row));
    toggle->setChecked(value);
    toggle->setAccessibleName(label->text());
    row_layout->addWidget(label, 1);
    row_layout->addWidget(toggle);
    layout->addWidget(row);
    connect(toggle, &PanelSwitch::toggled, this, [callback](bool on) { call(callback, on); });
    *out = toggle;
}

PanelActionButton* SettingPanel::add_action(QVBoxLayout* layout, const char* label, bool chevron,
                                            std::function<QIcon(const QColor&)> icon,
                                            const std::function<void()>* callback)
{
    auto* button = new PanelActionButton(text(label), chevron, this);
    button->set_icon_provider(std::move(icon));
    layout->addWidget(button);
    actions_ << button;
    connect(button, &PanelActionButton::clicked, this, [this, callback] {
        // Closed first: the callback may open a dialog that the popup would otherwise cover.
        const std::function<void()> run = *callback;
        close();
        call(run);
    });
    return button;
}

void SettingPanel::step_font_size(int direction)
{
    QList<int> options = option_ints(options_.font_size_options);
    std::sort(options.begin(), options.end());
    if (direction < 0)
        std::reverse(options.begin(), options.end());
    for (int size : options) {
        if (direction < 0 ? size < options_.font_size : size > options_.font_size) {
            options_.font_size = size;
            font_value_->setText(QString::number(size));
            update_step_buttons();
            call(options_.on_font_size_changed, size);
            return;
        }
    }
}

void SettingPanel::update_step_buttons()
{
    const QList<int> options = option_ints(options_.font_size_options);
    const int current = options_.font_size;
    smaller_->setEnabled(std::any_of(options.begin(), options.end(), [current](int v) { return v < current; }));
    larger_->setEnabled(std::any_of(options.begin(), options.end(), [current](int v) { return v > current; }));
}

void SettingPanel::on_slider_moved(int index)
{
    const QList<int> options = option_ints(options_.transparency_options);
    if (index < 0 || index >= options.size())
        return;
    options_.transparency = options[index];
    percent_->setText(QStringLiteral("%1%").arg(options_.transparency));
    call(options_.on_transparency_changed, options_.transparency);
}

void SettingPanel::apply_theme(const Theme& theme)
{
    theme_ = theme;
    const PanelPalette palette = panel_palette(theme);
    setStyleSheet(panel_style_sheet(theme));
    for (ThemeChip* chip : chips_)
        chip->set_colors(palette.accent, with_alpha(palette.text, 0.18));
    for (PanelSwitch* toggle : {close_switch_, format_switch_})
        toggle->set_colors(palette.accent, palette.label);
    for (PanelActionButton* action : actions_)
        action->set_colors(palette.text, palette.label, QColor(theme.colors.hover), palette.faint);
    update();
}

QPoint SettingPanel::place(QSize size, const QRect& anchor, const QRect& area)
{
    const int m = ui_px(6);
    int x = anchor.x() + anchor.width() - size.width();
    int y = anchor.y() - size.height() - m;
    if (y < area.top())
        y = anchor.y() + anchor.height() + m;
    const int max_x = std::max(area.left(), area.x() + area.width() - size.width());
    const int max_y = std::max(area.top(), area.y() + area.height() - size.height());
    return {std::clamp(x, area.left(), max_x), std::clamp(y, area.top(), max_y)};
}

void SettingPanel::show_at(const QRect& anchor)
{
    anchor_ = anchor;
    adjustSize();
    resize(sizeHint());
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 8000, 8000);
    if (!screen)
        area.moveCenter(anchor.center());
    move(place(size(), anchor, area));
    show();
}

void SettingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelPalette palette = panel_palette(theme_);
    painter.setPen(QPen(palette.border, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(palette.ground);
    // The corner stays 8 pixels at every interface scale.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 8, 8);
}

void SettingPanel::mousePressEvent(QMouseEvent* event)
{
    // A press on the button that opened the panel closes it without opening it again.
    if (anchor_.contains(event->globalPosition().toPoint()))
        setAttribute(Qt::WA_NoMouseReplay);
    QFrame::mousePressEvent(event);
}

void SettingPanel::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

} // namespace velqa::clipboard
