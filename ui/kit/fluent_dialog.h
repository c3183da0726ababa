#pragma once
// The frame of the program's form dialogs (title bar, body band, footer of buttons on a rounded
// frosted surface), the themed panels and cards they are filled with, the role-ordered button
// row shared with the message dialogs, and the painter of the dialogs' background.
// GUI thread only.

#include "ui/kit/fluent_title_bar.h"

#include <QFrame>
#include <QList>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace velqa {

class BodyLabel;
class PushButton;

// Clears the dialog, paints its rounded surface, the band between y band.top() and
// band.bottom() in band_color with hairlines where it does not touch an edge, and the border.
void paint_dialog_frame(QWidget* dialog, int radius, const QRect& band, const QString& band_color);

class DialogTitleBar : public FluentTitleBar {
    Q_OBJECT
  public:
    explicit DialogTitleBar(QWidget* window);
    void apply_scale() override;
};

class FluentDialog : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    explicit FluentDialog(QWidget* parent = nullptr);

    void setFooterButtons(const QList<QWidget*>& leading, const QList<QWidget*>& trailing);
    void finishLayout();
    static QWidget* createHeaderRow(QWidget* parent, const QString& text);
    int contentHeightForWidth(QScrollArea* area, int width);

    QWidget* body = nullptr;
    QVBoxLayout* body_layout = nullptr;
    QWidget* footer = nullptr;
    QHBoxLayout* footer_layout = nullptr;
    QList<QWidget*> trailing_buttons;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVBoxLayout* dialog_layout_ = nullptr;
};

class DialogPanel : public QFrame {
    Q_OBJECT
  public:
    explicit DialogPanel(QWidget* parent = nullptr);

  protected slots:
    void _apply_theme();
};

class DialogCard : public DialogPanel {
    Q_OBJECT
  public:
    explicit DialogCard(const QString& title, QWidget* parent = nullptr);
    void addWidget(QWidget* widget, int stretch = 0);
    void addDescription(const QString& text);
    void addToColumn(QWidget* widget);

    BodyLabel* title_label = nullptr;
    QVBoxLayout* text_column = nullptr;
    QHBoxLayout* controls_row = nullptr;
};

class DialogButtonRow : public QWidget {
    Q_OBJECT
  public:
    explicit DialogButtonRow(QWidget* parent = nullptr);
    // Lower orders stand further left; roles outside the table give 10.
    static int role_order(int role);
    PushButton* add_button(const QString& label, int role);
    QSize minimumSizeHint() const override;

    QHBoxLayout* layout = nullptr;
    QList<QPair<PushButton*, int>> entries;
};

} // namespace velqa
