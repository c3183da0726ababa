#pragma once
// Themed text labels: BodyLabel for ordinary text, CaptionLabel for the smaller secondary text
// (word-wrapped, with its height for the last two widths cached). GUI thread only.

#include <QLabel>

namespace velqa {

class BodyLabel : public QLabel {
    Q_OBJECT
  public:
    explicit BodyLabel(const QString& text = {}, QWidget* parent = nullptr);
  protected slots:
    void _apply_theme();
};

class CaptionLabel : public QLabel {
    Q_OBJECT
  public:
    explicit CaptionLabel(const QString& text = {}, QWidget* parent = nullptr);
    int heightForWidth(int width) const override;

  protected slots:
    void _apply_theme();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    struct HeightEntry {
        QString text;
        int width = -1;
        int height = 0;
        bool word_wrap = false;
    };
    mutable HeightEntry height_cache_[2];
    mutable int next_entry_ = 0;
};

} // namespace velqa
