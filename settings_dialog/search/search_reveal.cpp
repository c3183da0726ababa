/*
 * Opens the way to a search result and marks it. reveal_search_target climbs the parents and
 * undoes what hides the target, and flash_search_target lays a RowFlash over it. The flash places
 * itself from the target's geometry, so the reveal and any layout it causes belong first; later
 * moves and resizes are followed through an event filter.
 */
#include "settings_dialog/search/search_reveal.h"

#include "settings_dialog/search/search_tags.h"
#include "ui/color_text.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/motion.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace velqa {

namespace {

constexpr int kFlashPad = 8;
constexpr int kFlashRadius = 8;
constexpr double kFillStrength = 0.12;

void select_sub_page_of(QWidget* widget)
{
    PageLink* link = search_page_link(widget->parentWidget());
    if (!link)
        return;
    // indexOf gives -1 when the widget is in the container but is not one of its sub-pages.
    const qsizetype at = link->pages().indexOf(widget);
    if (at >= 0 && at < link->keys.size())
        link->select_page(link->keys[at]);
}

} // namespace

void reveal_search_target(QWidget* target, QWidget* stop)
{
    for (QWidget* w = target; w && w != stop; w = w->parentWidget()) {
        // Reveals just what is explicitly hidden, so a section that is already open is left alone.
        if (Revealer* revealer = search_revealer(w); revealer && is_explicitly_hidden(w))
            revealer->reveal();
        select_sub_page_of(w);
    }
}

// Needs a target with a parent, which flash_search_target checks. Sharing that parent lets the
// target's geometry be used without mapping coordinates.
RowFlash::RowFlash(QWidget* target_) : QWidget(target_->parentWidget()), target(target_)
{
    setObjectName(QStringLiteral("SettingsSearchFlash"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    update_geometry();
    target_->installEventFilter(this);
    connect(target_, &QObject::destroyed, this, &QObject::deleteLater);

    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(1.0);
    animation_->setEndValue(0.0);
    animation_->setDuration(std::max(1, motion::effective_duration(kFlashFadeMs)));
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity = value.toDouble();
        update();
    });
    connect(animation_, &QVariantAnimation::finished, this, &QObject::deleteLater);
    // The animation is the timer's context object and a child of the flash, so a flash deleted
    // during the hold never has its fade started.
    QTimer::singleShot(kFlashHoldMs, animation_, [animation = animation_] { animation->start(); });
    show();
}

void RowFlash::update_geometry()
{
    if (!target || !parentWidget())
        return;
    const QRect rect = target->geometry();
    const int room_right = parentWidget()->width() - 1 - rect.right();
    // Limits the padding to the space inside the parent, equally on both sides. A target at x 4
    // and 100 wide in a parent of 200 has 96 free on the right, so the pad is 4, not 8.
    const int pad = std::max(0, std::min({dialog_px(kFlashPad), rect.x(), room_right}));
    setGeometry(rect.adjusted(-pad, 0, pad, 0));
    raise();
}

bool RowFlash::eventFilter(QObject* watched, QEvent* event)
{
    if (target && watched == target && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        update_geometry();
    return QWidget::eventFilter(watched, event);
}

void RowFlash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor line = parse_color(theme_tokens().accent);
    QColor fill = line;
    line.setAlphaF(static_cast<float>(opacity));
    fill.setAlphaF(static_cast<float>(opacity * kFillStrength));
    const double width = std::max(2, dialog_px(2));
    painter.setPen(QPen(line, width, Qt::SolidLine));
    painter.setBrush(fill);
    // A stroke is centred on its path; moving it in by half its width keeps the border from being
    // clipped at the widget's edge.
    const double inset = width / 2.0;
    const double radius = dialog_px(kFlashRadius);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

RowFlash* flash_search_target(QWidget* target)
{
    if (!target || !target->parentWidget())
        return nullptr;
    return new RowFlash(target);
}

} // namespace velqa
