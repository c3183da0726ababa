#pragma once
// The full translation window: language menus with a swap button on top, the source text and
// the translation side by side, read-aloud and copy buttons, a character count, the engine
// badge and the "Translate" button. It does not translate: it asks through
// translate_requested and the translation manager answers through start_loading,
// show_translation, show_error or apply_result. While it waits it counts the seconds and its
// button reads "Cancel", which gives the wait up through cancel_requested. GUI thread; deletes
// itself when closed.

#include "ui/kit/frameless_window.h"

#include <QElapsedTimer>
#include <QPoint>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QFrame;

namespace velqa {

struct DashboardPalette;
class DashboardTitleBar;
class EllipsisAnimator;
class FocusPane;
class SourceEdit;
class SpeechButton;
class TextEdit;
class TranslateButton;
class VectorToolButton;

class TranslationDialog : public FramelessWindow {
    Q_OBJECT
  public:
    TranslationDialog(const QString& source_text, const QString& translation, QWidget* parent = nullptr,
                      std::optional<QPoint> position = std::nullopt, const QString& source_lang = {},
                      const QString& target_lang = {});

    void apply_theme(const QString& mode);
    void set_backend(const QString& name, bool configured);
    void set_source(const QString& text, const QString& target_lang = {}, const QString& source_lang = {});
    void start_loading();
    void show_translation(const QString& translation, const QString& detected_source_lang = {});
    void show_error(const QString& message);
    void apply_result(bool success, const QString& translation, const QString& error,
                      const QString& detected_source_lang = {});
    QString target_language() const;
    // Selects the code without saving it.
    void set_target_language(const QString& code);
    static QSize preferred_size(const QRect& available);

    DashboardTitleBar* dashboard_title_bar = nullptr;
    QComboBox* source_combo = nullptr;
    QComboBox* target_combo = nullptr;
    QPushButton* swap_button = nullptr;
    FocusPane* source_pane = nullptr;
    SourceEdit* source_edit = nullptr;
    VectorToolButton* copy_source_button = nullptr;
    VectorToolButton* clear_source_button = nullptr;
    VectorToolButton* speak_source_button = nullptr;
    QLabel* char_count_label = nullptr;
    QFrame* target_pane = nullptr;
    TextEdit* target_edit = nullptr;
    VectorToolButton* copy_target_button = nullptr;
    VectorToolButton* speak_target_button = nullptr;
    QLabel* backend_badge = nullptr;
    TranslateButton* translate_button = nullptr;
    SpeechButton* source_speech = nullptr;
    SpeechButton* target_speech = nullptr;

  signals:
    void translate_requested(const QString& text, const QString& source_lang, const QString& target_lang);
    // The user gave up the translation being waited for; the window shows what it showed before.
    void cancel_requested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void build_ui();
    QLayout* build_top_bar();
    QFrame* build_source_pane();
    QFrame* build_target_pane();
    QLayout* build_bottom_bar();
    void retranslate();
    void request_translation();
    void cancel_translation();
    // The waiting text: the animated word and, after the first second, the seconds waited.
    QString waiting_text(const QString& frame) const;
    void swap_languages();
    void save_target_language();
    void set_on_top(bool checked);
    void update_pin_tooltip();
    void update_char_count();
    void set_state_properties(bool error, bool loading);
    QComboBox* make_language_combo(bool with_auto);
    VectorToolButton* make_tool_button(const QString& icon_name, const QString& label, QWidget* parent);
    QString source_speech_language() const;
    void place_on_screen(std::optional<QPoint> position);
    void copy_text(const QString& text, const char* log_line) const;

    QString source_text_;
    QString translation_;
    QString source_lang_;
    QString target_lang_;
    QString detected_source_lang_;
    QString theme_mode_;
    const DashboardPalette* dashboard_palette_;
    std::vector<VectorToolButton*> tool_buttons_;
    bool on_top_ = false;
    bool backend_configured_ = false;
    std::optional<QString> error_message_;
    EllipsisAnimator* ellipsis_ = nullptr;
    bool loading_ = false;
    QElapsedTimer waited_;
    QString result_lang_;
    QString detected_for_text_;
};

// The manager always makes this one: it starts in the loading state when there is text.
class TranslationLoadingDialog : public TranslationDialog {
    Q_OBJECT
  public:
    TranslationLoadingDialog(const QString& source_text, QWidget* parent = nullptr,
                             std::optional<QPoint> position = std::nullopt, const QString& source_lang = {},
                             const QString& target_lang = {});
};

// Shared with the popup: the label shows the text cut to its 220-pixel pill, the whole text
// in the tool tip when it was cut.
void set_elided_badge_text(QLabel* label, const QString& text, int padding);
// "12,345 characters": code points (a surrogate pair counts once), grouped digits.
QString character_count_text(const QString& text);
// Selects the item whose data is `code`, else the fallback's; nothing when neither is there.
void select_language(QComboBox* combo, const QString& code, const QString& fallback);

} // namespace velqa
