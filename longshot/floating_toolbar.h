#pragma once
// The scrolling capture's own toolbar: the result's size, the scroll direction, automatic
// scrolling, cropping and the finishing actions. A button runs the window's command row that
// answers it (its id), greyed with the row; the crop button's row opens the toolbar's menu of the
// two sides, and the window crops by the side chosen.
// The user drags it by its handle; a double click on the handle gives it back to placement.

#include "input/command.h"

#include <QHash>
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
    // The icon buttons in row order.
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    bool user_moved() const { return user_moved_; }
    // The button of a row's id ("direction", "auto_scroll", "save", …); none for another id.
    QPushButton* button(const QString& id) const { return by_id_.value(id); }
    const QStringList& button_ids() const { return ids_; }

    // What the buttons run and show: the window's rows.
    void set_button_commands(CommandButtons commands);
    // Each button greyed where its row is not enabled, its tooltip naming the row's key; done when
    // the toolbar shows, when the pointer comes over it and after each click.
    void refresh_buttons();
    // The menu of the two sides to crop, under the crop button; the side chosen ("top" or
    // "bottom", the left and right of a horizontal capture) goes to crop. It does not wait for
    // the choice.
    void open_crop_menu(std::function<void(const QString& side)> crop);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

  private:
    void setup_toolbar_ui();
    QPushButton* make_icon_button(const char* id, const char* tooltip, const QString& icon);
    // A button that runs the row of its id.
    void add_command_button(const char* id, QPushButton* button, const char* tooltip);
    void run_button(const QString& id);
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
    CommandButtons commands_;
    QHash<QString, QPushButton*> by_id_;
    QHash<QString, const char*> tooltips_;
    QStringList ids_;
};

} // namespace velqa
