/*
 * Draws the small bar beside the selection and keeps its text, buttons and position in step with
 * the selection model. The panel lays itself out and passes button events on as signals. The
 * controller listens to those signals and to the model, and decides when the bar appears, which
 * feature is switched and when the background is grabbed again. Whatever changes the bar's size,
 * text or buttons alike, has to run before place_near(), which works from the current size().
 * After detach() the controller reacts to neither side, and a refresh finds no host.
 */
#include "screenshot/selection_info_panel.h"

#include "canvas/selection_model.h"
#include "capture/capture_service.h"
#include "core/logger.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <exception>

namespace velqa {

namespace {

// Zero and negative sizes both count as no selection, so 0 × 50 is refused; a negative position is
// fine.
bool valid(const QRectF& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

// The scaled radius and padding are fixed in the returned text, so apply_scale() has to build the
// sheet anew after a scale change.
QString button_style()
{
    return QStringLiteral("QPushButton { background: transparent; border: none; border-radius: %1px; padding: %2px; }"
                          " QPushButton:hover { background: rgba(255,255,255,40); }"
                          " QPushButton:checked { background: rgba(64,224,208,80); }")
        .arg(ui_px(4))
        .arg(ui_px(2));
}

} // namespace

// A null view gives two empty functions, which callers must test before calling. Otherwise both
// closures hold a QPointer, so once the view is destroyed viewport() returns null and the mapping
// falls back to rounding the scene point.
InfoPanelView InfoPanelView::of(QGraphicsView* view)
{
    if (!view)
        return {};
    QPointer<QGraphicsView> guarded(view);
    return {[guarded]() -> QWidget* { return guarded ? guarded->viewport() : nullptr; },
            [guarded](const QPointF& p) { return guarded ? guarded->mapFromScene(p) : p.toPoint(); }};
}

SelectionInfoPanel::SelectionInfoPanel(QWidget* parent, QGraphicsView* view)
    : SelectionInfoPanel(parent, InfoPanelView::of(view))
{
}

SelectionInfoPanel::SelectionInfoPanel(QWidget* parent, InfoPanelView view) : QWidget(parent), view_(std::move(view))
{
    build();
}

SelectionInfoPanel::~SelectionInfoPanel() = default;

// The button has no parent until build() adds it to the layout. It joins buttons_ so that
// apply_scale() sizes and styles it, and it refuses focus so that a click does not take the
// keyboard from the editor.
QPushButton* SelectionInfoPanel::make_button(const char* tooltip, const char* icon, bool checkable)
{
    auto* button = new QPushButton;
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    button->setToolTip(velqa::tr(tooltip, "SelectionInfoPanel"));
    button->setIcon(load_svg_icon(svg_path(QString::fromUtf8(icon)), 0, 0));
    buttons_.append(button);
    return button;
}

void SelectionInfoPanel::build()
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    layout_ = new QHBoxLayout(this);
    label_ = new PlainLabel;
    // The panel's own markup (the position in its colour), never outside text.
    label_->setTextFormat(Qt::RichText);
    layout_->addWidget(label_);
    spacer_ = new QSpacerItem(ui_px(5), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout_->addItem(spacer_);
    rounded_ = make_button("Rounded Corners", "圆角.svg", true);
    lock_ = make_button("Lock Aspect Ratio", "保持纵横比.svg", true);
    border_ = make_button("Border / Shadow", "阴影描边.svg", true);
    for (QPushButton* button : {rounded_, lock_, border_})
        layout_->addWidget(button);
    separator_ = new PlainLabel;
    set_class_style_sheet(separator_, QStringLiteral("background: rgba(255,255,255,30);"));
    layout_->addWidget(separator_);
    refresh_ = make_button("Refresh Background", "刷新背景.svg", false);
    layout_->addWidget(refresh_);
    connect(refresh_, &QPushButton::pressed, this, &SelectionInfoPanel::refresh_pressed);
    connect(refresh_, &QPushButton::released, this, &SelectionInfoPanel::refresh_released);
    connect(border_, &QPushButton::toggled, this, &SelectionInfoPanel::border_toggled);
    connect(rounded_, &QPushButton::toggled, this, &SelectionInfoPanel::rounded_toggled);
    connect(lock_, &QPushButton::toggled, this, &SelectionInfoPanel::lock_ratio_toggled);
    // These are what set_buttons_visible() switches. Hiding each one explicitly keeps it hidden
    // when the panel itself is shown for a selection that is not confirmed yet.
    extras_ = {rounded_, lock_, border_, separator_, refresh_};
    for (QWidget* extra : extras_)
        extra->hide();
    // apply_scale() uses the layout, label, spacer, separator and buttons without null checks, so
    // it can run only once all of them exist.
    apply_scale();
    hide();
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &SelectionInfoPanel::apply_scale);
}

void SelectionInfoPanel::apply_scale()
{
    setFixedHeight(ui_px(34));
    layout_->setContentsMargins(ui_px(10), 0, ui_px(5), 0);
    layout_->setSpacing(ui_px(7));
    set_class_style_sheet(label_,
                          QStringLiteral("color: #D0D0D0; font-size: %1px; background: transparent;").arg(ui_px(14)));
    const QString style = button_style();
    for (QPushButton* button : buttons_) {
        button->setFixedSize(ui_px(26), ui_px(26));
        button->setIconSize(QSize(ui_px(19), ui_px(19)));
        button->setStyleSheet(style);
    }
    separator_->setFixedSize(1, ui_px(19));
    spacer_->changeSize(ui_px(5), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A changed spacer size takes effect only after the layout is invalidated. adjustSize()
    // follows so that place_near() below measures the new size.
    layout_->invalidate();
    adjustSize();
    update();
    // A hidden panel is not moved here; the controller calls place_near() before each show().
    if (isVisible() && view_.viewport && view_.map_from_scene && has_rect_)
        place_near(rect_);
}

// The casts cut toward zero: x 10.9 reads 10 and a width of 99.6 reads 99. The theme colour is
// fetched on each call, so a changed theme shows with the next update.
void SelectionInfoPanel::set_info(const QRectF& rect)
{
    const QString colour = AppearanceSettings::instance().theme_color.name();
    label_->setText(QStringLiteral("<span style='color:%1'>%2,%3</span>&nbsp;&nbsp;%4 × %5 px")
                        .arg(colour)
                        .arg(static_cast<int>(rect.x()))
                        .arg(static_cast<int>(rect.y()))
                        .arg(static_cast<int>(rect.width()))
                        .arg(static_cast<int>(rect.height())));
    adjustSize();
}

// Tries above the selection, then left, then right, and at last inside its top-left corner. It may
// hide the panel, for an empty rectangle, but never shows it; that is the caller's part. The
// rectangle is stored first so that apply_scale() can place the panel again.
void SelectionInfoPanel::place_near(const QRectF& r)
{
    rect_ = r;
    has_rect_ = true;
    if (!valid(r)) {
        hide();
        return;
    }
    // A panel without a view has nowhere to go.
    QWidget* viewport = view_.viewport ? view_.viewport() : nullptr;
    if (!viewport || !view_.map_from_scene)
        return;
    const QSize v = viewport->size();
    const QSize p = size();
    const int g = ui_px(7);
    const QPoint tl = view_.map_from_scene(r.topLeft());
    const QPoint br = view_.map_from_scene(QPointF(r.x() + r.width(), r.y() + r.height()));
    // With a 200 × 34 panel, a gap of 7 and a viewport 1920 wide, a selection at (1800, 100) gets
    // y = 100 - 34 - 7 = 59. As 1800 + 200 passes the right edge, x becomes 1920 - 200 = 1720. A
    // top edge below 41 falls through to the sides. A panel wider than the viewport starts at 0.
    if (tl.y() - p.height() - g >= 0) {
        const int x = tl.x() + p.width() <= v.width() ? tl.x() : v.width() - p.width();
        move(std::max(x, 0), tl.y() - p.height() - g);
        return;
    }
    // Beside the selection the panel lines up with its top edge, so its full height must fit below
    // that edge as well as its width at the side.
    if (tl.x() - p.width() - g >= 0 && tl.y() + p.height() <= v.height()) {
        move(tl.x() - p.width() - g, tl.y());
        return;
    }
    if (br.x() + g + p.width() <= v.width() && tl.y() + p.height() <= v.height()) {
        move(br.x() + g, tl.y());
        return;
    }
    move(std::max(tl.x() + ui_px(4), 0), tl.y() + ui_px(4));
}

bool SelectionInfoPanel::shown_for_confirmed(QWidget* extra) const
{
    return !unavailable_.contains(extra);
}

// Rebuilds the list from scratch, so a later call can make a button available again; it then
// appears with the next set_buttons_visible(true). The separator and the refresh button are never
// listed here.
void SelectionInfoPanel::set_feature_buttons_available(bool rounded, bool lock, bool border)
{
    unavailable_.clear();
    if (!rounded)
        unavailable_.append(rounded_);
    if (!lock)
        unavailable_.append(lock_);
    if (!border)
        unavailable_.append(border_);
    for (QWidget* extra : unavailable_)
        extra->hide();
}

void SelectionInfoPanel::set_buttons_visible(bool visible)
{
    for (QWidget* extra : extras_)
        extra->setVisible(visible && shown_for_confirmed(extra));
    adjustSize();
}

void SelectionInfoPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 140), 1));
    painter.setBrush(QColor(30, 30, 30, 210));
    // The one-pixel inset keeps the outline inside the widget: at a height of 34 the shape spans 1
    // to 33 and its pen reaches 0.5 to 33.5.
    painter.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), ui_px(7), ui_px(7));
}

