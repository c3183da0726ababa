#pragma once
// The common base of the key editors: a line edit whose text is a binding text ("ctrl+shift+c")
// and which paints it as readable key labels ("Ctrl + Shift + C") inside a rounded frame with a
// clear button. The raw text, the text cursor and the selection are never drawn.
// GUI thread only.

#include <QLineEdit>
#include <QString>
#include <QStringList>

class QKeyEvent;

namespace velqa {

// The painted form of a binding text.
struct KeyChipParts {
    QStringList labels;         // one per token, in text order
    bool trailing_plus = false; // the text ends in a single "+": a key is still to come
    bool operator==(const KeyChipParts&) const = default;
};

KeyChipParts key_chip_parts(const QString& text);
QString key_chip_label(const QString& token);
QString hotkey_display_text(const QString& text);

struct KeyChipPaint;

class KeyChipLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit KeyChipLineEdit(QWidget* parent = nullptr);
    ~KeyChipLineEdit() override;

    void set_error_highlight(bool on);
    bool error_highlight() const { return error_highlight_; }
    // The square at the right end whose side is the widget's height; only there while the
    // text is not empty.
    QRect clear_button_rect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The reason the field gave for the last key pressed, when it did not record it; empty once
    // another key is pressed (the modifiers of a chord left alone).
    const QString& refusal() const { return refusal_; }

  signals:
    // A key the field does not record, with the reason, also shown beside the field.
    void key_refused(const QString& reason);

  protected:
    // Says why the key just pressed is not recorded; the field's text stays as it was.
    void refuse_key(const QString& reason);
    // A key other than a modifier was pressed: an earlier refusal no longer stands.
    void forget_refusal() { refusal_.clear(); }
    // Whether the key came from the numeric keypad, as far as the platform tells.
    static bool is_keypad_key(const QKeyEvent* event);
    // Why both editors leave a keypad key unrecorded, in the interface language.
    static QString keypad_refusal();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Recording helpers shared by the editors. A held-modifiers text ends in "+"; the text
    // it replaced is kept in saved_text so that abandoning the chord can put it back.
    void show_held_modifiers(const QStringList& labels, QString& saved_text);
    // On the release of a modifier key while only modifiers are shown: the modifiers still
    // held, or the saved text when none is.
    void release_modifier(int key, const QStringList& still_held, const QString& saved_text);
    void restore_abandoned_chord(const QString& saved_text);
    // A recording field takes every chord first: accepting the override keeps a window's
    // shortcut from firing instead of being recorded. True when the event was one.
    static bool take_shortcut_override(QEvent* event);

  private:
    bool over_clear_button(const QPointF& position) const;
    void paint_active(QPainter& painter, const KeyChipPaint& paint);
    void paint_idle(QPainter& painter, const KeyChipPaint& paint);

    bool error_highlight_ = false;
    bool clear_hovered_ = false;
    QString refusal_;
};

bool is_modifier_key(int key);
// The modifier a modifier key sets. Platforms differ in whether a modifier key's own press or
// release carries its bit; adding it on the press and removing it on the release gives the
// modifiers held after the event on every platform.
Qt::KeyboardModifiers modifier_of_key(int key);
Qt::KeyboardModifiers modifiers_after(const QKeyEvent* event);
// "Ctrl", "Shift", "Alt" and, with include_win, "Win" for Meta: the order the recorded texts use.
QStringList modifier_labels(Qt::KeyboardModifiers modifiers, bool include_win);

} // namespace velqa
