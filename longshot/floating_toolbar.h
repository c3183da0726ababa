#pragma once
// The scrolling capture's own toolbar: the result's size, the scroll direction, automatic
// scrolling, cropping and the finishing actions. It only emits signals; the capture window acts.
// The user drags it by its handle; a double click on the handle gives it back to placement.

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;

namespace velqa {

class DragHandle : public QWidget {
    Q_OBJECT

  public:
    explicit DragHandle(QWidget* parent);
    bool moved = false;

  signals:
    void reset_requested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class FloatingToolbar : public QWidget {
    Q_OBJECT

  public:
    explicit FloatingToolbar(QWidget* parent);

    std::function<void()> reposition;

    void set_direction(const QString& direction);
    void set_auto_scroll_active(bool active);
    void set_size_text(int width, int height);
    void apply_style();

    QString size_text() const;
    QPushButton* auto_scroll_button() const { return auto_scroll_button_; }
    QPushButton* recognize_button() const { return recognize_button_; }
    // The eight icon buttons in row order.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    bool user_moved() const { return user_moved_; }

  signals:
    void direction_changed();
    void auto_scroll_clicked();
    void crop_requested(const QString& side);
    void save_clicked();
    void ocr_clicked();
    void translate_clicked();
    void pin_clicked();
    void finish_clicked();
    void cancel_clicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setup_toolbar_ui();
    QPushButton* make_icon_button(const char* tooltip, const QString& icon, std::function<void()> action);
    void open_crop_menu();
    void on_reset_requested();

    bool dragging_ = false;
    QPoint drag_offset_;
    bool user_moved_ = false;
    QString direction_ = QStringLiteral("vertical");
    QHBoxLayout* row_ = nullptr;
    DragHandle* handle_ = nullptr;
    QLabel* size_label_ = nullptr;
    QPushButton* direction_button_ = nullptr;
    QPushButton* auto_scroll_button_ = nullptr;
    QPushButton* crop_button_ = nullptr;
    QPushButton* recognize_button_ = nullptr;
    std::vector<QPushButton*> buttons_;
};

} // namespace velqa
