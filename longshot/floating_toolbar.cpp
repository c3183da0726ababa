#include "longshot/floating_toolbar.h"

#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace velqa {

namespace {

constexpr const char* kContext = "FloatingToolbar";
const QColor kThemeColour(0x40, 0xE0, 0xD0);

QString tb(const char* text)
{
    return tr(text, kContext);
}

QIcon icon_of(const QString& file, int size)
{
    return load_svg_icon(resource_path(QStringLiteral("longshot/svg/") + file), size);
}

} // namespace

DragHandle::DragHandle(QWidget* parent) : QWidget(parent) {}

void DragHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(moved ? QColor(0x5F, 0x63, 0x68) : QColor(0xB4, 0xB8, 0xBE));
    const int r = ui_px(2);
    const int step = ui_px(7);
    for (int k = -1; k <= 1; ++k)
        painter.drawEllipse(QRect((width() - 1) / 2 - r, (height() - 1) / 2 + k * step - r, 2 * r, 2 * r));
}

void DragHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && moved)
        emit reset_requested();
    QWidget::mouseDoubleClickEvent(event);
}

FloatingToolbar::FloatingToolbar(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The keyboard focus stays with the program being scrolled, so the toolbar is never the active
    // window, and Qt shows the tooltips of an inactive window only when asked to.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setup_toolbar_ui();
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, &FloatingToolbar::apply_style);
}

void FloatingToolbar::setup_toolbar_ui()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("toolbar_container"));
    // The container carries the toolbar's panel rather than staying transparent: the toolbar is a
    // translucent window of its own with nothing else behind its controls, so a transparent
    // container would leave the dark icons floating over whatever page lies below (unreadable on
    // dark pages) and let clicks between the buttons fall through to that page.
    container->setAttribute(Qt::WA_StyledBackground);
    container->setStyleSheet(QStringLiteral("QWidget#toolbar_container { background: rgba(255, 255, 255, 0.96); "
                                            "border: 1px solid rgba(15, 23, 42, 0.16); border-radius: %1px; }")
                                 .arg(ui_px(8)));
    outer->addWidget(container);
    row_ = new QHBoxLayout(container);
    row_->setSpacing(0);

    handle_ = new DragHandle(container);
    handle_->setCursor(Qt::SizeAllCursor);
    handle_->setToolTip(tb("Drag to move"));
    handle_->setAccessibleName(tb("Drag to move"));
    handle_->installEventFilter(this);
    connect(handle_, &DragHandle::reset_requested, this, &FloatingToolbar::on_reset_requested);
    row_->addWidget(handle_);

    size_label_ = new PlainLabel(container);
    size_label_->setAlignment(Qt::AlignCenter);
    size_label_->setToolTip(tb("Size of the long screenshot"));
    row_->addWidget(size_label_, 0, Qt::AlignVCenter);

    direction_button_ = new QPushButton(container);
    add_command_button("direction", direction_button_, QT_TRANSLATE_NOOP("FloatingToolbar", "Switch scroll direction"));
    row_->addWidget(direction_button_, 0, Qt::AlignVCenter);
    set_direction(QStringLiteral("vertical"));

    auto_scroll_button_ =
        make_icon_button("auto_scroll", QT_TRANSLATE_NOOP("FloatingToolbar", "Auto scroll (move the mouse to stop)"),
                         QStringLiteral("自动滚动.svg"));
    auto_scroll_button_->setCheckable(true);
    crop_button_ = make_icon_button("crop", QT_TRANSLATE_NOOP("FloatingToolbar", "Crop"), QStringLiteral("裁剪.svg"));
    make_icon_button("save", QT_TRANSLATE_NOOP("FloatingToolbar", "Save to file"), QStringLiteral("下载.svg"));
    recognize_button_ = make_icon_button("recognize_text", QT_TRANSLATE_NOOP("FloatingToolbar", "Recognize text"),
                                         QStringLiteral("文字识别.svg"));
    make_icon_button("translate", QT_TRANSLATE_NOOP("FloatingToolbar", "Translate the long screenshot"),
                     QStringLiteral("翻译.svg"));
    make_icon_button("cancel", QT_TRANSLATE_NOOP("FloatingToolbar", "Cancel long screenshot"),
                     QStringLiteral("结束截图.svg"));
    make_icon_button("pin", QT_TRANSLATE_NOOP("FloatingToolbar", "Pin to desktop"), QStringLiteral("钉图.svg"));
    make_icon_button("finish", QT_TRANSLATE_NOOP("FloatingToolbar", "Finish and save"), QStringLiteral("确定.svg"));
    apply_style();
}

QPushButton* FloatingToolbar::make_icon_button(const char* id, const char* tooltip, const QString& icon)
{
    auto* button = new QPushButton(row_->parentWidget());
    button->setIcon(icon_of(icon, ui_px(24)));
    add_command_button(id, button, tooltip);
    row_->addWidget(button, 0, Qt::AlignVCenter);
    buttons_.push_back(button);
    return button;
}

void FloatingToolbar::add_command_button(const char* id, QPushButton* button, const char* tooltip)
{
    const QString name = QString::fromLatin1(id);
    button->setToolTip(tb(tooltip));
    // An icon has no words: a screen reader names the button by its tooltip, without the key.
    button->setAccessibleName(tb(tooltip));
    by_id_.insert(name, button);
    tooltips_.insert(name, tooltip);
    ids_ << name;
    connect(button, &QPushButton::clicked, this, [this, name] { run_button(name); });
}

void FloatingToolbar::set_button_commands(CommandButtons commands)
{
    commands_ = std::move(commands);
    refresh_buttons();
}

