#pragma once
// The kit's built-in icon set (each value names an SVG file under "svg/fluent_icons/"), the
// icon argument that kit buttons keep so that a theme change can re-tint it, and the accent
// colour of the annotation tools that the busy ring paints with. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>
#include <variant>

namespace velqa {

#define VELQA_FLUENT_ICONS(X)                                                                                          \
    X(CommandPrompt)                                                                                                   \
    X(Camera)                                                                                                          \
    X(Paste) X(Brush) X(Language) X(History) X(Application) X(Info) X(Delete) X(Close) X(CancelClose) X(CheckWhite)    \
        X(SparkleWhite) X(Save) X(Filter) X(DateTime) X(Send) X(Folder) X(Edit) X(Download) X(Palette) X(FontSize)     \
            X(Transparent) X(Certificate) X(Alignment) X(Document) X(PowerButton) X(Pin) X(Setting) X(StopWatch)       \
                X(Font) X(Layout) X(Search) X(Sync) X(Hide) X(People) X(Emoji) X(GitHub)

enum class FluentIcon {
#define VELQA_ICON_ENUM(name) name,
    VELQA_FLUENT_ICONS(VELQA_ICON_ENUM)
#undef VELQA_ICON_ENUM
};

QString fluent_icon_name(FluentIcon icon);
QString fluent_icon_path(FluentIcon icon);
QIcon fluent_icon(FluentIcon icon);
// Every value, in declaration order (for tables and tests).
const QList<FluentIcon>& all_fluent_icons();

using IconArg = std::variant<std::monostate, QIcon, FluentIcon, QString>;
inline bool is_empty_icon(const IconArg& icon)
{
    return std::holds_alternative<std::monostate>(icon);
}

// The accent colour of the annotation tools' appearance settings ("#40E0D0" until that
// subsystem plugs its source in with set_theme_color_source).
QColor theme_color();
void set_theme_color_source(std::function<QColor()> source);

} // namespace velqa
