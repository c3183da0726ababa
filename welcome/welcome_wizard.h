#pragma once
// The first-run wizard: a fixed-size frameless dialog with the current page's illustration on
// the left, a five-bar step indicator, the page and Skip / Back / Next on the right. Every
// page's save runs exactly once, in page order, when the user finishes, skips or closes it;
// Escape leaves without saving. The caller suspends the global hotkeys around exec().
// GUI thread only.

#include "ui/kit/frameless_window.h"

#include <QList>

class QFrame;
class QLabel;
class QStackedWidget;

namespace velqa {

class BasePage;
class PrimaryPushButton;
class PushButton;
class StepItem;
class ToolSettingsManager;
class TransparentPushButton;

class WelcomeWizard : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    static constexpr int WIDTH = 1040;
    static constexpr int HEIGHT = 620;

    explicit WelcomeWizard(ToolSettingsManager& settings, QWidget* parent = nullptr);
    void retranslate();
    void finish();

    ToolSettingsManager& settings;
    int current_index = 0;
    bool finished = false;
    // Set once the program is ending (a newer start, the end of the session): the close that
    // follows is not the user's, so it saves nothing and the wizard comes again at the next start.
    bool program_ending = false;
    QFrame* surface = nullptr;
    QWidget* content = nullptr;
    QLabel* step_label = nullptr;
    QList<StepItem*> steps;
    QList<BasePage*> pages;
    QStackedWidget* illustration_stack = nullptr;
    QStackedWidget* page_stack = nullptr;
    TransparentPushButton* skip_button = nullptr;
    PushButton* back_button = nullptr;
    PrimaryPushButton* next_button = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private slots:
    void go_back();
    void go_next();
    void go_to(int index);
    void skip();
    void apply_theme();

  private:
    void apply_start_language();
    void build_frame();
    void create_pages();
    void show_page(int index);
    void refresh_steps();
    void update_step_tooltips();
};

} // namespace velqa
