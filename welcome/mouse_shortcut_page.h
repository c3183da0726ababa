#pragma once
// The wizard page for the eight quick-capture mouse gestures: an editor per action, a red line
// naming the actions that share one gesture, and a save that keeps those stored.
// GUI thread only.

#include "welcome/captioned_illustration.h"

#include <QList>
#include <QPair>
#include <QSet>

namespace velqa {

class MouseBindingEditor;
class ToolSettingsManager;

class GestureIllus : public CaptionedIllustration {
    Q_OBJECT
  public:
    using CaptionedIllustration::CaptionedIllustration;
    void build_content() override;

  protected:
    QString caption_text() const override;
};

class MouseShortcutPage : public BasePage {
    Q_OBJECT
  public:
    MouseShortcutPage(ToolSettingsManager& settings, QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;
    IllustrationArea* create_illustration() override;
    void build_controls(QVBoxLayout* layout) override;
    QSet<QString> conflicting_actions() const;
    void validate();

    QList<QPair<QString, MouseBindingEditor*>> entries;
    QLabel* error_label = nullptr;

  private:
    ToolSettingsManager& settings_;
    QList<QPair<QLabel*, QString>> labels_;
    QLabel* hint_ = nullptr;
};

} // namespace velqa
