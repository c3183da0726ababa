/*
 * Declares the segment row, whose state is a map from key to button, the current key, and the
 * start and progress of the slide. Clicks and callers both change the selection through
 * setCurrentItem, which keeps the checked button, the indicator and the signal in step.
 */
#pragma once
// A row of mutually exclusive text segments, each with a route key, with an indicator that
// slides behind the current one. GUI thread only.

#include <QMap>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;

namespace velqa {

class SegmentedWidget : public QWidget {
    Q_OBJECT
  public:
    // Sizes before scaling; users pass them through dialog_px.
    struct Metrics {
        int vertical_padding;
        int horizontal_padding;
        int font_px;
        int margins;
    };

    explicit SegmentedWidget(QWidget* parent = nullptr);

    void addItem(const QString& key, const QString& text, std::function<void()> on_click = {});
    void insertItem(int index, const QString& key, const QString& text, std::function<void()> on_click = {});
    void setCurrentItem(const QString& key);
    QString currentItem() const { return current_key; }
    void setLarge(bool large);
    void setItemPadding(bool on, int padding);
    void setBackgroundVisible(bool visible);
    Metrics metrics() const;
    QString segment_style() const;
    static int text_width(const QString& text, int font_px);
    void update_item_widths();
    QRectF indicator_rect() const;
    QPushButton* item(const QString& key) const { return items.value(key); }

    // Iterates in key order, which need not be the order on screen.
    QMap<QString, QPushButton*> items;
    // Empty until the first successful setCurrentItem.
    QString current_key;
    bool large = false;
    bool custom_item_padding = false;
    // Unscaled, and used only while custom_item_padding is set and large is not.
    int item_padding = 12;
    bool background_visible = false;
    // Where the running slide began; ignored once progress reaches 1.
    QRectF from_rect;
    // 0 at the start of a slide, 1 at rest.
    double progress = 1.0;
    QVariantAnimation slide_animation;

  signals:
    void currentItemChanged(const QString& key);

  protected slots:
    void _apply_theme();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int segment_min_width(const QString& text) const;

    QButtonGroup* button_group_ = nullptr;
    QHBoxLayout* row_layout_ = nullptr;
};

} // namespace velqa
