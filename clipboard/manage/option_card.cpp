#include "clipboard/manage/option_card.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace velqa::clipboard {

namespace {

constexpr int kColumns = 4;

QFont card_font(const QWidget* widget, int pixel_size)
{
    QFont font = widget->font();
    font.setFamilies(installed_ui_font_families());
    font.setPixelSize(pixel_size);
    return font;
}

QString icon_paths(const QString& key)
{
    const auto path = [](const char* d) { return QStringLiteral("<path d=\"%1\"/>").arg(QLatin1String(d)); };
    if (key == group_type_key_file())
        return path("M13 2 4 14h7l-1 8 9-12h-7z");
    if (key == group_type_key_hidden())
        return path("M3 3l18 18") +
               path("M10.6 6.1A10 10 0 0 1 12 6c5 0 9 6 9 6a15 15 0 0 1-3.2 3.7M6.6 6.7C4 8.5 3 12 3 12s4 6 9 6c1.4 0 "
                    "2.7-.3 3.9-.8") +
               path("M9.9 9.9a3 3 0 0 0 4.2 4.2");
    if (key == group_type_key_filter())
        return path("M3 5h18l-7 8v6l-4 2v-8z");
    return path("M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z");
}

QHash<QString, QSvgRenderer*>& renderers()
{
    static QHash<QString, QSvgRenderer*> cache;
    return cache;
}

QSvgRenderer* renderer_for(const QString& key, const QString& color_name)
{
    QSvgRenderer*& renderer = renderers()[key + color_name];
    if (!renderer) {
        const QString svg =
            QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                           "stroke=\"%1\" stroke-width=\"2.2\" stroke-linecap=\"round\" "
                           "stroke-linejoin=\"round\">%2</svg>")
                .arg(color_name, icon_paths(key));
        // Parented to the application: the cache lives as long as the program does.
        renderer = new QSvgRenderer(svg.toUtf8(), qApp);
    }
    return renderer;
}

} // namespace

const QString& group_type_key_normal()
{
    static const QString key = QStringLiteral("normal");
    return key;
}

const QString& group_type_key_file()
{
    static const QString key = QStringLiteral("file");
    return key;
}

const QString& group_type_key_hidden()
{
    static const QString key = QStringLiteral("hidden");
    return key;
}

const QString& group_type_key_filter()
{
    static const QString key = QStringLiteral("filter");
    return key;
}

void render_group_type_icon(QPainter* painter, const QRectF& target, const QString& icon_key, const QColor& color)
{
    renderer_for(icon_key, color.name(QColor::HexRgb))->render(painter, target);
}

int group_type_icon_renderer_count()
{
    return int(renderers().size());
}

OptionCard::OptionCard(const QString& title, const QString& description, const QString& icon_key, QWidget* parent)
    : QAbstractButton(parent), title_(title), description_(description), icon_key_(icon_key)
{
    setText(title);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { update(); });
}

QSize OptionCard::sizeHint() const
{
    return {dialog_px(150), dialog_px(62)};
}

QSize OptionCard::minimumSizeHint() const
{
    return {dialog_px(96), dialog_px(62)};
}

void OptionCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QAbstractButton::changeEvent(event);
}

