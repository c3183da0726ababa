#pragma once
// The setting panel's self-painted controls: the round two-colour theme chip, the on/off switch
// and the full-width action row. Their colours come from the panel when it applies a theme.

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

#include <functional>

namespace velqa::clipboard {

class ThemeChip : public QAbstractButton {
    Q_OBJECT
  public:
    ThemeChip(const QString& theme_id, const QColor& first, const QColor& second, QWidget* parent = nullptr);

    const QString& theme_id() const { return theme_id_; }
    void set_colors(const QColor& ring, const QColor& outline);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString theme_id_;
    QColor first_;
    QColor second_;
    QColor ring_;
    QColor outline_;
};

class PanelSwitch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit PanelSwitch(QWidget* parent = nullptr);

    void set_colors(const QColor& on, const QColor& off);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor on_;
    QColor off_;
};

class PanelActionButton : public QAbstractButton {
    Q_OBJECT
  public:
    using IconProvider = std::function<QIcon(const QColor&)>;

    PanelActionButton(const QString& text, bool chevron, QWidget* parent = nullptr);

    void set_icon_provider(IconProvider provider);
    void set_colors(const QColor& text, const QColor& icon, const QColor& hover, const QColor& chevron);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool chevron_ = false;
    bool hovered_ = false;
    QColor text_;
    QColor icon_;
    QColor hover_;
    QColor chevron_color_;
    IconProvider icon_provider_;
};

} // namespace velqa::clipboard
