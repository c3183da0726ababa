#include "ui/kit/themed_text_styles.h"

#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QVariant>
#include <QWidget>

namespace velqa {

namespace {

constexpr const char* kTextSpecProperty = "_ui_theme_text_spec";

bool dark_theme()
{
    return theme_tokens().mode == 2;
}

} // namespace

const SettingsPalette& settings_palette()
{
    static const SettingsPalette light{QStringLiteral("rgba(0, 0, 0, 0.894)"),
                                       QStringLiteral("rgba(0, 0, 0, 0.606)"),
                                       QStringLiteral("#F3F3F3"),
                                       QStringLiteral("rgba(255, 255, 255, 0.5)"),
                                       QStringLiteral("#FFFFFF"),
                                       QStringLiteral("rgba(0, 0, 0, 0.162)"),
                                       QStringLiteral("#F0F0F0")};
    static const SettingsPalette dark{QStringLiteral("#FFFFFF"), QStringLiteral("rgba(255, 255, 255, 0.786)"),
                                      QStringLiteral("#202020"), QStringLiteral("rgba(58, 58, 58, 0.3)"),
                                      QStringLiteral("#2C2C2C"), QStringLiteral("rgba(255, 255, 255, 0.0698)"),
                                      QStringLiteral("#383838")};
    return dark_theme() ? dark : light;
}

void apply_text_style(QWidget* widget, int size, bool bold, const QString& extra, bool caption)
{
    widget->setProperty(kTextSpecProperty, QVariantList{size, bold, extra, caption});
    const QString extra_part = extra.isEmpty() ? QString() : QStringLiteral(" ") + extra;
    const SettingsPalette& palette = settings_palette();
    QString sheet;
    if (caption) {
        sheet = QStringLiteral("font-size: %1px; color: %2; background: transparent;%3")
                    .arg(dialog_px(size))
                    .arg(palette.text_secondary, extra_part);
    } else {
        sheet = QStringLiteral("font-size: %1px; color: %2; background: transparent;%3%4")
                    .arg(dialog_px(size))
                    .arg(palette.text_primary, bold ? QStringLiteral(" font-weight: 600;") : QString(), extra_part);
    }
    set_style_sheet_if_changed(widget, sheet);
}

void reapply_text_style(QWidget* widget)
{
    const QVariantList spec = widget->property(kTextSpecProperty).toList();
    if (spec.size() == 4)
        apply_text_style(widget, spec[0].toInt(), spec[1].toBool(), spec[2].toString(), spec[3].toBool());
}

void reapply_text_styles(QWidget* root)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets)
        reapply_text_style(widget);
}

QString settings_menu_style_sheet()
{
    const SettingsPalette& palette = settings_palette();
    return QStringLiteral("QMenu {\n"
                          "    background-color: %1;\n"
                          "    color: %2;\n"
                          "    border: 1px solid %3;\n"
                          "    border-radius: %4px;\n"
                          "    padding: %5px 0;\n"
                          "}\n"
                          "QMenu::item {\n"
                          "    padding: %6px %7px;\n"
                          "    font-size: %8px;\n"
                          "    color: %2;\n"
                          "    background: transparent;\n"
                          "}\n"
                          "QMenu::item:selected {\n"
                          "    background-color: %9;\n"
                          "}")
        .arg(palette.menu_surface, palette.text_primary, palette.menu_border)
        .arg(dialog_px(6))
        .arg(dialog_px(4))
        .arg(dialog_px(6))
        .arg(dialog_px(20))
        .arg(dialog_px(14))
        .arg(palette.menu_selection);
}

} // namespace velqa
