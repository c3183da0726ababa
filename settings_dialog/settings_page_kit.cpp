/*
 * Builds the shared widgets of a settings page and keeps their geometry in step with width and
 * scale. make_page_scroll comes first and gives the scroll area and the painted content; cards,
 * hint rows and titles go into that content. The wheel filter is installed last, once the combo
 * and spin boxes exist, because it searches the tree only once.
 */
#include "settings_dialog/settings_page_kit.h"

#include "settings_dialog/page_context.h"
#include "settings_dialog/search/search_tags.h"
#include "ui/color_text.h"
#include "ui/kit/labels.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWheelEvent>

namespace velqa {

SettingsCardGroup::SettingsCardGroup(const QString& title, QWidget* parent, const QString& category)
    : SettingCardGroup(title, parent, category)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void SettingsCardGroup::adjust_height()
{
    // The height follows the width alone. The base's fit to the layout's size hint would first
    // raise the minimum to the height of a default width, and that nested resize would win over
    // the fixed height below whenever cards wrap their descriptions.
    if (!card_layout || !main_layout) {
        // Without both layouts there is nothing to measure, so the base's own fit is used.
        SettingCardGroup::adjust_height();
        return;
    }
    const QMargins margins = main_layout->contentsMargins();
    const int title = title_label ? title_label->sizeHint().height() : 0;
    const int header = margins.top() + margins.bottom() + main_layout->spacing() + title;
    // For example, cards needing 180 at this width, margins of 0 and 0, spacing 12 and a title of
    // 28 give 180 + 40 = 220.
    setFixedHeight(card_layout->heightForWidth(width()) + header);
}

// A new width can wrap descriptions differently, so the height is worked out again after the base
// has handled the resize. Setting the height leaves the width alone, so the nested resize arrives
// at the same height and the recursion ends.
void SettingsCardGroup::resizeEvent(QResizeEvent* event)
{
    SettingCardGroup::resizeEvent(event);
    adjust_height();
}

ToggleSwitch::ToggleSwitch(QWidget* parent) : SwitchButton(parent) {}

WhiteCard::WhiteCard(QWidget* parent) : CardSurface(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

// Width 0 lets a layout squeeze the card as narrow as it needs. The height is the larger of the
// two minimums: an explicit 48 with a layout needing 70 gives 70.
QSize WhiteCard::minimumSizeHint() const
{
    const int own = minimumHeight();
    const int from_layout = layout() ? layout()->minimumSize().height() : 0;
    return {0, std::max(own, from_layout)};
}

// Returning true keeps the wheel from the watched control, so its value stays. The nearest scroll
// area above gets the event instead; with none above, the wheel is simply swallowed.
bool WheelPassThrough::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                QCoreApplication::sendEvent(area->viewport(), event);
                break;
            }
        }
    }
    // Accepted whatever the viewport answered, so the event is not offered to further parents.
    event->accept();
    return true;
}

void PageContent::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const SettingsPalette& palette = settings_palette();
    painter.fillRect(event->rect(), parse_color(palette.window_background));
    // Drawn second so that a translucent overlay tints the background; in the other order the
    // background would cover it.
    painter.fillRect(event->rect(), parse_color(palette.page_overlay));
}

// Without a context or stack, the area has no parent and keeps its default size, and the caller
// must take ownership.
PageScroll make_page_scroll(PageContext* context)
{
    QStackedWidget* stack = context ? context->page_stack() : nullptr;
    auto* area = new QScrollArea(stack);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea { border: none; background: transparent; }"));
    auto* content = new PageContent(area->viewport());
    set_class_style_sheet(content, QStringLiteral("background: transparent;"));
    // The content is also the connection's context object, so the connection ends with it and the
    // lambda cannot run on a deleted widget.
    QObject::connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, content,
                     [content] { content->update(); });
    if (stack) {
        // A page built while hidden already has its final width at its first paint.
        area->resize(stack->size());
        // Qt holds back the resize event of a hidden widget until it is shown. Sending it by hand
        // lets the area lay out its viewport now, so the size read below is the final one.
        QResizeEvent resize(stack->size(), QSize(-1, -1));
        QCoreApplication::sendEvent(area, &resize);
        content->resize(area->viewport()->size());
    }
    return {area, content};
}

int page_bottom_margin()
{
    return dialog_px(24);
}

QWidget* make_hint_row(QWidget* parent, const QString& text)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(dialog_px(4), 0, 0, 0);
    layout->setSpacing(dialog_px(8));
    auto* badge = new IconBadge(FluentIcon::Info, QString(), row, 16, 14);
    layout->addWidget(badge, 0, Qt::AlignTop);
    QString shown = text;
    // The badge already shows an icon, so the bulb in the text would be a second one.
    shown.remove(QStringLiteral("💡"));
    auto* label = new CaptionLabel(shown, row);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

IconArg resolve_icon(const IconArg& icon)
{
    // Only the text alternative is a file name that needs a path.
    if (const auto* name = std::get_if<QString>(&icon))
        return IconArg(svg_path(*name));
    return icon;
}

QLabel* make_search_title_label(QWidget* owner, const QString& text)
{
    auto* label = new PlainLabel(text, owner);
    apply_text_style(label, 14, false, QStringLiteral("font-weight: 500;"), false);
    set_search_labels(owner, label);
    return label;
}

// The size hint is already in pixels, so only the two given lengths are scaled. At a scale of one,
// a minimum of 80, a hint of 90 and an extra of 20 give max(80, 110) = 110.
void fit_min_width(QWidget* widget, int minimum, int extra)
{
    widget->setMinimumWidth(std::max(dialog_px(minimum), widget->sizeHint().width() + dialog_px(extra)));
}

// The root owns the one filter shared by all boxes. Boxes added later are not covered, and a
// second call would install another filter on the same ones.
void install_wheel_pass_through(QWidget* root)
{
    auto* filter = new WheelPassThrough(root);
    for (QComboBox* combo : root->findChildren<QComboBox*>())
        combo->installEventFilter(filter);
    for (QAbstractSpinBox* spin : root->findChildren<QAbstractSpinBox*>())
        spin->installEventFilter(filter);
}

} // namespace velqa
