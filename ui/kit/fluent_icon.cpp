#include "ui/kit/fluent_icon.h"

#include "ui/svg_icons.h"

namespace velqa {
namespace {

std::function<QColor()>& theme_color_source()
{
    static std::function<QColor()> source;
    return source;
}

} // namespace

QString fluent_icon_name(FluentIcon icon)
{
    switch (icon) {
#define VELQA_ICON_NAME(name)                                                                                          \
    case FluentIcon::name:                                                                                             \
        return QStringLiteral(#name);
        VELQA_FLUENT_ICONS(VELQA_ICON_NAME)
#undef VELQA_ICON_NAME
    }
    return {};
}

const QList<FluentIcon>& all_fluent_icons()
{
    static const QList<FluentIcon> icons = {
#define VELQA_ICON_LIST(name) FluentIcon::name,
        VELQA_FLUENT_ICONS(VELQA_ICON_LIST)
#undef VELQA_ICON_LIST
    };
    return icons;
}

QString fluent_icon_path(FluentIcon icon)
{
    return resource_path(QStringLiteral("svg/fluent_icons/") + fluent_icon_name(icon) + QStringLiteral(".svg"));
}

QIcon fluent_icon(FluentIcon icon)
{
    return load_svg_icon(fluent_icon_path(icon));
}

QColor theme_color()
{
    const auto& source = theme_color_source();
    return source ? source() : QColor(QStringLiteral("#40E0D0"));
}

void set_theme_color_source(std::function<QColor()> source)
{
    theme_color_source() = std::move(source);
}

} // namespace velqa
