#pragma once
// A flat text button that shows its current choice and opens a checkable list of choices; and
// the placement and look of every small menu of the recorder's toolbars.

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVariant>

#include <utility>
#include <vector>

namespace velqa {

using MenuOption = std::pair<QString, QVariant>; // label, value (empty: no value)

// The index of the option whose value is the number value; -1 when none is.
int option_index(const std::vector<MenuOption>& options, int value);

class ClickMenuButton : public QPushButton {
    Q_OBJECT

  public:
    // selected_index must be an index of options.
    ClickMenuButton(std::vector<MenuOption> options, int selected_index, QWidget* parent = nullptr);
    ~ClickMenuButton() override;

    void refresh_style();
    void set_active(bool on);
    bool active() const { return active_; }
    // Replaces the choices and shows the selected one (clamped into the list).
    void set_options(std::vector<MenuOption> options, int selected_index);
    const std::vector<MenuOption>& options() const { return options_; }
    int current_index() const { return current_index_; }
    QMenu* open_menu() const { return menu_; }
    void show_menu();

    // Styles and places a menu beside the anchor (below when asked and it fits), then shows it;
    // the menu is deleted once it hides.
    static void popup_menu(QMenu* menu, QWidget* anchor, bool below);
    // Where a menu of size menu_size opens beside an anchor at anchor_pos with height
    // anchor_height, inside the available area.
    static QPoint menu_position(QSize menu_size, QPoint anchor_pos, int anchor_height, bool below,
                                const QRect& available);

    bool menu_below = true;

  signals:
    void option_selected(const QVariant& value);

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    std::vector<MenuOption> options_;
    int current_index_ = 0;
    bool active_ = true;
    QPointer<QMenu> menu_;
};

} // namespace velqa
