#pragma once
// The row of category tabs under the emoji grid: one icon per category, a hover highlight, an
// underline under the current one, the category's name as tooltip, and a press that asks the
// page to jump there. The page gives it the icons and labels and sets the current tab and the
// dimmed look it has while a search is shown. GUI thread.

#include "clipboard/theme/clipboard_theme.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace velqa::clipboard {

class EmojiCategoryStrip : public QWidget {
    Q_OBJECT

  public:
    explicit EmojiCategoryStrip(QWidget* parent = nullptr);

    void set_tabs(const QStringList& icons, const QStringList& labels);
    void set_current(int index);
    void set_dimmed(bool dimmed);
    void set_theme(const Theme& theme, const QColor& background);
    // The fixed height again at the current interface scale.
    void rescale();

    int current() const { return current_; }
    bool dimmed() const { return dimmed_; }
    int hover() const { return hover_; }
    const QStringList& labels() const { return labels_; }
    QRect tab_rect(int index) const;
    int tab_at(QPoint point) const;
    QSize sizeHint() const override;

  signals:
    void category_clicked(int index);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QStringList icons_;
    QStringList labels_;
    int current_ = 0;
    int hover_ = -1;
    bool dimmed_ = false;
    Theme theme_;
    QColor background_;
};

} // namespace velqa::clipboard
