#pragma once
// The kit's shared pieces that are not widgets: font families, fixed accent colours, the thin
// scroll-bar and multi-line text-edit sheets, tinted icons, the content-layer colour and the
// painters of the large frameless windows' backgrounds. GUI thread only.

#include "ui/kit/fluent_icon.h"

#include <QColor>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace velqa {

inline const QString ui_font_family_css =
    QStringLiteral("\"Segoe UI Variable Text\", \"Segoe UI\", \"Microsoft YaHei UI\", sans-serif");
inline const QString kit_accent = QStringLiteral("#6F8FAB");
inline const QString kit_accent_hover = QStringLiteral("#627F99");
inline const QString kit_accent_pressed = QStringLiteral("#526D85");

// The families of ui_font_family_css, in order, unquoted ("Segoe UI Variable Text", ...).
const QStringList& ui_font_families();
// The same families mapped onto installed ones, for QFont::setFamilies here.
QStringList installed_ui_font_families();

QString scroll_bar_style_sheet();
QString text_edit_style_sheet(const QWidget* widget);

QIcon tinted_icon(const QString& path, const QString& color);
QIcon tinted_fluent_icon(const IconArg* icon, const QString& color);
// How many tinted icons the cache holds now (it is emptied past 127).
int tinted_icon_cache_size();

QColor blended_surface_color();
void paint_window_surface(QWidget* window, int radius);
void paint_panel_window_frame(QWidget* window, int radius, const QRect& pane, int pane_radius);

} // namespace velqa
