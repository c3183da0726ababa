#pragma once
// The transparent layer above the mask that draws the selection's frame and handles through the
// selection item, repainting only the area the drawing covers now and covered before. It takes
// no input.

#include <QPointer>
#include <QWidget>

#include <memory>

namespace velqa {

class SelectionItem;
class SelectionModel;
struct ItemLifetime;

class SelectionOverlayWidget : public QWidget {
  public:
    SelectionOverlayWidget(QWidget* parent, SelectionItem* item, SelectionModel* model);
    ~SelectionOverlayWidget() override;

    void refresh();
    QRect item_rect() const;
    QRect last_painted() const { return last_painted_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SelectionItem* item() const;
    QPoint parent_origin() const;

    std::shared_ptr<ItemLifetime> item_lifetime_;
    QPointer<SelectionModel> model_;
    QRect last_painted_;
};

} // namespace velqa
