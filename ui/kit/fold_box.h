#pragma once
// Foldable sections: the animated container that opens and closes a body below a header (with
// an optional veil that covers the body while its height changes, so the contents fade), and
// the expander that turns a setting card into the header of a section of dependent cards.
// GUI thread only; animations run on the Qt event loop.

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QVariantAnimation>

#include <functional>

class QVBoxLayout;

namespace velqa {

class SettingCard;

// Hidden by an explicit hide, not merely because no ancestor has been shown yet: a card built
// into a page that is not on screen still counts as shown.
bool is_explicitly_hidden(const QWidget* widget);

// R(x): rounds half away from zero.
int round_half_away(double x);

class FoldBox : public QFrame {
    Q_OBJECT
  public:
    enum Phase { Idle = 0, Resizing = 1, OpeningVeiled = 2, Unveiling = 3, Veiling = 4, ClosingVeiled = 5 };

    explicit FoldBox(QWidget* parent = nullptr);
    ~FoldBox() override;

    void setExpanded(bool expanded, bool animated);
    bool isExpanded() const { return expanded_; }
    bool isAnimating() const { return phase_ != Idle; }
    void refit();
    void setVeil(std::function<QColor()> color, int radius);

    QWidget* body() const { return body_; }
    int body_height() const { return body_height_; }
    double veil_opacity() const { return veil_opacity_; }
    int phase() const { return phase_; }
    int veil_radius() const { return veil_radius_; }
    bool has_veil() const { return static_cast<bool>(veil_color_); }
    QColor veil_color() const { return veil_color_ ? veil_color_() : QColor(); }
    const QVariantAnimation& height_animation() const { return height_animation_; }
    const QVariantAnimation& veil_animation() const { return veil_animation_; }
    int body_content_height() const;

    class Veil;

  signals:
    void resized();
    void finished();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    bool set_body_height(int height);
    void place_children();
    void post_layout_request();
    void advance();
    void finish();
    void animate(QVariantAnimation& animation, const QVariant& from, const QVariant& to, int duration);

    QWidget* body_ = nullptr;
    Veil* veil_ = nullptr;
    std::function<QColor()> veil_color_;
    int veil_radius_ = 0;
    bool expanded_ = false;
    int body_height_ = 0;
    double veil_opacity_ = 0;
    int phase_ = Idle;
    QVariantAnimation height_animation_;
    QVariantAnimation veil_animation_;
};

class FoldBox::Veil : public QWidget {
    Q_OBJECT
  public:
    explicit Veil(FoldBox* box);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    FoldBox* box_;
};

class ArrowButton : public QAbstractButton {
    Q_OBJECT
  public:
    using QAbstractButton::QAbstractButton;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

QString separator_style();

class SettingExpander : public QWidget {
    Q_OBJECT
  public:
    SettingExpander(SettingCard* header, QWidget* parent = nullptr);

    void addCard(SettingCard* card);
    void setExpanded(bool expanded, bool animated);
    bool isExpanded() const { return expanded; }
    void update_body(bool animated);

    SettingCard* header_card = nullptr;
    ArrowButton* arrow = nullptr;
    FoldBox* body = nullptr;
    QVBoxLayout* body_layout = nullptr;
    QList<SettingCard*> body_cards;
    QList<QFrame*> separators;
    bool expanded = true;

  signals:
    void resized();

  protected slots:
    void _apply_theme();

  private:
    void sync_header_corners();
};

} // namespace velqa