void FloatingToolbar::run_button(const QString& id)
{
    if (!commands_.run)
        return;
    // The run may end the capture and the toolbar with it.
    const QPointer<FloatingToolbar> alive(this);
    commands_.run(id);
    if (alive)
        refresh_buttons();
}

void FloatingToolbar::refresh_buttons()
{
    if (!commands_.face)
        return;
    for (const QString& id : std::as_const(ids_)) {
        const std::optional<CommandButtonFace> face = commands_.face(id);
        if (!face)
            continue;
        QPushButton* button = by_id_.value(id);
        button->setEnabled(face->enabled);
        button->setToolTip(command_button_tooltip(tb(tooltips_.value(id)), *face));
    }
}

void FloatingToolbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh_buttons();
}

void FloatingToolbar::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    refresh_buttons();
}

void FloatingToolbar::open_crop_menu(std::function<void(const QString& side)> crop)
{
    // Shown without a loop of its own: the row's run returns at once, so nothing of the session
    // runs inside the menu's wait, and the menu goes when it closes, chosen or not.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool vertical = direction_ != QLatin1String("horizontal");
    QAction* first = menu->addAction(vertical ? tb("Crop top: remove everything above the current view")
                                              : tb("Crop left: remove everything left of the current view"));
    QAction* second = menu->addAction(vertical ? tb("Crop bottom: remove everything below the current view")
                                               : tb("Crop right: remove everything right of the current view"));
    connect(first, &QAction::triggered, this, [crop] { crop(QStringLiteral("top")); });
    connect(second, &QAction::triggered, this, [crop] { crop(QStringLiteral("bottom")); });
    menu->popup(crop_button_->mapToGlobal(QPoint(0, crop_button_->height())));
}

void FloatingToolbar::set_direction(const QString& direction)
{
    direction_ = direction;
    const bool vertical = direction != QLatin1String("horizontal");
    direction_button_->setIcon(icon_of(vertical ? QStringLiteral("竖向.svg") : QStringLiteral("横向.svg"), ui_px(14)));
    direction_button_->setText(vertical ? tb("Vertical") : tb("Horizontal"));
}

void FloatingToolbar::set_auto_scroll_active(bool active)
{
    auto_scroll_button_->setChecked(active);
}

void FloatingToolbar::set_size_text(int width, int height)
{
    size_label_->setText(QStringLiteral("%1 × %2").arg(width).arg(height));
}

QString FloatingToolbar::size_text() const
{
    return size_label_->text();
}

void FloatingToolbar::apply_style()
{
    setFixedHeight(ui_px(40));
    setMinimumWidth(ui_px(200));
    row_->setContentsMargins(0, 0, ui_px(6), 0);
    handle_->setFixedWidth(ui_px(14));
    handle_->update();
    const int label_points = ui_px(9);
    set_class_style_sheet(size_label_, QStringLiteral("color: %1; font-size: %2pt;").arg("#2a3243").arg(label_points));
    // Measured in the font the style sheet gives, before the label has been polished with it.
    QFont label_font = size_label_->font();
    label_font.setPointSize(label_points);
    size_label_->setFixedWidth(QFontMetrics(label_font).horizontalAdvance(QStringLiteral("88888 × 88888")) + ui_px(8));

    direction_button_->setFixedHeight(ui_px(26));
    direction_button_->setIconSize(QSize(ui_px(14), ui_px(14)));
    direction_button_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; padding: 0 %3px; margin: 0 %4px; "
                       "font-size: %5pt; border-radius: %6px; min-width: %7px; } "
                       "QPushButton:hover { background-color: %8; }")
            .arg(QStringLiteral("rgba(15, 23, 42, 15)"), QStringLiteral("#2a3243"))
            .arg(ui_px(10))
            .arg(ui_px(6))
            .arg(ui_px(9))
            .arg(ui_px(26) / 2)
            .arg(ui_px(50))
            .arg(QStringLiteral("rgba(15, 23, 42, 26)")));
    const QString icon_style =
        QStringLiteral(
            "QPushButton { background-color: transparent; border: none; border-radius: %1px; margin: %2px; } "
            "QPushButton:hover { background-color: rgba(0, 0, 0, 0.06); } "
            "QPushButton:pressed { background-color: rgba(0, 0, 0, 0.12); } "
            "QPushButton:checked { background-color: rgba(%3, %4, %5, 0.3); }")
            .arg(ui_px(9))
            .arg(ui_px(3))
            .arg(kThemeColour.red())
            .arg(kThemeColour.green())
            .arg(kThemeColour.blue());
    for (QPushButton* button : buttons_) {
        button->setFixedSize(ui_px(42), ui_px(40));
        button->setIconSize(QSize(ui_px(24), ui_px(24)));
        button->setStyleSheet(icon_style);
    }
    adjustSize();
    if (!user_moved_ && reposition)
        reposition();
}

bool FloatingToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != handle_)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        dragging_ = true;
        drag_offset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
        handle_->setCursor(Qt::ClosedHandCursor);
        return true;
    case QEvent::MouseMove:
        if (!dragging_ || !(mouse->buttons() & Qt::LeftButton))
            return false;
        move(mouse->globalPosition().toPoint() - drag_offset_);
        return true;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (dragging_) {
            user_moved_ = true;
            if (!handle_->moved) {
                handle_->moved = true;
                handle_->update();
            }
        }
        dragging_ = false;
        handle_->setCursor(Qt::SizeAllCursor);
        return true;
    default:
        return false;
    }
}

void FloatingToolbar::on_reset_requested()
{
    user_moved_ = false;
    if (handle_->moved) {
        handle_->moved = false;
        handle_->update();
    }
    if (reposition)
        reposition();
}

} // namespace velqa
