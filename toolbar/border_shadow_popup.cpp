/*
 * Shows a small floating panel beside an anchor widget, with two selectable mode rows, a size
 * slider and a check box, and reports each change by a signal. Pressing a row changes the mode,
 * while the colour button inside it changes that mode's colour. apply_style sets all scaled sizes
 * and runs again on each scale change, then places a visible popup anew. A single-shot timer
 * shared with the owner delays hiding, and the show and hide events announce visibility whichever
 * way it came about.
 */
#include "toolbar/border_shadow_popup.h"

#include "canvas/widgets/color_picker_button.h"
#include "toolbar/color_chooser.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const char* const kBorderShadowContext = "BorderShadowPopup";

// The font size is written into the text at the current scale, so labels need a new sheet after a
// scale change.
QString label_sheet(const char* color)
{
    return QStringLiteral("color: %1; font-size: %2px; background: transparent;")
        .arg(QString::fromLatin1(color))
        .arg(ui_px(12));
}

} // namespace

BorderShadowGroup::BorderShadowGroup(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass does not paint a style sheet's background or border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The frame belongs to the row alone, not to the label and colour button inside it.
    setObjectName(QStringLiteral("modeGroup"));
}

void BorderShadowGroup::mousePressEvent(QMouseEvent* event)
{
    if (on_press)
        on_press(event);
    // Accepting the press keeps it from travelling on to the popup and the widgets behind it.
    event->accept();
}

BorderShadowPopup::BorderShadowPopup(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    init_ui();
    hide_timer.setSingleShot(true);
    hide_timer.setInterval(200);
    // The pointer is checked again when the time is up, so a popup that it has reached stays open.
    connect(&hide_timer, &QTimer::timeout, this, [this] {
        if (!underMouse())
            hide();
    });
    // A child not hidden explicitly would appear together with its parent.
    hide();
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &BorderShadowPopup::apply_style);
}

// Hands the new button and label back through the reference parameters, which are the popup's own
// members. The starting colour comes from shadow_color or border_color, so those need their values
// before this runs.
BorderShadowGroup* BorderShadowPopup::make_group(const QString& group_mode, ColorPickerButton*& button, QLabel*& label)
{
    auto* group = new BorderShadowGroup(this);
    const bool shadow = group_mode == QLatin1String("shadow");
    button = make_color_button(QColor(shadow ? shadow_color : border_color), true, ui_px(18), group);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(velqa::tr(shadow ? "Select shadow color" : "Select border color", kBorderShadowContext));
    label = new PlainLabel(velqa::tr(shadow ? "Shadow" : "Border", kBorderShadowContext), group);
    auto* row = new QHBoxLayout(group);
    row->addWidget(button);
    row->addWidget(label);
    row->addStretch();
    ColorPickerButton* b = button;
    group->on_press = [this, b, group_mode](QMouseEvent* event) {
        // A right press anywhere on the row acts as a click on its colour button and leaves the
        // mode as it is.
        if (event->button() == Qt::RightButton)
            return b->click();
        // Pressing the row already in use emits nothing, so listeners do not store the same mode
        // again.
        if (mode == group_mode)
            return;
        // Set before update_mode_groups, which reads it to choose the highlighted row, and before
        // the signal, so that a slot sees the new state.
        mode = group_mode;
        update_mode_groups();
        emit mode_changed(group_mode);
    };
    connect(button, &ColorPickerButton::color_changed, this, [this, shadow](const QColor& c) {
        // name() gives the form #rrggbb, in which alpha is not carried: a half-transparent red is
        // passed on as #ff0000.
        const QString name = c.name();
        if (shadow) {
            shadow_color = name;
            emit shadow_color_changed(name);
        } else {
            border_color = name;
            emit border_color_changed(name);
        }
    });
    return group;
}

