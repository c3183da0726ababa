#pragma once
// The control that picks one mouse binding: a modifier box, a "+" and an action box, whose
// choices follow the binding kind ("capture", "click", "drag", "global" or "wheel"). It turns a
// stored binding text ("win+dragleft", "shift+doubleleft") into a selection and back; modifiers
// are always written in the order ctrl, shift, alt, win. The settings dialog reads and sets it
// as a key-bound control. GUI thread only.

#include <QString>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace velqa {

class ComboBox;

struct MouseActionOption {
    QString token;
    const char* label; // English source text, translated in the context "SettingsDialog"
};

// The action choices of each kind, in box order.
const std::map<QString, std::vector<MouseActionOption>>& mouse_actions_by_kind();
// "ctrl" reads Ctrl, "shift+win" reads Shift+Win.
QString modifier_display_text(const QString& modifiers);

class MouseBindingEditor : public QWidget {
    Q_OBJECT
  public:
    // Throws std::out_of_range for a kind that is not one of the five.
    explicit MouseBindingEditor(const QString& kind, QWidget* parent = nullptr);

    QString binding() const;
    void set_binding(const QString& text);
    // The boxes' texts in the interface language now in force; the choice stays.
    void retranslate();
    // Sizes the editor for a column of editors of every kind (the settings page's rows): two
    // equal halves, each wide enough for the longest choice of any kind, and never narrower
    // than least_width dialog pixels in all. Without it the boxes take what their layout gives
    // them, as any box does (the wizard's two columns).
    void fit_every_choice(int least_width);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    ComboBox* modifier_combo = nullptr;
    ComboBox* action_combo = nullptr;
    bool is_global = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int half_width() const;
    void on_modifier_changed();
    void on_action_changed();
    QString kind_;
    // Set by fit_every_choice: the least width in dialog pixels.
    std::optional<int> least_width_;
};

} // namespace velqa
