#pragma once
// The rows the side navigation is made of (item rows with icon, text and fold arrow, word-
// wrapping sub-item rows, separators) and the accent bar that glides to the selected row.
// Internal to the navigation panel; GUI thread only. The indicator holds only weak pointers
// to the rows it tracks.

#include <QChar>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QRectF>
#include <QStringList>
#include <QVariantAnimation>

#include <functional>

namespace velqa {

// The navigation's own font: the kit families at 14 dialog pixels.
QFont navigation_font();

// Marks the end of a word in a language written without spaces (Japanese), so that a row's
// text breaks there and not inside the word. Never drawn.
inline constexpr QChar kWordMark{0x200B};
// The text as drawn: without its word marks.
QString without_word_marks(const QString& text);
// The lines of a text wrapped to width: between words (at spaces and word marks), and inside a
// word only when the word alone is wider than a line (a text without either, as Chinese is
// written, is one such word and breaks as the font's rules allow).
QStringList wrap_row_text(const QString& text, const QFont& font, int width);

class NavRowButton : public QPushButton {
    Q_OBJECT
  public:
    NavRowButton(const QString& text, QWidget* parent);
    virtual bool isSelected() const = 0;
    void paintRowBackground(QPainter& painter);

    std::function<void(bool)> hoverCallback;
    bool indicatorManaged = false;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class NavItemButton : public NavRowButton {
    Q_OBJECT
  public:
    NavItemButton(const QString& text, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool isSelected() const override;
    // The fold arrow's zone at the right end of the row.
    QRect arrowZone() const;
    void setArrowAngle(double angle);

    std::function<void()> arrowCallback;
    bool highlighted = false;
    bool expandable = false;
    bool expanded = false;
    bool arrowPressed = false;
    double arrowAngle = 0;
    QVariantAnimation arrowAnimation;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class NavSubButton : public NavRowButton {
    Q_OBJECT
  public:
    NavSubButton(const QString& text, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    bool isSelected() const override { return selected; }
    // The lines its text takes in a row of that width.
    QStringList lines(int width) const;

    bool selected = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class NavSeparator : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class NavIndicator : public QWidget {
    Q_OBJECT
  public:
    explicit NavIndicator(QWidget* parent);

    void track(NavRowButton* row);
    void scheduleSync();
    QRectF currentRect() const;
    void repaintRects();
    Q_INVOKABLE void sync();

    QRectF drawnRect;
    QList<QPointer<NavRowButton>> tracked;
    QPointer<NavRowButton> target;
    QRectF fromRect;
    QRectF savedRect;
    double progress = 1.0;
    bool syncPending = false;
    bool frozen = false;
    QVariantAnimation animation;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velqa