void OptionCard::paintEvent(QPaintEvent*)
{
    const UIThemeTokens& tokens = theme_tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = dialog_pxf(4);
    const bool enabled = isEnabled();
    const bool checked = isChecked();
    const bool hovered = enabled && underMouse();
    const double pen_width = checked ? dialog_pxf(2) : 1.0;
    const QRectF card(pen_width / 2, pen_width / 2, width() - pen_width, height() - pen_width);

    painter.setPen(Qt::NoPen);
    painter.setBrush(parse_color(tokens.card_fill));
    painter.drawRoundedRect(card, radius, radius);
    if (hovered && !checked) {
        painter.setBrush(parse_color(tokens.subtle_fill_hover));
        painter.drawRoundedRect(card, radius, radius);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(checked ? parse_color(tokens.accent) : parse_color(tokens.card_stroke), pen_width,
                        Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRoundedRect(card, radius, radius);

    QRectF content(card.x() + dialog_px(16), card.y() + dialog_px(11), card.width() - 2 * dialog_px(16),
                   card.height() - 2 * dialog_px(11));
    const QColor primary = parse_color(enabled ? tokens.text_primary : tokens.text_disabled);
    if (!icon_key_.isEmpty()) {
        const int side = dialog_px(20);
        const QRectF icon(content.x(), content.y() + content.height() / 2 - side / 2.0, side, side);
        render_group_type_icon(&painter, icon, icon_key_, primary);
        // The text starts beside the icon; the right edge stays, so the text box narrows.
        content.setLeft(icon.right() + dialog_px(14));
    }
    const int text_width = int(content.width());
    const double half = content.height() / 2;

    const QFont title_font = card_font(this, dialog_px(14));
    painter.setFont(title_font);
    painter.setPen(primary);
    painter.drawText(QRectF(content.left(), content.top(), text_width, half), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title_font).elidedText(title_, Qt::ElideRight, text_width));
    const QFont description_font = card_font(this, dialog_px(12));
    painter.setFont(description_font);
    painter.setPen(parse_color(enabled ? tokens.text_secondary : tokens.text_disabled));
    painter.drawText(QRectF(content.left(), content.top() + half, text_width, half), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(description_font).elidedText(description_, Qt::ElideRight, text_width));
}

CardGrid::CardGrid(const QList<QWidget*>& cards, QWidget* parent)
    : QWidget(parent), cards_(cards), spacing_(dialog_px(10))
{
    for (QWidget* card : cards_)
        card->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QList<QWidget*> visible = visible_cards();
    const int rows = (int(visible.size()) + kColumns - 1) / kColumns;
    setFixedHeight(rows * card_height(visible) + std::max(0, rows - 1) * spacing_);
}

QList<QWidget*> CardGrid::visible_cards() const
{
    QList<QWidget*> visible;
    for (QWidget* card : cards_)
        if (!card->isHidden())
            visible << card;
    return visible;
}

int CardGrid::card_height(const QList<QWidget*>& visible) const
{
    int height = 0;
    for (const QWidget* card : visible)
        height = std::max(height, card->sizeHint().height());
    return height;
}

int CardGrid::preferred_card_width() const
{
    int preferred = 0;
    const QFontMetrics title_metrics(card_font(this, dialog_px(14)));
    const QFontMetrics description_metrics(card_font(this, dialog_px(12)));
    for (const QWidget* widget : visible_cards()) {
        const auto* card = qobject_cast<const OptionCard*>(widget);
        if (!card)
            continue;
        const int text = std::max(description_metrics.horizontalAdvance(card->description()),
                                  title_metrics.horizontalAdvance(card->title()));
        preferred =
            std::max(preferred, 2 * dialog_px(16) + 4 + (card->icon_key().isEmpty() ? 0 : dialog_px(34)) + text);
    }
    return preferred;
}

void CardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QList<QWidget*> visible = visible_cards();
    const int count = int(visible.size());
    int columns = std::max(1, std::min(count, kColumns));
    // Cards too narrow for their texts go two to a row; one column would waste the form's width.
    if ((width() - (columns - 1) * spacing_) / columns < preferred_card_width())
        columns = std::min(columns, 2);
    const int card_width = (width() - (columns - 1) * spacing_) / columns;
    const int height = card_height(visible);
    for (int i = 0; i < count; ++i)
        visible[i]->setGeometry((i % columns) * (card_width + spacing_), (i / columns) * (height + spacing_),
                                card_width, height);
    const int rows = (count + columns - 1) / columns;
    const int wanted = rows * height + std::max(0, rows - 1) * spacing_;
    if (this->height() != wanted)
        setFixedHeight(wanted);
}

QSize CardGrid::sizeHint() const
{
    return {kColumns * dialog_px(150), height()};
}

QSize CardGrid::minimumSizeHint() const
{
    return {2 * dialog_px(96) + spacing_, height()};
}

} // namespace velqa::clipboard
