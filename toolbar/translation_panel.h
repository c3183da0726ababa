#pragma once
// The strip that goes with a translation painted over an image: a toggle between the translated
// and the original image, the target language, and a drawer, opened by a chevron, with the
// translation service, and a Cancel while a translation is under way. It only reports the user's
// choices; whoever translates fills it. The drawer's open state is remembered. GUI thread; the
// annotation toolbar owns it.

#include <QPushButton>
#include <QWidget>

#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QVariantAnimation;

namespace velqa {

class PillComboBox;
class SegmentedToggle;

// Sets the combo's font and a fixed width that fits the widest text, at most max_width.
void fit_combo_width(QComboBox* combo, const QStringList& texts, int max_width);

// Shows the part of its content that the progress uncovers, flush with its right edge.
class TranslationPanelDrawer : public QWidget {
    Q_OBJECT
  public:
    TranslationPanelDrawer(QWidget* content, QWidget* parent);

    void set_progress(double progress);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void layout_content();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* content_;
    double progress_ = 0;
};

// The chevron: right when the drawer is closed, turning to the left as it opens.
class TranslationPanelExpandButton : public QPushButton {
    Q_OBJECT
  public:
    explicit TranslationPanelExpandButton(QWidget* parent);

    void set_rotation(double rotation);
    double rotation() const { return rotation_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double rotation_ = 0;
};

class TranslationPanel : public QWidget {
    Q_OBJECT
  public:
    using Provider = std::pair<QString, QString>; // (id, display name)

    explicit TranslationPanel(QWidget* parent = nullptr);

    // Neither of these emits anything.
    void set_original_shown(bool shown);
    void set_providers(const std::vector<Provider>& providers, const QString& current);
    void set_target_language(const QString& code);
    // Cancel shows only while a translation is under way.
    void set_busy(bool busy);
    void apply_style();
    void retranslate();
    bool expanded() const { return expanded_; }
    double progress() const { return progress_; }
    const QString& current_provider() const { return current_provider_; }

    SegmentedToggle* view_toggle = nullptr;
    QLabel* to_label = nullptr;
    PillComboBox* target_combo = nullptr;
    PillComboBox* provider_combo = nullptr;
    TranslationPanelExpandButton* expand_button = nullptr;
    TranslationPanelDrawer* drawer = nullptr;
    QFrame* cancel_separator = nullptr;
    QPushButton* cancel_button = nullptr;

  signals:
    void original_shown_changed(bool original);
    void target_language_changed(const QString& code);
    void provider_changed(const QString& id);
    void cancel_requested();
    void resized();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void set_expanded(bool expanded);
    void set_progress(double progress);
    void fit_provider_combo();
    void update_expand_tooltip();

    QWidget* drawer_content_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    double progress_ = 0;
    bool expanded_ = false;
    std::vector<Provider> providers_;
    QString current_provider_;
};

} // namespace velqa
