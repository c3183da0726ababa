/*
 * Builds labels whose style sheets are composed from the current theme's colours and scaled pixel
 * sizes. The hint and section labels go through style_with_theme, which styles once and again on
 * each theme_changed. The hint label also keeps the height its wrapped text needs at its present
 * width and reports it as its size hint, so the layout gives it that height.
 */
#include "clipboard/manage/hint_label.h"

#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/themed_text_styles.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QEvent>
#include <QLabel>
#include <QVariantList>

namespace velqa::clipboard {

namespace {

// The property the form pages keep their text styles in, so a page-wide restyle finds these too.
const char* const kTextSpecProperty = "_ui_theme_text_spec";

// The form pages' text style: a caption in the secondary colour, or body text in the primary
// colour, optionally semibold, with an extra rule.
void apply_label_style(QLabel* label, int size, bool bold, const QString& extra, bool caption)
{
    label->setProperty(kTextSpecProperty, QVariantList{size, bold, extra, caption});
    const UIThemeTokens& tokens = theme_tokens();
    const QString extra_part = extra.isEmpty() ? QString() : QStringLiteral(" ") + extra;
    const QString sheet =
        caption ? QStringLiteral("font-size: %1px; color: %2; background: transparent;%3")
                      .arg(dialog_px(size))
                      .arg(tokens.text_secondary, extra_part)
                : QStringLiteral("font-size: %1px; color: %2; background: transparent;%3%4")
                      .arg(dialog_px(size))
                      .arg(tokens.text_primary, bold ? QStringLiteral(" font-weight: 600;") : QString(), extra_part);
    // Setting a sheet makes Qt restyle the widget and send it a StyleChange, so an equal sheet is
    // skipped.
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

void style_with_theme(QLabel* label, int size, bool bold, const QString& extra, bool caption)
{
    apply_label_style(label, size, bold, extra, caption);
    // The label is the connection's context object, so the connection ends with the label and the
    // captured pointer is not used after that.
    QObject::connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, label,
                     [label, size, bold, extra, caption] { apply_label_style(label, size, bold, extra, caption); });
}

class HintLabel : public PlainLabel {
  public:
    explicit HintLabel(const QString& text) : PlainLabel(text) {}

    QSize sizeHint() const override { return with_cached_height(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return with_cached_height(QLabel::minimumSizeHint()); }

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        track_height();
    }

    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            track_height();
    }

  private:
    // Until a height has been measured, cached_height_ is -1 and QLabel's own hint passes through
    // unchanged.
    QSize with_cached_height(QSize size) const
    {
        if (cached_height_ > 0)
            size.setHeight(cached_height_);
        return size;
    }

    // A wrapped label's height depends on its width, which the layout learns only after sizing.
    void track_height()
    {
        const int height = heightForWidth(width());
        // heightForWidth gives -1 when a label has no height for width, which must not replace a
        // good value. Asking for a new layout only when the height differs also ends the cycle of
        // resize, updateGeometry and resize.
        if (height > 0 && height != cached_height_) {
            cached_height_ = height;
            updateGeometry();
        }
    }

    int cached_height_ = -1;
};

} // namespace

QLabel* make_hint_label(const QString& text)
{
    auto* label = new HintLabel(text);
    label->setWordWrap(true);
    // With a Fixed vertical policy the hint's height is the exact height, so the cached value
    // decides it.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    style_with_theme(label, 12, false, {}, true);
    return label;
}

// The label has no parent yet; the caller's layout gives it one.
QLabel* make_section_label(const QString& text, bool gap_above)
{
    auto* label = new PlainLabel(text);
    label->setContentsMargins(0, gap_above ? dialog_px(12) : 0, 0, dialog_px(2));
    style_with_theme(label, 14, true, QStringLiteral("font-family: %1;").arg(ui_font_family_css), false);
    return label;
}

QLabel* make_styled_label(QWidget* parent, int size, bool caption, const QString& extra, bool bold)
{
    auto* label = new PlainLabel(parent);
    apply_text_style(label, size, bold, extra, caption);
    return label;
}

} // namespace velqa::clipboard
