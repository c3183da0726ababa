#pragma once
// What the five wizard pages share: the page base (header, illustration and content panel,
// the four page operations), the illustration base with its corner marks, the wizard's switch,
// and the helpers that build list rows and setting cards and give labels their text style.
// GUI thread only.

#include "ui/kit/switch_button.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velqa {

namespace welcome_demo {
class LoopingDemo;
}

class IllustrationArea : public QFrame {
    Q_OBJECT
  public:
    explicit IllustrationArea(QWidget* page);
    virtual void apply_theme();
    virtual void update_caption() {}
    virtual void build_content() {}

    // The looping demonstration of illustrations that have one; null until built.
    QPointer<welcome_demo::LoopingDemo> demo;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class BasePage : public QWidget {
    Q_OBJECT
  public:
    BasePage(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    virtual void retranslate() {}
    virtual void save() {}
    virtual IllustrationArea* create_illustration();
    virtual void build_controls(QVBoxLayout*) {}

    QLabel* title_label = nullptr;
    QLabel* subtitle_label = nullptr;
    // Guarded: the wizard moves it into its own column, which it destroys before the pages.
    QPointer<IllustrationArea> illustration;
    QVBoxLayout* content_layout = nullptr;
    QVBoxLayout* root_layout = nullptr;
    QFrame* content_panel = nullptr;
    // Holds the panel: where the texts of a language or a scale need more height than the fixed
    // window has, the rows keep their wrapped lines and the column scrolls instead of cutting them.
    QScrollArea* content_scroll = nullptr;

  protected:
    // Builds the body once the derived page exists: it calls the derived operations.
    void build_body();
};

class WelcomeToggleSwitch : public SwitchButton {
    Q_OBJECT
  public:
    explicit WelcomeToggleSwitch(QWidget* parent = nullptr);
  signals:
    void toggled(bool on);
};

struct SettingRow {
    QLabel* description = nullptr; // null without a description
    QLabel* title = nullptr;
    QWidget* row = nullptr; // without parent
};

void set_welcome_text_style(QWidget* widget, const QString& role, int size, int weight, const QString& extra = {});
void apply_welcome_text_style(QWidget* widget);
QLabel* add_list_row(QVBoxLayout* layout, const QString& text, QWidget* control, bool first);
SettingRow make_setting_row(const QString& title, QWidget* control, const QString& description);
void set_list_row_current(QLabel* label, bool current);
void set_setting_row_current(QWidget* row, bool current);
void apply_page_theme(BasePage* page);

} // namespace velqa
