#include "toolbar/translation_strip.h"

#include "toolbar/toolbar_context.h"
#include "toolbar/translation_panel.h"
#include "ui/kit/busy_indicators.h"

#include <QPushButton>

namespace velqa {

TranslationStrip::TranslationStrip(ToolbarContext& context, QObject* parent) : QObject(parent), context_(context) {}

BusyRing* TranslationStrip::busy_ring()
{
    QAbstractButton* translate = context_.button(QStringLiteral("screenshot_translate"));
    if (translate == nullptr)
        return nullptr;
    if (busy_ring_ == nullptr)
        busy_ring_ = new BusyRing(translate);
    return busy_ring_;
}

void TranslationStrip::set_translation_mode(bool on)
{
    translation_mode_ = on;
    translated_layer_shown_ = on;
    if (auto* translate = qobject_cast<QPushButton*>(context_.button(QStringLiteral("screenshot_translate")))) {
        translate->setCheckable(on);
        translate->setChecked(on);
    }
    if (!on || context_.current_tool.isEmpty())
        update_translation_panel();
    else
        context_.frame.set_current_tool(QStringLiteral("cursor"), false);
}

void TranslationStrip::toggle_translation_layer()
{
    if (!translation_mode_)
        return;
    if (!context_.current_tool.isEmpty()) {
        translated_layer_shown_ = true;
        context_.frame.set_current_tool(QStringLiteral("cursor"), false);
    } else {
        translated_layer_shown_ = !translated_layer_shown_;
        update_translation_panel();
    }
    if (auto* translate = qobject_cast<QPushButton*>(context_.button(QStringLiteral("screenshot_translate"))))
        translate->setChecked(true);
}

TranslationPanel* TranslationStrip::translation_panel()
{
    if (translation_panel_ == nullptr) {
        translation_panel_ = new TranslationPanel(context_.popup_parent());
        context_.setup_popup_window(translation_panel_);
        translation_panel_->hide();
        connect(translation_panel_, &TranslationPanel::resized, this, [this] {
            if (translation_panel_->isVisible())
                context_.frame.place_popup(translation_panel_, false);
        });
    }
    return translation_panel_;
}

// The strip shows while a translation is painted over the image, no drawing tool is active and
// the translate button has not put it away, where the tool settings panels would otherwise stand.
// Which layer shows is the strip's own toggle, told by the one who translates: putting the strip
// away leaves the layer as it is.
void TranslationStrip::update_translation_panel()
{
    if (!translation_mode_ || !context_.current_tool.isEmpty()) {
        if (translation_panel_ != nullptr)
            translation_panel_->hide();
        return;
    }
    if (!translated_layer_shown_) {
        if (translation_panel_ != nullptr)
            translation_panel_->hide();
        return;
    }
    TranslationPanel* panel = translation_panel();
    panel->show();
    panel->raise();
    context_.frame.place_popup(panel, false);
}

void TranslationStrip::set_translate_busy(bool on)
{
    translation_panel()->set_busy(on);
    if (BusyRing* ring = busy_ring())
        ring->setBusy(on);
}

void TranslationStrip::set_translate_progress(int value, int total)
{
    if (BusyRing* ring = busy_ring())
        ring->setProgress(value, total);
}

} // namespace velqa
