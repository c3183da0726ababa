#pragma once
// The pill-shaped controls the tool settings panels are made of: a numeric stepper with an
// optional width or opacity glyph, a combo box that may paint its current item itself, and an
// empty hover-aware pill. GUI thread only.

#include <QComboBox>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace velqa {

// The look of a stepper's up or down button (chevron icon, hover tint), shared with the number
// panel's next-number buttons.
void style_arrow_button(QToolButton* button, bool up);

class StepperWidget : public QWidget {
    Q_OBJECT

  public:
    // indicator: "width", "opacity" or empty; any other text means none.
    StepperWidget(int value, int minimum, int maximum, const QString& suffix, QWidget* parent = nullptr,
                  const QString& indicator = {});

    int value() const { return value_; }
    const QString& indicator() const { return indicator_; }
    QLabel* label() const { return label_; }
    QToolButton* up_button() const { return up_; }
    QToolButton* down_button() const { return down_; }

    void set_value(int value);
    void step_by(int delta);
    void set_stepper_width(int pixels);
    void set_tooltip(const QString& text);
    void apply_style();

  signals:
    void valueChanged(int value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void update_label();
    void layout_parts();
    int indicator_width() const;

    int minimum_;
    int maximum_;
    int value_;
    QString suffix_;
    QString indicator_;
    QLabel* label_;
    QToolButton* up_;
    QToolButton* down_;
};

class PillComboBox : public QComboBox {
    Q_OBJECT

  public:
    using ItemPainter = std::function<void(QPainter*, const QRectF&, const QVariant&)>;

    explicit PillComboBox(QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignLeft);
    void set_item_painter(ItemPainter painter);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ItemPainter item_painter_;
    Qt::Alignment alignment_;
};

class PillFrame : public QWidget {
    Q_OBJECT

  public:
    explicit PillFrame(QWidget* parent = nullptr);
    void apply_scale();

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa
