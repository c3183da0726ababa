#pragma once
// The one settings window of the application: a frameless frosted dialog with the page
// navigation on the left and a stack of thirteen lazily built page slots on the right. Every
// page registers its controls by settings key or control name with the window's page context;
// the dialog loads all of them whenever the program shows it, and writes back what changed 300 ms after the last edit
// and whenever it is accepted, closed or hidden, then tells the application which names changed
// through settings_applied. GUI thread only.

#include "settings/recognition_constants.h"
#include "settings_dialog/global_hotkey_editors.h"
#include "settings_dialog/import_steps.h"
#include "settings_dialog/inapp_key_editors.h"
#include "settings_dialog/page_build.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/page_schedule.h"
#include "settings_dialog/save_order.h"
#include "settings_dialog/search/search_index.h"
#include "settings_dialog/setting_binding.h"
#include "settings_dialog/settings_page.h"
#include "settings_dialog/settings_page_table.h"
#include "settings_dialog/working_copies.h"
#include "ui/kit/frameless_window.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QMetaMethod>
#include <QPointer>
#include <QSet>
#include <QVariant>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSettings;
class QSpinBox;
class QStackedWidget;
class QTimer;

namespace velqa {

class NavigationInterface;
class PageOutline;
class PushButton;
class RowFlash;
class SettingCard;
class SettingCardGroup;
class SettingsSearchBox;
class SwitchSettingCard;
class ToolSettingsManager;
class ValueSlider;

struct SettingsViewState {
    int page = 0;
    QString route;
    int scroll = 0;
    QPoint position;
    bool has_position = false;
};

class SettingsDialog : public FrostedFramelessDialog, private PageContextHost {
    Q_OBJECT
  public:
    struct FittedSize {
        int width = 0;
        int height = 0;
        bool set = false;
    };

