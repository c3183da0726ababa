/*
 * Builds the title bar on top of the fluent one: it takes over the inherited icon and title
 * labels, paints a badge for the first and inserts the pin button to the left of the minimise
 * button. The colours come from a palette pointer that the bar and its pin each hold, starting at
 * the dark palette until set_palette hands both another. The palette is not copied, so it must
 * outlive the bar.
 */
#include "translation_ui/dashboard_title_bar.h"

#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace velqa {

namespace {

constexpr const char* kDashboardTitleContext = "TranslationDialog";

}

DashboardPinButton::DashboardPinButton(QWidget* parent)
    : TitleBarPinButton(parent), dashboard_palette(&DashboardPalette::dark())
{
}

std::pair<QColor, QColor> DashboardPinButton::state_colors() const
{
    // The order ranks the states: a checked pin keeps its accent colours while pressed or hovered,
    // and pressed wins over hovered.
    if (isChecked())
        return {parse_color(dashboard_palette->accent), dashboard_palette->accent_tint_color};
    if (isDown())
        return {parse_color(dashboard_palette->text), dashboard_palette->fill_hover_color};
    if (testAttribute(Qt::WA_UnderMouse))
        return {parse_color(dashboard_palette->text), dashboard_palette->fill_color};
    return {parse_color(dashboard_palette->text_2), QColor(0, 0, 0, 0)};
}

DashboardTitleBar::DashboardTitleBar(QWidget* window)
    : FluentTitleBar(window), dashboard_palette(&DashboardPalette::dark())
{
    // apply_theme and apply_scale touch inherited widgets only, so they can run before the pin
    // exists. build_logo needs logo_label set, and retranslate dereferences pin_button, so each
    // comes after its assignment.
    apply_theme();
    apply_scale();
    logo_label = icon_label;
    logo_label->setObjectName(QStringLiteral("appLogo"));
    logo_label->setAccessibleName(velqa::tr("Translation", kDashboardTitleContext));
    build_logo();
    name_label = title_label;
    name_label->setText(QStringLiteral("velqa"));
    name_label->setObjectName(QStringLiteral("appName"));
    pin_button = new DashboardPinButton(this);
    apply_dialog_scale(pin_button);
    pin_button->setObjectName(QStringLiteral("pinButton"));
    retranslate();
    layout->insertWidget(layout->indexOf(minimize_button), pin_button, 0);
}

void DashboardTitleBar::build_logo()
{
    const QIcon icon = load_svg_icon(svg_path(QStringLiteral("翻译.svg")));
    // Without the glyph the label shows the word itself, so the bar still says what it belongs to.
    if (icon.isNull()) {
        setIcon(QIcon());
        logo_label->setText(velqa::tr("Translation", kDashboardTitleContext));
        return;
    }
    QPixmap badge(64, 64);
    badge.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is made into an icon.
        QPainter painter(&badge);
        icon.paint(&painter, badge.rect().adjusted(8, 8, -8, -8));
        // The glyph keeps its shape and takes the badge's foreground colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(badge.rect(), parse_color(dashboard_palette->on_accent));
    }
    setIcon(QIcon(badge));
}

void DashboardTitleBar::apply_theme()
{
    for (TitleBarButton* button : {minimize_button, maximize_button, close_button}) {
        button->foreground_normal = parse_color(dashboard_palette->text_2);
        button->foreground_hover = parse_color(dashboard_palette->text);
        button->foreground_pressed = parse_color(dashboard_palette->text);
        button->background_normal = QColor(0, 0, 0, 0);
        button->background_hover = dashboard_palette->fill_hover_color;
        button->background_pressed = dashboard_palette->fill_color;
        button->update();
    }
    // The loop gave the close button the common colours; its hover pair is replaced afterwards, so
    // these lines must stay below it.
    close_button->foreground_hover = parse_color(dashboard_palette->on_accent);
    close_button->background_hover = parse_color(dashboard_palette->danger);
    close_button->update();
}

void DashboardTitleBar::apply_scale()
{
    layout->setContentsMargins(widget_px(this, 12), 0, 0, 0);
    title_label->setIndent(-1);
}

void DashboardTitleBar::retranslate()
{
    pin_button->setAccessibleName(velqa::tr("Toggle always on top", kDashboardTitleContext));
    const std::pair<TitleBarButton*, const char*> names[] = {
        {minimize_button, "Minimize"}, {maximize_button, "Maximize"}, {close_button, "Close"}};
    for (const auto& [button, name] : names) {
        button->setToolTip(QString());
        button->setAccessibleName(velqa::tr(name, kDashboardTitleContext));
    }
}

void DashboardTitleBar::set_palette(const DashboardPalette* next)
{
    dashboard_palette = next;
    pin_button->dashboard_palette = next;
    pin_button->update();
    apply_theme();
}

} // namespace velqa
