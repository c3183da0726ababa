#pragma once
// The text recognition window's own controls: the flat command buttons of its toolbar (an icon,
// the text and, for a menu, a chevron) and the status sign of its footer (a turning arc while
// recognising, then a check mark or an alert). GUI thread only.

#include "ui/kit/buttons.h"

#include <QWidget>

class QTimer;

namespace velqa {

class RecognitionCommandButton : public TransparentPushButton {
    Q_OBJECT
  public:
    RecognitionCommandButton(const QString& text, IconArg icon, bool has_menu_arrow, QWidget* parent = nullptr);
    ~RecognitionCommandButton() override;

    QSize sizeHint() const override;
    bool has_menu_arrow() const { return has_menu_arrow_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    QString apply_style() const override;

  private:
    bool has_icon() const { return !icon().isNull(); }

    bool has_menu_arrow_;
};

class RecognitionStatusIcon : public QWidget {
    Q_OBJECT
  public:
    enum State { Running = 0, Done = 1, Failed = 2 };

    explicit RecognitionStatusIcon(QWidget* parent = nullptr);

    // The spinner stops for good.
    void set_state(int state);
    int state() const { return state_; }
    int angle() const { return angle_; }
    bool spinning() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int state_ = Running;
    QTimer* spin_timer_ = nullptr;
    int angle_ = 0; // degrees
};

} // namespace velqa