SelectionInfoController::SelectionInfoController(SelectionInfoPanel* panel, SelectionModel* model, QWidget* host,
                                                 SelectionFeatures features, ToolSettingsManager* settings)
    : panel_(panel), model_(model), rounded_(std::move(features.rounded)), lock_ratio_(std::move(features.lock_ratio)),
      border_(std::move(features.border)), host_(host), settings_(settings)
{
    // The members are tested because the features parameter has already been moved from.
    panel_->set_feature_buttons_available(rounded_ != nullptr, lock_ratio_ != nullptr, border_ != nullptr);
    // A press refreshes at once and starts the 300 ms hold. If the button is still down when that
    // ends, the 30 ms repeat begins, so the second grab comes about 330 ms after the first has
    // finished. A shorter click gives a single refresh.
    repeat_timer_.setInterval(30);
    QObject::connect(&repeat_timer_, &QTimer::timeout, [this] { refresh_background(); });
    hold_timer_.setSingleShot(true);
    hold_timer_.setInterval(300);
    QObject::connect(&hold_timer_, &QTimer::timeout, [this] { repeat_timer_.start(); });

    // The panel is the context object, so its destruction ends these connections, but the lambdas
    // capture the controller. The handles are kept so that detach() can cut them before the
    // controller goes.
    connections_ = {
        QObject::connect(model_, &SelectionModel::rectChanged, panel_, [this](const QRectF& r) { on_rect_changed(r); }),
        QObject::connect(model_, &SelectionModel::draggingChanged, panel_,
                         [this](bool dragging) { on_dragging_changed(dragging); }),
        QObject::connect(model_, &SelectionModel::confirmed, panel_, [this](const QRectF& r) { on_confirmed(r); }),
        QObject::connect(panel_, &SelectionInfoPanel::border_toggled, panel_,
                         [this](bool on) { switch_feature(border_.get(), on, false); }),
        QObject::connect(panel_, &SelectionInfoPanel::rounded_toggled, panel_,
                         [this](bool on) { switch_feature(rounded_.get(), on, false); }),
        QObject::connect(panel_, &SelectionInfoPanel::lock_ratio_toggled, panel_,
                         [this](bool on) { switch_feature(lock_ratio_.get(), on, true); }),
        QObject::connect(panel_, &SelectionInfoPanel::refresh_pressed, panel_,
                         [this] {
                             refresh_background();
                             hold_timer_.start();
                         }),
        QObject::connect(panel_, &SelectionInfoPanel::refresh_released, panel_,
                         [this] {
                             hold_timer_.stop();
                             repeat_timer_.stop();
                         }),
    };
}

