#pragma once
// The strip the history window shows while items are marked: how many, and four actions as
// signals (paste them, save them, more actions, leave multi-select). It holds no items; the
// window tells it the count and it is visible exactly while that count is above zero. Its
// buttons never take the keyboard focus. GUI thread.

#include "clipboard/theme/clipboard_theme.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace velqa::clipboard {

class SelectionBar : public QWidget {
    Q_OBJECT

  public:
    explicit SelectionBar(QWidget* parent = nullptr);
    ~SelectionBar() override;

    void set_count(int count);
    int count() const { return count_; }
    void retranslate();
    void apply_theme(const Theme& theme);

    QLabel* count_label() const { return count_label_; }
    QPushButton* paste_button() const { return paste_button_; }
    QPushButton* save_button() const { return save_button_; }
    QToolButton* more_button() const { return more_button_; }
    QToolButton* exit_button() const { return exit_button_; }

  signals:
    void paste_requested();
    void save_requested();
    void more_requested();
    void exit_requested();

  private:
    void update_count_text();

    QLabel* count_label_ = nullptr;
    QPushButton* paste_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QToolButton* more_button_ = nullptr;
    QToolButton* exit_button_ = nullptr;
    int count_ = 0;
};

} // namespace velqa::clipboard
