#pragma once
// The compact translation window: a frameless 420-pixel card beside the pointer with the text to
// translate, its translation, the engine badge, the target-language button, copy, read-aloud and
// a way into the full window. Like the full window it does not translate: it asks through its
// signals and the translation manager answers through show_translation or show_error. Typing
// asks again once the user pauses. Closing only hides it. GUI thread.

#include <QPoint>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;

namespace velqa {

struct DashboardPalette;
class EllipsisAnimator;
class SpeechButton;
class TextEdit;
class VectorToolButton;

class TranslationPopup : public QWidget {
    Q_OBJECT
  public:
    explicit TranslationPopup(QWidget* parent = nullptr);
    ~TranslationPopup() override;

    void apply_theme(const QString& mode);
    // Codes outside the target-language table are ignored.
    void set_target_language(const QString& code);
    void set_backend(const QString& name, bool ready);
    // Fills the popup and shows it near the position (the pointer when absent); with `activate`
    // it takes the keyboard focus for typing.
    void show_at(const QString& text, std::optional<QPoint> position, bool activate);
    void show_translation(const QString& translation, const QString& detected_source_lang = {});
    void show_error(const QString& message);
    const QString& target_lang() const { return target_lang_; }
    // Where the popup's top-left goes for an anchor inside an available area of the screen.
    static QPoint placement(QPoint anchor, QSize size, const QRect& available);

    QLabel* badge = nullptr;
    QPushButton* close_button = nullptr;
    TextEdit* source_edit = nullptr;
    QFrame* divider = nullptr;
    TextEdit* result_edit = nullptr;
    QPushButton* lang_button = nullptr;
    QPushButton* copy_chip = nullptr;
    // Shown while a translation is on its way.
    QPushButton* cancel_button = nullptr;
    QPushButton* open_full_button = nullptr;
    VectorToolButton* speak_source_button = nullptr;
    VectorToolButton* speak_result_button = nullptr;
    SpeechButton* source_speech = nullptr;
    SpeechButton* result_speech = nullptr;

  signals:
    void open_full_requested(const QString& source_text, const QString& translation, const QString& error_text);
    void manual_translate_requested(const QString& text);
    void manual_input_changed();
    void target_lang_changed(const QString& code);
    // The user gave up the translation on its way; the popup is back to its source text.
    void cancel_requested();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void build_ui();
    QLayout* build_header();
    QLayout* build_source_row();
    QLayout* build_result_row();
    QLayout* build_footer();
    void show_idle();
    void show_loading();
    void cancel_translation();
    // The lower half shows `text`; `error` picks the failure style, `chip` enables copying.
    void show_result_text(const QString& text, bool error, bool chip);
    void refresh_speech();
    void on_source_edited();
    void on_debounce_timeout();
    void choose_target_language();
    void copy_translation();
    void open_full_window();
    void close_popup();
    void adjust_height();
    void set_outside_click_watch(bool on);
    void on_global_mouse_button(const QString& id, const QString& button, bool pressed, int x, int y);
    QString source_speech_language() const;
    void move_near(std::optional<QPoint> position);
    void fade_in();

    const DashboardPalette* palette_;
    QString source_text_;
    QString translation_;
    QString error_text_;
    bool suppress_edit_ = false;
    bool ready_ = true;
    QPoint drag_offset_;
    bool dragging_ = false;
    QString target_lang_ = QStringLiteral("ZH");
    EllipsisAnimator* ellipsis_ = nullptr;
    QTimer* debounce_ = nullptr;
    QTimer* chip_reset_ = nullptr;
    QPropertyAnimation* fade_ = nullptr;
    QString detected_source_lang_;
    QString detected_for_text_;
    QString result_lang_;
    QMetaObject::Connection mouse_connection_;
    bool watching_clicks_ = false;
};

} // namespace velqa