void BorderShadowPopup::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(0);
    shadow_group_ = make_group(QStringLiteral("shadow"), shadow_button_, shadow_label_);
    border_group_ = make_group(QStringLiteral("border"), border_button_, border_label_);
    modes->addWidget(shadow_group_, 1);
    modes->addSpacing(ui_px(6));
    modes->addWidget(border_group_, 1);
    layout->addLayout(modes);

    auto* size_row = new QHBoxLayout;
    size_label_ = new PlainLabel(velqa::tr("Size", kBorderShadowContext), this);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(1, 50);
    // Set before valueChanged is connected, so nothing is emitted during construction; the label's
    // "21" is written separately and has to match.
    slider_->setValue(21);
    slider_->setFocusPolicy(Qt::NoFocus);
    value_label_ = new PlainLabel(QStringLiteral("21"), this);
    value_label_->setAlignment(Qt::AlignCenter);
    size_row->addWidget(size_label_);
    size_row->addWidget(slider_, 1);
    size_row->addWidget(value_label_);
    layout->addLayout(size_row);

    persist_ = new QCheckBox(velqa::tr("Keep enabled for every screenshot", kBorderShadowContext), this);
    persist_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(persist_);
    // Touches every control and finds the size row by its position, so it runs after all rows have
    // been added.
    apply_style();

    connect(slider_, &QSlider::valueChanged, this, [this](int n) {
        value_label_->setText(QString::number(n));
        emit size_changed(n);
    });
    connect(persist_, &QCheckBox::toggled, this, &BorderShadowPopup::persist_changed);
    update_mode_groups();
}

// Can be run again at any time after init_ui has built the rows. Sizes and sheets are set first
// and the width measured last, because the new fonts decide how much room the texts need.
void BorderShadowPopup::apply_style()
{
    const QString accent = theme_color().name();
    // Lifts the fixed width left by the previous run, so that the popup can shrink as well as
    // grow.
    setMinimumWidth(0);
    setMaximumWidth(QWIDGETSIZE_MAX);
    auto* main = static_cast<QVBoxLayout*>(layout());
    main->setContentsMargins(ui_px(10), ui_px(8), ui_px(10), ui_px(8));
    main->setSpacing(ui_px(6));
    for (BorderShadowGroup* group : {shadow_group_, border_group_}) {
        group->layout()->setContentsMargins(ui_px(6), ui_px(4), ui_px(6), ui_px(4));
        group->layout()->setSpacing(ui_px(5));
    }
    // Item 1 is the size row, after the mode rows and before the check box. The cast is unchecked,
    // so a row inserted above it in init_ui requires a new index here.
    static_cast<QHBoxLayout*>(main->itemAt(1)->layout())->setSpacing(ui_px(6));
    shadow_button_->setFixedSize(ui_px(18), ui_px(18));
    border_button_->setFixedSize(ui_px(18), ui_px(18));
    set_class_style_sheet(size_label_, label_sheet("#AAAAAA"));
    // The handle is taller than the groove, hence the negative margin: unscaled, a groove of 4
    // plus 4 above and below makes the handle's 12, and a radius of 6 turns it into a circle.
    slider_->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: %1px; background: #555; border-radius: "
                                          "%2px; } QSlider::handle:horizontal { width: %3px; height: %3px; margin: "
                                          "-%1px 0; background: %4; border-radius: %5px; } "
                                          "QSlider::sub-page:horizontal { background: %4; border-radius: %2px; }")
                               .arg(ui_px(4))
                               .arg(ui_px(2))
                               .arg(ui_px(12))
                               .arg(accent)
                               .arg(ui_px(6)));
    value_label_->setFixedWidth(ui_px(28));
    set_class_style_sheet(value_label_, label_sheet("#D0D0D0"));
    persist_->setStyleSheet(QStringLiteral("QCheckBox { color: #AAAAAA; font-size: %1px; background: transparent; "
                                           "spacing: %2px; } QCheckBox::indicator { width: %3px; height: %3px; "
                                           "border: 1px solid #666; border-radius: %4px; background: transparent; } "
                                           "QCheckBox::indicator:checked { background: %5; border-color: %5; }")
                                .arg(ui_px(11))
                                .arg(ui_px(4))
                                .arg(ui_px(14))
                                .arg(ui_px(3))
                                .arg(accent));
    update_mode_groups();
    // At least 200 px, wider where the texts need it (fonts differ between systems).
    setFixedWidth(std::max(ui_px(200), main->sizeHint().width()));
    adjustSize();
    update();
    // The size may have changed, so the old position would no longer be centred on the anchor or
    // clear of it.
    if (isVisible() && anchor_)
        show_at(anchor_);
}

