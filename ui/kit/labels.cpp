/*
 * Builds text labels whose colour and pixel size come from the theme and the widget's scale, set
 * through a style sheet. Each constructor applies the sheet once and hands follow_theme a callback
 * that applies it again. CaptionLabel also remembers its last two measured heights.
 */
#include "ui/kit/labels.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QEvent>

namespace velqa {
namespace {

void apply_label_sheet(QLabel* label, const QString& color, int pixel_size)
{
    // Each arg call fills the lowest place left, so the order must be colour, size, family.
    set_class_style_sheet(label, QStringLiteral("background: transparent; color: %1; font: %2px %3;")
                                     .arg(color)
                                     .arg(pixel_size)
                                     .arg(ui_font_family_css));
}

} // namespace

BodyLabel::BodyLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // Plain unless the owner asks for markup: see PlainLabel.
    setTextFormat(Qt::PlainText);
    setText(text);
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
}

void BodyLabel::_apply_theme()
{
    apply_label_sheet(this, theme_tokens().text_primary, widget_px(this, 14));
}

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    _apply_theme();
    follow_theme(this, [this] { _apply_theme(); });
    setWordWrap(true);
    // Ignored lets a layout disregard the text's own width, so a long caption wraps instead of
    // widening its window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CaptionLabel::_apply_theme()
{
    apply_label_sheet(this, theme_tokens().text_secondary, widget_px(this, 12));
}

int CaptionLabel::heightForWidth(int width) const
{
    const QString current = text();
    const bool wrap = wordWrap();
    for (const HeightEntry& entry : height_cache_)
        if (entry.width == width && entry.word_wrap == wrap && entry.text == current)
            return entry.height;
    const int height = QLabel::heightForWidth(width);
    height_cache_[next_entry_] = {current, width, height, wrap};
    // Flips between 0 and 1, so the older entry is overwritten: after widths 200 and 300, width
    // 250 replaces 200.
    next_entry_ = 1 - next_entry_;
    return height;
}

void CaptionLabel::changeEvent(QEvent* event)
{
    // The font is not part of the cache key, so heights measured with the old one must be dropped
    // here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        for (HeightEntry& entry : height_cache_)
            entry = HeightEntry{};
    QLabel::changeEvent(event);
}

} // namespace velqa
