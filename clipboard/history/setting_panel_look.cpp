#include "clipboard/history/setting_panel_look.h"

#include "ui/ui_scale_manager.h"

#include <utility>

namespace velqa::clipboard {

namespace {

// One rule a line; the words in braces are filled by apply order in panel_style_sheet.
const char* const kPanelSheet =
    "QFrame#clipboardSettingPanel { background: {ground}; }\n"
    "QLabel { color: {label}; background: transparent; }\n"
    "QLabel#panelSwitchLabel, QLabel#panelValue { color: {text}; }\n"
    "QFrame#panelWell { background: {well}; border: none; border-radius: {r6}px; }\n"
    "QFrame#panelSeparator, QFrame#panelDivider { background: {border}; border: none; }\n"
    "QPushButton#panelStep { background: transparent; border: none; border-radius: {r4}px; color: {text}; "
    "padding: 0; }\n"
    "QPushButton#panelStep:hover { background: {raised}; }\n"
    "QPushButton#panelStep:disabled { color: {faint}; }\n"
    "QPushButton#panelSegment { background: transparent; border: 1px solid transparent; border-radius: {r4}px; "
    "color: {label}; padding: 0; }\n"
    "QPushButton#panelSegment:hover:!checked { color: {text}; }\n"
    "QPushButton#panelSegment:checked { background: {raised}; border-color: {raised_edge}; color: {picked}; "
    "font-weight: 600; }\n"
    "QPushButton#panelStep:focus, QPushButton#panelSegment:focus { border: 1px dotted {accent}; }\n"
    "QSlider { background: transparent; }\n"
    "QSlider::groove:horizontal { height: {groove}px; background: {slider_track}; border-radius: {groove_r}px; }\n"
    "QSlider::sub-page:horizontal { background: {accent}; border-radius: {groove_r}px; }\n"
    "QSlider::handle:horizontal { width: {knob}px; height: {knob}px; margin: -{knob_margin}px 0; "
    "border-radius: {knob_r}px; border: 1px solid {knob_edge};\n"
    "background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 {accent}, stop:0.42 {accent}, "
    "stop:0.52 {knob_fill}, stop:1 {knob_fill}); }\n";

} // namespace

QColor with_alpha(QColor c, double a)
{
    c.setAlphaF(static_cast<float>(a));
    return c;
}

PanelPalette panel_palette(const Theme& theme)
{
    const ThemeColors& c = theme.colors;
    const QColor background(c.background);
    const bool light = background.lightness() >= 128;
    PanelPalette p;
    p.ground = background;
    p.border = QColor(c.border);
    p.label = QColor(c.text_secondary);
    p.text = QColor(c.text_primary);
    p.faint = QColor(c.text_tertiary);
    p.accent = QColor(c.accent);
    p.picked = light ? QColor(c.text_accent) : QColor(Qt::white);
    p.well = light ? QColor(c.background_tertiary) : background.lighter(125);
    p.raised = light ? QColor(Qt::white) : QColor(c.hover);
    p.slider_track = light ? QColor(c.border) : QColor(c.hover);
    p.knob_fill = light ? QColor(Qt::white) : QColor(QStringLiteral("#45454A"));
    return p;
}

QString panel_style_sheet(const Theme& theme)
{
    const PanelPalette p = panel_palette(theme);
    const auto hex = [](const QColor& color) { return color.name(QColor::HexArgb); };
    const int groove = ui_px(4);
    const int knob = ui_px(16);
    const std::pair<const char*, QString> fills[] = {
        {"{ground}", hex(p.ground)},
        {"{label}", hex(p.label)},
        {"{text}", hex(p.text)},
        {"{well}", hex(p.well)},
        {"{border}", hex(p.border)},
        {"{raised}", hex(p.raised)},
        {"{raised_edge}", hex(with_alpha(p.text, 0.10))},
        {"{faint}", hex(p.faint)},
        {"{picked}", hex(p.picked)},
        {"{accent}", hex(p.accent)},
        {"{slider_track}", hex(p.slider_track)},
        {"{knob_fill}", hex(p.knob_fill)},
        {"{knob_edge}", hex(with_alpha(p.text, 0.22))},
        {"{r6}", QString::number(ui_px(6))},
        {"{r4}", QString::number(ui_px(4))},
        {"{groove}", QString::number(groove)},
        {"{groove_r}", QString::number(groove / 2)},
        {"{knob}", QString::number(knob)},
        {"{knob_margin}", QString::number((knob - groove) / 2)},
        {"{knob_r}", QString::number(knob / 2)},
    };
    QString sheet = QString::fromLatin1(kPanelSheet);
    for (const auto& [word, value] : fills)
        sheet.replace(QLatin1String(word), value);
    return sheet;
}

} // namespace velqa::clipboard