void BorderShadowPopup::update_mode_groups()
{
    const std::pair<BorderShadowGroup*, QLabel*> groups[] = {{shadow_group_, shadow_label_},
                                                             {border_group_, border_label_}};
    for (const auto& [group, label] : groups) {
        // True for the border row with any mode but "shadow"; the next line therefore checks the
        // mode text too, and an unknown mode highlights neither row.
        const bool current = (group == shadow_group_) == (mode == QLatin1String("shadow"));
        const bool selected = current && (mode == QLatin1String("shadow") || mode == QLatin1String("border"));
        if (selected) {
            group->setStyleSheet(QStringLiteral("#modeGroup { background: rgba(64,224,208,50); border: 1px solid "
                                                "rgba(64,224,208,120); border-radius: %1px; }")
                                     .arg(ui_px(4)));
            set_class_style_sheet(label, label_sheet("#FFFFFF"));
        } else {
            group->setStyleSheet(
                QStringLiteral("#modeGroup { background: transparent; border: none; border-radius: %1px; }")
                    .arg(ui_px(4)));
            set_class_style_sheet(label, label_sheet("#999999"));
        }
    }
}

// Centres the popup above the anchor, keeps it within the parent's width and falls back to below
// the anchor when there is no room above. Calling it while the popup is visible just moves and
// raises it.
void BorderShadowPopup::show_at(QWidget* anchor)
{
    anchor_ = anchor;
    QWidget* parent = parentWidget();
    QRect a = anchor->geometry();
    // geometry() is relative to the anchor's own parent, so a more deeply nested anchor is mapped
    // into the popup's parent. mapTo requires that parent to be an ancestor of the anchor.
    if (parent != nullptr && anchor->parentWidget() != parent)
        a = QRect(anchor->mapTo(parent, QPoint(0, 0)), anchor->size());
    // A 200 px popup over a 30 px anchor at x = 300 starts at 300 - 85 = 215.
    int left = a.left() - int(std::floor((width() - a.width()) / 2.0));
    const int parent_width = parent != nullptr ? parent->width() : left + width();
    if (left + width() > parent_width)
        left = parent_width - width();
    // Applied after the right-hand limit, so in a parent narrower than the popup the left edge
    // stays in view.
    left = std::max(left, 0);
    // Unscaled, a 90 px popup fits above an anchor at y = 100, starting at 6. For an anchor at y =
    // 60 the result is -34, so the popup goes below.
    int top = a.top() - height() - ui_px(4);
    if (top < 0)
        top = a.bottom() + ui_px(4);
    move(left, top);
    raise();
    // Shown only after the move, so it does not flash at its old place; the show event then
    // reports the popup as visible.
    show();
}

void BorderShadowPopup::enterEvent(QEnterEvent* event)
{
    // Cancels the hide begun when the pointer left the toggle button or the popup itself.
    hide_timer.stop();
    QWidget::enterEvent(event);
}

void BorderShadowPopup::leaveEvent(QEvent* event)
{
    hide_timer.start();
    QWidget::leaveEvent(event);
}

void BorderShadowPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    emit visibility_changed(true);
}

// Also reached when the parent is hidden, so listeners learn of that as well.
void BorderShadowPopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit visibility_changed(false);
}

// The widget's own background is translucent, so this rounded, nearly opaque panel is what sets
// the popup off and its corners stay clear.
void BorderShadowPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 30, 30, 230));
    painter.drawRoundedRect(rect(), ui_px(6), ui_px(6));
}

} // namespace velqa