SelectionInfoController::~SelectionInfoController()
{
    detach();
}

// Casts across from the widget to its host interface. The result is null when the window was
// destroyed, when detach() cleared host_ or when the window does not implement SelectionInfoHost.
SelectionInfoHost* SelectionInfoController::host() const
{
    return dynamic_cast<SelectionInfoHost*>(host_.data());
}

void SelectionInfoController::show_for(const QRectF& rect)
{
    panel_->set_info(rect);
    panel_->place_near(rect);
    panel_->show();
    panel_->raise();
}

void SelectionInfoController::on_rect_changed(const QRectF& r)
{
    if (!valid(r)) {
        panel_->hide();
        return;
    }
    // The buttons first: the panel is placed with the size it will have.
    if (!model_->is_confirmed())
        panel_->set_buttons_visible(false);
    panel_->set_info(r);
    panel_->place_near(r);
    // A panel hidden during a drag stays hidden here, which keeps the hide-on-drag setting in
    // force; on_dragging_changed(false) brings it back.
    if (panel_->isHidden() && !model_->is_dragging()) {
        panel_->show();
        panel_->raise();
    }
}

void SelectionInfoController::on_dragging_changed(bool dragging)
{
    const QRectF r = model_->rect();
    if (dragging) {
        // Without settings the panel stays and follows the drag.
        if (settings_ && settings_->screenshot_info_hide_on_drag()) {
            panel_->hide();
            return;
        }
        if (valid(r)) {
            panel_->set_info(r);
            panel_->place_near(r);
        }
        return;
    }
    if (valid(r))
        show_for(r);
}

