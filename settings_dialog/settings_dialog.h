#pragma once
// The one settings window of the application: a frameless frosted dialog with the page
// navigation on the left and a stack of thirteen lazily built page slots on the right. Every
// page registers its controls here by settings key or control name; the dialog loads all of
// them whenever the program shows it, and writes back what changed 300 ms after the last edit
// and whenever it is accepted, closed or hidden, then tells the application which names changed
// through settings_applied. GUI thread only.

#include "settings/recognition_constants.h"
#include "settings_dialog/global_hotkey_editors.h"
#include "settings_dialog/inapp_key_editors.h"
#include "settings_dialog/page_build.h"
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

// One write of a save: a binding or a part, where its page and its order put it.
struct SaveWriter {
    const SettingBinding* binding = nullptr;
    SettingsPage* part = nullptr;
    SaveOrder order;
    int page = 0;
    int sequence = 0;
    // The keys and names a later write's order may name.
    QStringList names;
};
// The writers in save order: by phase, page and sequence, each moved after the last writer it
// names in its order's after list.
std::vector<SaveWriter> ordered_save_writers(std::vector<SaveWriter> writers);

struct SettingsViewState {
    int page = 0;
    QString route;
    int scroll = 0;
    QPoint position;
    bool has_position = false;
};

struct ComboItem {
    QString label;
    QVariant data;
};

// The temporary store an import is loaded from; the manager goes before the file it reads.
struct ImportedStore {
    std::unique_ptr<QSettings> store;
    std::unique_ptr<ToolSettingsManager> manager;
    ImportedStore() = default;
    ImportedStore(const ImportedStore&) = delete;
    ImportedStore& operator=(const ImportedStore&) = delete;
    ~ImportedStore();
};

// What an import needs from the code that reads the file: the temporary store the imported values
// are loaded from, the error a failed step is reported as, what shows the copied upload targets,
// and the question whether to go on when settings the file does not hold would return to their
// defaults (given their titles; true goes on). Each may be left empty: no question goes on.
struct ImportSteps {
    std::function<void(ImportedStore& record, ToolSettingsManager* current, const QVariantMap& imported,
                       const QString& path)>
        build_store;
    std::function<std::exception_ptr(const std::string& what)> failure;
    std::function<void()> show_copied_targets;
    std::function<bool(const QStringList& returning_to_defaults)> confirm_defaults;
};

// An OCR engine choice: "auto", "oneocr", or "ppocr_rust:" followed by a model id.
struct OcrEngineChoice {
    QString engine;
    std::optional<QString> model;
};
OcrEngineChoice parse_ocr_engine_choice(const QString& text);
// The choice the engine combo stands for: its "selected" property while "manage_models" is
// current, otherwise the current item's value.
QString ocr_engine_combo_value(const QComboBox* combo);

