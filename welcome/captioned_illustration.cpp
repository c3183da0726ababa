/*
 * Stacks a demonstration and its caption between two stretches, and refreshes the caption's text
 * and style on request; until build_with has made the caption, those refreshes skip it.
 */
#include "welcome/captioned_illustration.h"

#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "welcome/looping_demo.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velqa {

void CaptionedIllustration::build_with(welcome_demo::LoopingDemo* looping, const QMargins& margins, int caption_size)
{
    layout()->setContentsMargins(dialog_px(margins.left()), dialog_px(margins.top()), dialog_px(margins.right()),
                                 dialog_px(margins.bottom()));
    // The cast holds because the IllustrationArea constructor installs a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addStretch();
    demo = looping;
    column->addWidget(looping);
    caption = new PlainLabel(caption_text(), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    set_welcome_text_style(caption, QStringLiteral("muted"), caption_size, 400);
    column->addWidget(caption);
    column->addStretch();
}

// Asks caption_text() again, so wording that changed since build_with reaches the label.
void CaptionedIllustration::update_caption()
{
    if (caption)
        caption->setText(caption_text());
}

void CaptionedIllustration::apply_theme()
{
    IllustrationArea::apply_theme();
    if (caption)
        apply_welcome_text_style(caption);
}

} // namespace velqa
