#pragma once
// The kit's buttons. A push button takes the native look (painted by the shared control
// style from the colour functions below, with 83 ms colour transitions) only while no style
// sheet can reach it; once it falls back to its generated style sheet it stays there. Both
// looks follow the theme. GUI thread only.

#include "ui/kit/fluent_icon.h"
#include "ui/kit/native_look.h"

#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

namespace velqa {

// The icon a kit button shows: QIcon unchanged; built-in and path icons tinted with
// text_primary, except glyphs whose name ends in "White" (made for accent surfaces).
QIcon button_icon(const IconArg& icon);

class PushButton : public QPushButton {
    Q_OBJECT
  public:
    enum Kind { Standard = 0, Primary = 1, Transparent = 2, Hyperlink = 3 };

    explicit PushButton(const QString& text = {}, QWidget* parent = nullptr, IconArg icon = {});

    void setIcon(const IconArg& icon);
    void setIconSize(int size);

    int kind() const { return kind_; }
    bool native_look() const { return native_look_; }
    bool style_sheet_latched() const { return style_sheet_latched_; }
    int shown_state() const { return shown_state_; }
    double progress() const { return progress_; }

    // Called by the control style on a native button.
    int horizontal_padding() const;
    ControlFrameColors frame_colors(int state) const;
    QColor text_color(int state) const;
    // The unanimated colours of a state (the transition's end points).
    ControlFrameColors state_frame_colors(int state) const;
    QColor state_text_color(int state) const;

  protected slots:
    void _apply_theme();

  protected:
    virtual QString apply_style() const;
    bool event(QEvent* event) override;
    void set_kind(int kind) { kind_ = kind; }
    bool eligible_for_native_look() const;

  private:
    void fall_back_to_style_sheet();

    int icon_size_ = 16;
    IconArg icon_;
    int kind_ = Standard;
    bool native_look_ = false;
    bool style_sheet_latched_ = false;
    int shown_state_ = 0x1;
    ControlFrameColors from_colors_;
    QColor from_text_color_;
    double progress_ = 1.0;
    QVariantAnimation transition_;
};

class PrimaryPushButton : public PushButton {
    Q_OBJECT
  public:
    explicit PrimaryPushButton(const QString& text = {}, QWidget* parent = nullptr, IconArg icon = {});

  protected:
    QString apply_style() const override;
};

class TransparentPushButton : public PushButton {
    Q_OBJECT
  public:
    explicit TransparentPushButton(const QString& text = {}, QWidget* parent = nullptr, IconArg icon = {});

  protected:
    QString apply_style() const override;
};

class HyperlinkButton : public TransparentPushButton {
    Q_OBJECT
  public:
    HyperlinkButton(const QString& url, const QString& text, QWidget* parent = nullptr, IconArg icon = {});
    QString url() const { return url_; }

  protected:
    QString apply_style() const override;

  private:
    QString url_;
};

class ColorSwatchButton : public PushButton {
    Q_OBJECT
  public:
    explicit ColorSwatchButton(QWidget* parent = nullptr);
    void setSwatch(const QString& swatch);
    void setSelected(bool selected);
    QString swatch() const { return swatch_; }
    bool selected() const { return selected_; }

  protected:
    QString apply_style() const override;

  private:
    QString swatch_ = QStringLiteral("transparent");
    bool selected_ = false;
};

class TransparentToolButton : public QToolButton {
    Q_OBJECT
  public:
    explicit TransparentToolButton(IconArg icon = {}, QWidget* parent = nullptr);
    // Kept for the next theme change, which tints it again.
    void set_icon(IconArg icon);

  protected slots:
    void _apply_theme();

  private:
    int edge_ = 30;
    int icon_edge_ = 16;
    IconArg icon_;
};

} // namespace velqa