class SettingsDialog : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    struct ReadyRequest {
        int page = -1;
        bool replaceable = false;
        std::function<void()> action;
    };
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

    // Page building blocks that register what they make.
    QComboBox* bind_combo_box(SettingCard* card, const QString& key, const std::vector<ComboItem>& items,
                              const std::optional<QVariant>& value = std::nullopt, bool resettable = true);
    SwitchSettingCard* add_switch_card(SettingCardGroup* group, const IconArg& icon, const char* title,
                                       const char* content, const QString& key);
    void register_named_control(const QString& name, QWidget* control);
    // Binds a setting to the control its page just built, the one way a control is bound. A
    // binding with a name of its own registers the control under it and shows the stored value;
    // one bound by key alone takes the key as its name, and a combo of it with no item of the
    // value shows the key's default.
    void bind_setting(SettingBinding binding, QWidget* control);
    // Takes a page's part whose state is more than one control's value.
    void adopt_settings_page(std::unique_ptr<SettingsPage> part);
    // The live part of kind Part a built page handed over last, or null: like a control name
    // registered again, the newest one is the one shown.
    template <typename Part> Part* page_part() const
    {
        for (auto it = page_parts.rbegin(); it != page_parts.rend(); ++it) {
            if (auto* found = dynamic_cast<Part*>(it->get()); found && found->anchor())
                return found;
        }
        return nullptr;
    }
    // Forgets the bindings which picks, before their page rebuilds their controls.
    void drop_bindings(const std::function<bool(const SettingBinding&)>& which);
    // Binds a control to a key alone (by_key), shown and read through its adapter: a switch unless
    // told otherwise; resettable says whether "Reset This Page" puts the key's default in.
    void bind_control(const QString& key, QWidget* control, ControlAdapter adapter = ControlAdapter::toggle,
                      bool resettable = true);

    // Registries.
    // The control of the first binding named name, bound by key alone under its key.
    QWidget* bound_widget(const QString& name) const;
    QObject* named_control(const QString& name) const;
    bool has_named_control(const QString& name) const;
    QComboBox* combo_control(const QString& name) const;
    QSpinBox* spin_control(const QString& name) const;
    ValueSlider* slider_control(const QString& name) const;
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
    void adopt_page(QWidget* widget);
    void run_when_page_ready(int page, bool replaceable, std::function<void()> action);
    void request_idle_step();
    void idle_build_step();
    bool warm_up_next_label();
    static bool step_build(PageBuild& build);

    // Navigation.
    NavigationInterface* create_navigation(QWidget* parent);
    void show_page(int page, const QString& route);
    void show_developer_page();
    void update_header_for_page();
    bool build_next_page();
    void scroll_to_and_flash(QScrollArea* area, QWidget* target);

    // The search box's index (every navigation entry, then what its built page holds) and the
    // jump to a chosen result.
    std::vector<SettingsSearchEntry> search_entries();
    // One slice of building the next unbuilt page for the search; false once every page is
    // built.
    bool search_load_step();
    void open_search_entry(const SettingsSearchEntry& entry);
    void show_developer_menu(QWidget* source, const QPoint& pos);

    // Loading: shows the bound settings whose key is in keys, or else starts with prefix, their
    // stored value, or their reset value for a reset.
    void load_bound_controls(bool reset, const QString& prefix, const std::optional<QSet<QString>>& keys);
    // Shows what an import read into imported, in the bound settings that read it apart.
    void load_imported_bindings(const ToolSettingsManager& imported);

    // Effects beyond the store.
    void pick_save_folder();
    void open_save_folder();

    // Outside state and derived texts.
    // Makes the page's refresh of outside state (page_refresh.h), runs it once and again at every
    // refresh_external_state; returns its run.
    template <typename Loader, typename Applier>
    std::function<void()> add_external_refresh(Loader loader, Applier applier);
    void schedule_clipboard_size_refresh(int delay_ms);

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
    // The titles of the settings rows that hold the named controls, in page order, each once.
    QStringList setting_titles(const QSet<QString>& names);

    // The save cycle.
    bool flush_pending_save();
    QVariantMap collect_values() const;
    void update_cached_value(const QString& name, const QVariant& value);
    void connect_change_signals(QWidget* root);
    // Writes the changed names back; drops the ones it did not apply.
    void save_all(QSet<QString>& changed);

    ToolSettingsManager* settings = nullptr;
    QString initial_hotkey;
    QStackedWidget* pages = nullptr;
    std::vector<SettingBinding> setting_bindings;
    std::vector<std::unique_ptr<SettingsPage>> page_parts;
    // When each part was adopted, counted with the bindings.
    std::vector<int> part_sequences;
    int bound_count = 0;
    QMap<QString, QPointer<QWidget>> named_controls;
    std::vector<std::function<void()>> refresh_hooks;
    std::set<int> built_pages;
    std::map<int, PageBuild> pending_builds;
    std::vector<ReadyRequest> ready_queue;
    int hover_page = -1;
    std::vector<QPointer<QLabel>> warmup_labels;
    QImage warmup_image;
    int idle_passes = 0;
    FittedSize fitted_size;
    std::optional<QVariantMap> baseline;
    QTimer* save_timer = nullptr;
    QSet<QString> applied_keys;
    bool dialog_scale_changed = false;
    bool language_changed = false;
    bool saving = false;
    int loading_depth = 0;
    QString current_route = QStringLiteral("shortcuts");
    std::optional<SettingsViewState> pending_view_state;
    NavigationInterface* navigation = nullptr;
    // The sections of the shown page as sub-items of its navigation item.
    PageOutline* outline = nullptr;
    QWidget* right_area = nullptr;
    QLabel* page_title = nullptr;
    SettingsSearchBox* search_box = nullptr;
    // The highlight of the last search result, removed at once when the next one is chosen.
    QPointer<RowFlash> flash;
    PushButton* reset_button = nullptr;
    // The clipboard page's size refresher, run alone by schedule_clipboard_size_refresh.
    std::function<void()> clipboard_size_refresh;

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
    void setup_title_bar();
    void apply_title_bar_metrics();
    void setup_ui();
    void setup_outline();
    void apply_dialog_style_sheet();
    void apply_theme();
    void apply_page_title_style();
    void apply_view_state(const SettingsViewState& state);
    void install_window_icon();
    void add_new_values_to_baseline();
    void drop_replaceable_requests();
    void load_settings();
    // Shows the values of an import's temporary store in the controls and returns their
    // snapshot; the store and its file are gone when it returns.
    QVariantMap show_temporary_store(const ImportSteps& steps, const QVariantMap& values);
    void load_setting_bindings();
    void show_binding(const SettingBinding& binding, bool reset);
    void snapshot_setting_bindings(QVariantMap& values) const;
    // The live bindings and parts in the order a save writes them.
    std::vector<SaveWriter> save_writers() const;
    int page_of(const QWidget* control) const;
    void reset_setting_bindings(const QWidget* page);
    void note_failed_build(int page, const std::exception& error);
};

// The change signals of a control class, first overload of each name; cached per class.
const QList<QMetaMethod>& settings_change_signals(const QMetaObject* meta);
// A text of the settings window and its pages, in the interface language.
QString settings_tr(const char* source_text);
// The event type of the dialog's idle work, registered once per process.
int idle_work_event_type();
bool contains_any(const QSet<QString>& set, const QStringList& list);

} // namespace velqa

#include "settings_dialog/page_refresh.h"
