#pragma once
// The translation dialog's title bar: an app badge, the product name, the always-on-top pin and
// the caption buttons, all in the colours of the dashboard palette the window hands it.
// GUI thread; a child of its window.

#include "ui/kit/fluent_title_bar.h"

class QLabel;

namespace velqa {

struct DashboardPalette;

class DashboardPinButton : public TitleBarPinButton {
    Q_OBJECT
  public:
    explicit DashboardPinButton(QWidget* parent = nullptr);
    std::pair<QColor, QColor> state_colors() const override;

    const DashboardPalette* dashboard_palette;
};

class DashboardTitleBar : public FluentTitleBar {
    Q_OBJECT
  public:
    explicit DashboardTitleBar(QWidget* window);

    void apply_theme() override;
    void apply_scale() override;
    void retranslate();
    // Recolours the caption buttons and the pin; the window calls it on a theme change.
    void set_palette(const DashboardPalette* palette);

    QLabel* logo_label = nullptr;
    QLabel* name_label = nullptr;
    DashboardPinButton* pin_button = nullptr;
    const DashboardPalette* dashboard_palette;

  private:
    void build_logo();
};

} // namespace velqa
