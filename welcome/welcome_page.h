#pragma once
// The wizard's first page: a greeting, the interface language and the theme, both applied and
// stored the moment they are chosen; its illustration shows the product over fireworks.
// GUI thread only.

#include "welcome/base_page.h"

#include <QList>
#include <QPair>

namespace velqa {

class ComboBox;
class ToolSettingsManager;
class WelcomeWizard;

// (code, display name) of every interface language, in the order the wizard offers them.
QList<QPair<QString, QString>> language_choices();

class WelcomeIllus : public IllustrationArea {
    Q_OBJECT
  public:
    using IllustrationArea::IllustrationArea;
    void build_content() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

class WelcomePage : public BasePage {
    Q_OBJECT
  public:
    WelcomePage(ToolSettingsManager& settings, WelcomeWizard* wizard, QWidget* parent = nullptr);
    void retranslate() override;
    IllustrationArea* create_illustration() override;
    void build_controls(QVBoxLayout* layout) override;

    ComboBox* language_combo = nullptr;
    ComboBox* theme_combo = nullptr;

  private:
    void fill_themes();
    void on_language_chosen();
    void on_theme_chosen();

    ToolSettingsManager& settings_;
    WelcomeWizard* wizard_ = nullptr;
    QString language_code_;
    QLabel* language_label_ = nullptr;
    QLabel* theme_label_ = nullptr;
};

} // namespace velqa
