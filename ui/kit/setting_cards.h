#pragma once
// The option rows of the settings pages and feature windows: the row card with its icon badge,
// title, description and controls column, the switch rows (plain and dependent), and two plain
// card backgrounds other windows derive from. GUI thread only.

#include "ui/kit/fluent_icon.h"

#include <QFrame>
#include <QString>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace velqa {

class BodyLabel;
class CaptionLabel;
class SwitchButton;

struct IconBadgeColors {
    QString light_fill;
    QString light_icon;
    QString dark_fill;
    QString dark_icon;
};

// The accent colours of a category; unknown and empty categories give "neutral".
const IconBadgeColors& icon_badge_colors(const QString& category);

class IconBadge : public QWidget {
    Q_OBJECT
  public:
    IconBadge(IconArg icon, const QString& category, QWidget* parent, int box_size = 20, int icon_size = 20,
              bool secondary = false);

    IconArg icon;
    QString category;
    int icon_size = 20;
    bool secondary = false;

    // The tint of built-in and path icons in the current theme.
    QString icon_color() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class SettingCard : public QFrame {
    Q_OBJECT
    friend class SettingExpander; // restyles the cards it embeds
  public:
    SettingCard(IconArg icon, const QString& title, const QString& content, QWidget* parent = nullptr);

    void addWidget(QWidget* control, std::optional<Qt::Alignment> alignment = std::nullopt);
    void setContent(const QString& text);
    int controls_width() const;
    QSize minimumSizeHint() const override;

    QHBoxLayout* main_layout = nullptr;
    IconBadge* icon_badge = nullptr;
    BodyLabel* title_label = nullptr;
    CaptionLabel* content_label = nullptr;
    QWidget* controls_container = nullptr;
    QHBoxLayout* controls_layout = nullptr;
    QVBoxLayout* text_layout = nullptr;
    bool embedded = false;
    bool square_bottom = false;

  protected slots:
    void _apply_theme();

  protected:
    // Sets the controls column to its width (capped) and lays the card out again when shown.
    void fit_controls_column(int width);
};

class SwitchSettingCard : public SettingCard {
    Q_OBJECT
  public:
    SwitchSettingCard(IconArg icon, const QString& title, const QString& content, QWidget* parent = nullptr);
    bool isChecked() const;
    void setChecked(bool checked);
    SwitchButton* switch_button = nullptr;

  signals:
    void checkedChanged(bool checked);
};

class SubSwitchSettingCard : public SwitchSettingCard {
    Q_OBJECT
  public:
    SubSwitchSettingCard(const QString& title, const QString& content, QWidget* parent = nullptr);
};

class CardSurface : public QFrame {
    Q_OBJECT
  public:
    explicit CardSurface(QWidget* parent = nullptr);
    void setSurfaceVisible(bool visible);
    bool surfaceVisible() const { return surface_visible_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool surface_visible_ = false;
};

class SimpleCardWidget : public QFrame {
    Q_OBJECT
  public:
    explicit SimpleCardWidget(QWidget* parent = nullptr);
    virtual void apply_style();

  protected slots:
    void _apply_theme();

  private:
    void apply_own_style();
};

int setting_card_right_margin();
int setting_card_min_width();

} // namespace velqa
