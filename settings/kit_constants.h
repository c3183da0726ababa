#pragma once
// Words and colours shared by the widget kit, the capture session, the annotation tools with
// their settings panels and the three tool bars. Built before main, never changed. The bars'
// layouts are the toolbar's own (toolbar/toolbar_layout_text.h).

#include <QColor>
#include <QString>
#include <QStringList>

namespace velqa {

// Widget kit
inline const QString KIT_ACCENT = QStringLiteral("#6F8FAB");
inline const QString KIT_ACCENT_HOVER = QStringLiteral("#627F99");
inline const QString KIT_ACCENT_PRESSED = QStringLiteral("#526D85");
inline const QString KIT_FONT_FAMILIES_CSS =
    QStringLiteral("\"Segoe UI Variable Text\", \"Segoe UI\", \"Microsoft YaHei UI\", sans-serif");

// Selection appearance of the capture session
inline const QString BORDER_WIDTH_SMALL = QStringLiteral("small");
inline const QString BORDER_WIDTH_MEDIUM = QStringLiteral("medium");
inline const QString BORDER_WIDTH_LARGE = QStringLiteral("large");
inline const QStringList BORDER_WIDTHS = {BORDER_WIDTH_SMALL, BORDER_WIDTH_MEDIUM, BORDER_WIDTH_LARGE};
inline const QString DEFAULT_BORDER_WIDTH = BORDER_WIDTH_SMALL;
inline const QString HANDLE_STYLE_ALL = QStringLiteral("all");
inline const QString HANDLE_STYLE_CORNERS = QStringLiteral("corners");
inline const QString HANDLE_STYLE_NONE = QStringLiteral("none");
inline const QStringList HANDLE_STYLES = {HANDLE_STYLE_ALL, HANDLE_STYLE_CORNERS, HANDLE_STYLE_NONE};

// Annotation tool words
inline const QString MOSAIC_MODE_FREEHAND = QStringLiteral("freehand");
inline const QString MOSAIC_MODE_RECT = QStringLiteral("rect");
inline const QString MOSAIC_STYLE_PIXELATE = QStringLiteral("pixelate");
inline const QString MOSAIC_STYLE_BLUR = QStringLiteral("blur");
inline const QString MOSAIC_STYLE_SMART_ERASE = QStringLiteral("smart_erase");
inline const QString HIGHLIGHTER_MODE_FREEHAND = QStringLiteral("freehand");
inline const QString NUMBER_STYLE_SOLID = QStringLiteral("solid");
inline const QString NUMBER_STYLE_HOLLOW_BG = QStringLiteral("hollow_bg");
inline const QString NUMBER_STYLE_HOLLOW_ALL = QStringLiteral("hollow_all");
inline const QString NUMBER_STYLE_NO_CIRCLE = QStringLiteral("no_circle");
inline const QString WATERMARK_LAYOUT_TILE = QStringLiteral("tile");
inline const QString WATERMARK_LAYOUT_DIAMOND = QStringLiteral("diamond");
inline const QString WATERMARK_LAYOUT_CENTER = QStringLiteral("center");
inline const QString WATERMARK_LINE_SOLID = QStringLiteral("solid");
inline const QString WATERMARK_LINE_DASH = QStringLiteral("dash");
inline const QString WATERMARK_LINE_NONE = QStringLiteral("none");

inline const QString ARROW_STYLE_SINGLE = QStringLiteral("single");
inline const QString ARROW_STYLE_DOUBLE = QStringLiteral("double");
inline const QString ARROW_STYLE_HOLLOW = QStringLiteral("hollow");
inline const QString ARROW_STYLE_LINE = QStringLiteral("line");
inline const QString ARROW_STYLE_LINE_DOUBLE = QStringLiteral("line_double");
inline const QString ARROW_STYLE_TRIANGLE = QStringLiteral("triangle");
inline const QString ARROW_STYLE_TRIANGLE_DOUBLE = QStringLiteral("triangle_double");
inline const QString ARROW_STYLE_BAR = QStringLiteral("bar");
inline const QString ARROW_STYLE_BAR_ARROW = QStringLiteral("bar_arrow");
inline const QStringList ARROW_STYLES = {
    ARROW_STYLE_SINGLE,      ARROW_STYLE_DOUBLE,   ARROW_STYLE_HOLLOW,          ARROW_STYLE_LINE,
    ARROW_STYLE_LINE_DOUBLE, ARROW_STYLE_TRIANGLE, ARROW_STYLE_TRIANGLE_DOUBLE, ARROW_STYLE_BAR,
    ARROW_STYLE_BAR_ARROW};
// Styles of the guide-line arrow of a number marker's label; the first is the start style.
inline const QStringList LABEL_ARROW_STYLES = {ARROW_STYLE_SINGLE, ARROW_STYLE_HOLLOW, ARROW_STYLE_LINE,
                                               ARROW_STYLE_TRIANGLE};

// Colours of the tool panels and the recording frame
inline const QStringList PRESET_COLORS = {QStringLiteral("#FF0000"), QStringLiteral("#FFFF00"),
                                          QStringLiteral("#00FF00"), QStringLiteral("#0000FF"),
                                          QStringLiteral("#000000"), QStringLiteral("#FFFFFF")};
inline const QColor PANEL_TEXT_COLOR{QStringLiteral("#2a3243")};
inline const QColor PANEL_MUTED_TEXT_COLOR{QStringLiteral("#6a7387")};
inline const QColor PANEL_GRADIENT_TOP{QStringLiteral("#fcfdff")};
inline const QColor PANEL_GRADIENT_BOTTOM{QStringLiteral("#eef2f8")};
inline const QColor NUMBER_STYLE_GLYPH_COLOR{QStringLiteral("#444444")};
inline const QColor ARROW_PREVIEW_COLOR{QStringLiteral("#444444")};
inline const QColor ARROW_PREVIEW_LINE_COLOR = ARROW_PREVIEW_COLOR;
inline const QColor MOSAIC_PREVIEW_DARK{QStringLiteral("#7a7a7a")};
inline const QColor MOSAIC_PREVIEW_LIGHT{QStringLiteral("#e8e8e8")};
inline const QColor TEXT_PREVIEW_COLOR{QStringLiteral("#444444")};
inline const QColor RECORD_FRAME_IDLE_COLOR{QStringLiteral("#2196F3")};
inline const QColor RECORD_FRAME_RECORDING_COLOR{QStringLiteral("#F44336")};
inline const QColor RECORD_FRAME_PAUSED_COLOR{QStringLiteral("#E5AD32")};

// Scrolling screenshot
inline const QString LONG_SCREENSHOT_LOG_TAG = QStringLiteral("LongStitch");

} // namespace velqa
