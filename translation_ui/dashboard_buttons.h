#pragma once
// The translation windows' painted buttons: the line-glyph tool buttons (copy, clear, read
// aloud, stop) and the pill-shaped "Translate" button. They paint with the palette their
// window hands them and scale with the dialog scale. GUI thread.

#include <QAbstractButton>

namespace velqa {

struct DashboardPalette;

class VectorToolButton : public QAbstractButton {
    Q_OBJECT
  public:
    VectorToolButton(const QString& icon_name, const QString& label, QWidget* parent = nullptr);

    void set_palette(const DashboardPalette* palette);
    // Repaints only when the glyph changes.
    void set_icon_name(const QString& name);
    const QString& icon_name() const { return icon_name_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QString icon_name_;
    const DashboardPalette* palette_;
};

class TranslateButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit TranslateButton(QWidget* parent = nullptr);

    void set_palette(const DashboardPalette* palette);
    void set_loading(bool loading);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    const DashboardPalette* palette_;
    QString label_;
};

} // namespace velqa