    SettingsDialog(ToolSettingsManager* settings, const QString& hotkey, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // Frame and placement.
    void place_on_screen();
    void fit_to_screen(int available_width, int available_height);
    SettingsViewState capture_view_state() const;
    void restore_view_state(const SettingsViewState& state);

    // What the pages reach: the store, their bindings, parts and named controls, and the
    // window's requests.
    PageContext* page_context() const { return context_; }

    // The last save's applied names, a bound setting's name given as its settings key: what the
    // effects of a save subscribe to.
    QSet<QString> applied_settings() const;

    static bool toggle_state(const QWidget* widget);
    static void set_toggle_checked(QWidget* widget, bool checked);
    static QString control_text(const QWidget* widget);
    static void set_control_text(QWidget* widget, const QString& text);

    // Pages.
    void build_page(int page);
    void build_all_pages();
    void run_when_page_ready(int page, bool replaceable, std::function<void()> action);
    // Builds page ahead in idle slices, as a hover over its navigation item does once the hover
    // lasts.
    void prefetch_page(int page);
    // What the lazy building has built and has yet to build.
    const PageSchedule& page_schedule() const { return schedule_; }

    // Navigation.
    void show_page(int page, const QString& route) override;
    void show_developer_page();
    void scroll_to_and_flash(QScrollArea* area, QWidget* target);

    // The search box's index (every navigation entry, then what its built page holds) and the
    // jump to a chosen result.
    std::vector<SettingsSearchEntry> search_entries();
    void open_search_entry(const SettingsSearchEntry& entry);
    // One slice of building the next unbuilt page for the search; false once every page is
    // built.
    bool search_load_step();
    // Builds the next unbuilt page whole; false once every page is built.
    bool build_next_page();

    // Loading: shows the bound settings whose key is in keys, or else starts with prefix, their
    // stored value, or their reset value for a reset.
    void load_bound_controls(bool reset, const QString& prefix, const std::optional<QSet<QString>>& keys);
    // Shows what an import read into imported, in the bound settings that read it apart.
    void load_imported_bindings(const ToolSettingsManager& imported);

    // Page resets.
    void confirm_reset_current_page();
    void reset_current_page();

    // Jumps from other pages to one shortcut editor or to the pin shortcut groups.
    void show_shortcut_control(const QString& name);
    void show_pin_shortcut_group(bool mouse);

    // Import: shows the imported values in the controls and saves the differences. False, with the
    // controls showing the store again and nothing saved, when the user declined to let settings
    // the file does not hold return to their defaults.
    bool apply_imported_settings(const std::shared_ptr<const QVariantMap>& imported, const ImportSteps& steps);

    // The save cycle.
    bool flush_pending_save();
    QVariantMap collect_values() const;
    // Writes the changed names back; drops the ones it did not apply.
    void save_all(QSet<QString>& changed);
    // Logs the last save's settings as saved when written (the files took them), else as not
    // written.
    void report_save(bool written);
    // An edit waits for the save delay to pass.
    bool save_scheduled() const;
    // The last save's applied names as it compared them: a control's name, the key of a setting
    // bound by key alone, a part's names.
    const QSet<QString>& applied_names() const { return applied_keys; }
    // Takes what every control shows now as saved: the next save writes only what changes after
    // it, as after the window's own load when it shows.
    void take_shown_as_saved() { baseline = collect_values(); }

    // What the last save switched that the application rebuilds windows for.
    bool dialog_scale_changed_by_save() const { return dialog_scale_changed; }
    bool language_changed_by_save() const { return language_changed; }
    // While a save writes: a language switch it makes waits for its end.
    bool is_saving() const { return saving; }

  signals:
    void wizard_requested();
    void admin_mode_enabled();
    void settings_applied();

  public slots:
    void schedule_save();
    void refresh_external_state();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  public:
    void accept() override;

  private:
    // The pages' requests.
    ToolSettingsManager* store() const override { return settings; }
    QWidget* window_widget() override { return this; }
    QStackedWidget* page_stack() const override { return pages; }
    void request_save() override { schedule_save(); }
    void take_as_saved(const QString& name, const QVariant& value) override { update_cached_value(name, value); }
    void adopt_page(QWidget* widget) override;
    void show_section_of(QWidget* widget) override;
    void reload_bound(const QString& prefix, const std::optional<QSet<QString>>& keys) override
    {
        load_bound_controls(false, prefix, keys);
    }
    bool apply_import(const std::shared_ptr<const QVariantMap>& imported, const ImportSteps& steps) override
    {
        return apply_imported_settings(imported, steps);
    }
    QSet<QString> last_applied() const override { return applied_settings(); }
    void open_wizard() override { emit wizard_requested(); }
    void enable_admin_mode() override { emit admin_mode_enabled(); }

    void request_idle_step();
    void idle_build_step();
    bool warm_up_next_label();
    static bool step_build(PageBuild& build);
    NavigationInterface* create_navigation(QWidget* parent);
    void update_header_for_page();
    void show_developer_menu(QWidget* source, const QPoint& pos);
    // The titles of the settings rows that hold the named controls, in page order, each once.
    QStringList setting_titles(const QSet<QString>& names);
    void update_cached_value(const QString& name, const QVariant& value);
    void connect_change_signals(QWidget* root);

    ToolSettingsManager* settings = nullptr;
    QStackedWidget* pages = nullptr;
    PageSchedule schedule_;
    std::map<int, PageBuild> pending_builds;
    std::vector<QPointer<QLabel>> warmup_labels;
    QImage warmup_image;
    FittedSize fitted_size;
    std::optional<QVariantMap> baseline;
    QTimer* save_timer = nullptr;
    QSet<QString> applied_keys;
    // The last save's settings by the names its log line gives, sorted.
    QStringList reported_names;
    bool dialog_scale_changed = false;
    bool language_changed = false;
    bool saving = false;
    QString current_route = QStringLiteral("shortcuts");
    std::optional<SettingsViewState> pending_view_state;
    NavigationInterface* navigation = nullptr;
    // The sections of the shown page as sub-items of its navigation item.
    PageOutline* outline = nullptr;
    QWidget* left_panel = nullptr;
    QWidget* right_area = nullptr;
    QLabel* page_title = nullptr;
    SettingsSearchBox* search_box = nullptr;
    // The highlight of the last search result, removed at once when the next one is chosen.
    QPointer<RowFlash> flash;
    PushButton* reset_button = nullptr;
    PageContext* context_ = nullptr;

    void setup_title_bar();
    void apply_title_bar_metrics();
    void setup_ui();
    void setup_outline();
    void apply_dialog_style_sheet();
    // The colours of text and scroll bars, set on the navigation panel and on each page.
    static QString themed_part_style_sheet();
    // A built page keeps its colours and text styles in step with the theme.
    static void follow_theme_on_page(QWidget* page);
    void apply_theme();
    void apply_page_title_style();
    void apply_view_state(const SettingsViewState& state);
    void install_window_icon();
    void add_new_values_to_baseline();
    void load_settings();
    // Shows the values of an import's temporary store in the controls and returns their
    // snapshot; the store and its file are gone when it returns. opened: filled with the values
    // of the keys given in it as the temporary store reads them (a sealed credential opened).
    QVariantMap show_temporary_store(const ImportSteps& steps, const QVariantMap& values,
                                     QVariantMap* opened = nullptr);
    void load_setting_bindings();
    void show_binding(const SettingBinding& binding, bool reset);
    void snapshot_setting_bindings(QVariantMap& values) const;
    void reset_setting_bindings(const QWidget* page);
    void note_failed_build(int page, const std::exception& error);
};

// The change signals of a control class, first overload of each name; cached per class.
const QList<QMetaMethod>& settings_change_signals(const QMetaObject* meta);
// The event type of the dialog's idle work, registered once per process.
int idle_work_event_type();

} // namespace velqa
