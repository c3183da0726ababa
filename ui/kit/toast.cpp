#include "ui/kit/toast.h"

#include "ui/kit/kit_style.h"
#include "ui/kit/motion.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {
namespace {

QString single_line(const QString& text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(spaces, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

} // namespace

Toast::Toast(const QString& text)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    label_ = new PlainLabel(this);
    label_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    const UIThemeTokens& t = theme_tokens();
    label_->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: %4px; "
                       "padding: %5px %6px; font: %7px %8; }")
            .arg(t.flyout_fill, t.text_primary, t.surface_stroke)
            .arg(dialog_px(8))
            .arg(dialog_px(6))
            .arg(dialog_px(12))
            .arg(dialog_px(13))
            .arg(ui_font_family_css));
    anchor_ = QCursor::pos();
    place(text);
    const int duration = motion::effective_duration(kFadeDuration);
    if (duration <= 0) {
        show();
        return;
    }
    setWindowOpacity(0.0);
    show();
    auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QString Toast::shown_text() const
{
    return label_->text();
}

QPoint Toast::placement(const QPoint& anchor, const QSize& size, const QRect& available, int margin)
{
    int x = std::min(anchor.x() + margin, available.right() - size.width());
    x = std::max(x, available.left());
    int y = anchor.y() + margin;
    if (anchor.y() + margin + size.height() > available.bottom())
        y = anchor.y() - size.height() - margin;
    y = std::max(y, available.top());
    return {x, y};
}

void Toast::place(const QString& text)
{
    label_->ensurePolished();
    const QString line = single_line(text);
    label_->setText(label_->fontMetrics().elidedText(line, Qt::ElideRight, dialog_px(360)));
    adjustSize();
    QScreen* screen = QGuiApplication::screenAt(anchor_);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(placement(anchor_, size(), screen->availableGeometry(), dialog_px(16)));
}

void Toast::show_text(const QString& text)
{
    place(text);
    schedule_fade_out();
}

void Toast::set_text(const QString& text)
{
    place(text);
}

void Toast::schedule_fade_out()
{
    if (fade_scheduled_)
        return;
    fade_scheduled_ = true;
    QTimer::singleShot(kLifeTime, this, &Toast::fade_out);
}

void Toast::fade_out()
{
    auto* animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(std::max(motion::effective_duration(kFadeDuration), 1));
    connect(animation, &QPropertyAnimation::finished, this, &QWidget::close);
    animation->start();
}

Toast* show_toast(const QString& text)
{
    auto* toast = new Toast(text);
    toast->schedule_fade_out();
    return toast;
}

void show_toast_soon(const QString& text)
{
    // A frame of a 60 Hz screen: the readers' requests and their answers pass through the display
    // server in about a millisecond, or a few while it repaints the screen.
    constexpr int kSoonMs = 16;
    QTimer::singleShot(kSoonMs, QCoreApplication::instance(), [text] { show_toast(text); });
}

} // namespace velqa