// Shows the panel whatever its state, since the last rectangle change may have left it hidden.
void SelectionInfoController::on_confirmed(const QRectF& r)
{
    if (!valid(r))
        return;
    panel_->set_buttons_visible(true);
    panel_->set_info(r);
    panel_->place_near(r);
    panel_->show();
    panel_->raise();
}

// The rectangle is passed only when the ratio lock is switched on; otherwise the feature receives
// nullopt.
void SelectionInfoController::switch_feature(SelectionFeature* feature, bool on, bool with_rect)
{
    if (!feature)
        return;
    std::optional<QRectF> rect;
    if (on && with_rect)
        rect = model_->rect();
    feature->set_enabled(on, rect);
}

// Runs on the press and on each repeat tick. An ended session or a missing host stops both timers,
// so a button still held cannot go on grabbing.
void SelectionInfoController::refresh_background()
{
    SelectionInfoHost* window = host();
    if (!window || window->is_session_ended()) {
        repeat_timer_.stop();
        hold_timer_.stop();
        return;
    }
    try {
        // The flag lives in the host, so the exclusion and the flush are done for the first grab
        // and skipped by the repeats while it stays set.
        if (!window->excluded_from_capture) {
            window->set_excluded_from_capture(true);
            window->excluded_from_capture = true;
            // The exclusion reaches the screen before the first grab that relies on it.
            CaptureService::flush_screen();
        }
        CaptureService service;
        const DesktopCapture capture = service.capture_desktop(window->cursor_snapshot());
        window->replace_background_image(capture.image);
    } catch (const std::exception& e) {
        // A failed grab skips the replacement and leaves the timers alone, so a held button tries
        // again on the next tick.
        log_debug({"刷新背景失败: {e}", {{"e", QString::fromUtf8(e.what())}}});
    }
}

// The timers and connections go first, so no tick or button toggle can reach a feature while it is
// being detached. The guard lets the destructor call this again after an explicit detach.
void SelectionInfoController::detach()
{
    if (detached_)
        return;
    detached_ = true;
    hold_timer_.stop();
    repeat_timer_.stop();
    for (const QMetaObject::Connection& connection : connections_)
        QObject::disconnect(connection);
    connections_.clear();
    for (std::unique_ptr<SelectionFeature>* feature : {&lock_ratio_, &rounded_, &border_}) {
        if (*feature)
            (*feature)->detach();
    }
    rounded_.reset();
    border_.reset();
    host_.clear();
}

} // namespace velqa
