#pragma once
// The search field at the top of the settings dialog's left panel. As the user types it ranks
// the dialog's current index and shows the results in a popup under the field; a result chosen
// by mouse or keyboard goes back to the dialog. From the first focus or first non-blank text it
// also has the dialog build its remaining pages, one per event-loop pass, refreshing a shown
// popup as they arrive. Outside clicks are seen by an application event filter installed only
// while the popup is up. GUI thread only.

#include "settings_dialog/search/search_index.h"
#include "settings_dialog/search/settings_search_popup.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QToolButton;

namespace velqa {

class LineEdit;

class SettingsSearchBox : public QWidget {
    Q_OBJECT
  public:
    explicit SettingsSearchBox(QWidget* parent = nullptr);
    ~SettingsSearchBox() override;

    // Set by the dialog: the whole current index, in navigation order.
    std::function<std::vector<SettingsSearchEntry>()> entry_source;
    // Set by the dialog: builds one more page; false once none is left.
    std::function<bool()> load_step;
    // Set by the dialog: reveals the chosen result.
    std::function<void(const SettingsSearchEntry&)> on_entry_chosen;

    LineEdit* line_edit() const { return line_edit_; }
    QToolButton* clear_button() const { return clear_button_; }
    SettingsSearchPopup* popup() const { return popup_; }
    const std::vector<SettingsSearchEntry>& results() const { return results_; }
    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void apply_theme();
    void place_decorations();
    void on_text_changed(const QString& text);
    void show_results();
    void refresh_results();
    void position_popup();
    void choose_result(int row);
    void hide_popup();
    void ensure_index_loading();
    void load_index_step();
    bool line_edit_event(QEvent* event);
    bool application_event(QObject* watched, QEvent* event);
    void move_current_row(int step);
    int page_step() const;
    void install_application_filter();
    void remove_application_filter();

    LineEdit* line_edit_ = nullptr;
    QLabel* icon_label_ = nullptr;
    QToolButton* clear_button_ = nullptr;
    // Owned by the window, which may outlive or predecease the box.
    QPointer<SettingsSearchPopup> popup_;
    std::vector<SettingsSearchEntry> results_;
    QString last_query_;
    bool loading_ = false;
    bool loaded_ = false;
    bool show_pending_ = false;
    bool filter_installed_ = false;
};

} // namespace velqa
