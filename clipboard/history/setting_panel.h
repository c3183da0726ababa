#pragma once
// The clipboard window's own small settings popup: theme chips, font-size stepper, transparency
// slider, lines and image-size choices, two switches and three action rows. It never touches the
// settings store: the window hands it the current values and a callback per control and stores
// what they report. The window makes a new panel each time; it deletes itself when closed.

#include "clipboard/theme/clipboard_theme.h"

#include <QFrame>
#include <QList>
#include <QRect>
#include <QVariant>

#include <functional>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace velqa::clipboard {

class PanelActionButton;
class PanelSwitch;
class ThemeChip;

struct SettingPanelOptions {
    std::function<QString(const char*)> translate; // empty: the English texts as they stand
    QString theme_name;
    int font_size = 17;
    QVariantList font_size_options;
    int transparency = 20;
    // False without translucent windows (no compositor): the window is opaque, the row is left out.
    bool show_transparency = true;
    QVariantList transparency_options;
    int display_lines = 3;
    QString image_size;
    bool close_after_paste = false;
    bool paste_with_format = false;
    std::function<void(const QString&)> on_theme_selected;
    std::function<void(int)> on_font_size_changed;
    std::function<void(int)> on_transparency_changed;
    std::function<void(int)> on_display_lines_changed;
    std::function<void(const QString&)> on_image_size_changed;
    std::function<void(bool)> on_close_after_paste_toggled;
    std::function<void(bool)> on_paste_with_format_toggled;
    std::function<void()> on_add_content;
    std::function<void()> on_clear_history;
    std::function<void()> on_more_settings;
};

class SettingPanel : public QFrame {
    Q_OBJECT
  public:
    SettingPanel(QWidget* parent, SettingPanelOptions options, const Theme& theme);

    // anchor: the settings button's global rectangle; the panel opens above it, else below.
    void show_at(const QRect& anchor);
    void apply_theme(const Theme& theme);

    // The panel's top-left for its size inside area: right edges aligned, above the anchor with a
    // gap, below when the top would leave the area, clamped into it.
    static QPoint place(QSize size, const QRect& anchor, const QRect& area);

  signals:
    void closed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QString text(const char* source) const;
    void add_row(QGridLayout* grid, const char* label, QWidget* control);
    QWidget* build_theme_row();
    QWidget* build_font_row();
    QWidget* build_transparency_row();
    // A rounded well of the control column's size holding a row of buttons.
    QFrame* add_well(int spacing);
    QWidget* add_segmented(const QStringList& labels, int current, QButtonGroup** group);
    void add_separator(QVBoxLayout* layout, int before, int after);
    void add_switch_row(QVBoxLayout* layout, const char* label, bool value, PanelSwitch** out,
                        const std::function<void(bool)>& callback);
    PanelActionButton* add_action(QVBoxLayout* layout, const char* label, bool chevron,
                                  std::function<QIcon(const QColor&)> icon, const std::function<void()>* callback);
    void step_font_size(int direction);
    void update_step_buttons();
    void on_slider_moved(int index);

    SettingPanelOptions options_;
    Theme theme_;
    QRect anchor_;
    QList<ThemeChip*> chips_;
    QPushButton* smaller_ = nullptr;
    QPushButton* larger_ = nullptr;
    QLabel* font_value_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* percent_ = nullptr;
    QButtonGroup* lines_group_ = nullptr;
    QButtonGroup* image_group_ = nullptr;
    PanelSwitch* close_switch_ = nullptr;
    PanelSwitch* format_switch_ = nullptr;
    QList<PanelActionButton*> actions_;
    QList<QLabel*> labels_;
    QList<QFrame*> separators_;
    QList<QFrame*> wells_;
    QVBoxLayout* main_layout_ = nullptr;
};

} // namespace velqa::clipboard
