/*
 * Dims a window and shows a note over it. The constructor builds and styles the note, then
 * subscribes to theme changes and to the window's events. From then on a resize of the window
 * reaches cover through eventFilter, and a theme change reaches restyle. The dim colour is not
 * stored: paintEvent reads it from the theme at each repaint.
 */
#include "clipboard/manage/busy_veil.h"

#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QColor>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

// Enough to mark every control beneath as out of reach, little enough to leave it readable.
constexpr int kVeilAlpha = 150;

} // namespace

BusyVeil::BusyVeil(QWidget* window, const QString& text) : QWidget(window), label_(new PlainLabel(text, this))
{
    setObjectName(QStringLiteral("ManageBusyVeil"));
    setAttribute(Qt::WA_NoSystemBackground);
    label_->setObjectName(QStringLiteral("ManageBusyNote"));
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(dialog_px(24), dialog_px(56), dialog_px(24), dialog_px(24));
    layout->addWidget(label_);
    // The stretch takes the spare height, which holds the note near the top instead of centring
    // it.
    layout->addStretch();
    restyle();
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { restyle(); });
    // The window is also the parent and must not be null; Qt drops the filter when this widget is
    // destroyed.
    window->installEventFilter(this);
    cover();
    show();
    raise();
}

bool BusyVeil::eventFilter(QObject* watched, QEvent* event)
{
    // The window already has its new size when this event comes, so cover can read it directly.
    if (watched == parent() && event->type() == QEvent::Resize)
        cover();
    return QWidget::eventFilter(watched, event);
}

void BusyVeil::paintEvent(QPaintEvent*)
{
    QColor dim(theme_tokens().window_background);
    dim.setAlpha(kVeilAlpha);
    QPainter(this).fillRect(rect(), dim);
}

void BusyVeil::cover()
{
    setGeometry(parentWidget()->rect());
}

void BusyVeil::restyle()
{
    const UIThemeTokens& tokens = theme_tokens();
    label_->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; color: %2; background: %3; "
                                         "border: 1px solid %4; border-radius: %5px; padding: %6px;")
                              .arg(dialog_px(14))
                              .arg(tokens.text_primary, tokens.card_fill, tokens.card_stroke)
                              .arg(dialog_px(6))
                              .arg(dialog_px(10)));
    // The style sheet touches only the label; the dim layer needs its own repaint to take the new
    // colour.
    update();
}

} // namespace velqa::clipboard
