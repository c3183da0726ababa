#pragma once
// What a settings page and its parts reach of the window that shows them: the store, the one
// list of the settings they bound and the parts they handed over, their named controls for the
// search and the tests, their refreshes of outside state, and a few requests to the window
// (a save, a page shown, a reload) through a narrow host. The window owns one and walks its
// bindings and parts to load, snapshot, save and reset; a page never sees the window itself.
// GUI thread only.

#include "settings_dialog/setting_binding.h"
#include "settings_dialog/settings_page.h"
#include "ui/kit/fluent_icon.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QSpinBox;
class QStackedWidget;

namespace velqa {

class PageRefreshState;

class SettingCard;
class SettingCardGroup;
class SwitchSettingCard;
class ToolSettingsManager;
class ValueSlider;
struct ImportSteps;

// A text of the settings window and its pages, in the interface language.
QString settings_tr(const char* source_text);
bool contains_any(const QSet<QString>& set, const QStringList& list);

struct ComboItem {
    QString label;
    QVariant data;
};

// What the window does for its pages.
class PageContextHost {
  public:
    virtual ~PageContextHost() = default;
    // The store the controls show: the window's own, or an import's temporary one while its
    // values are shown.
    virtual ToolSettingsManager* store() const = 0;
    // The window, as the parent of a page's messages and the owner of its connections.
    virtual QWidget* window_widget() = 0;
    // The stack the pages are built into, sized as they will show.
    virtual QStackedWidget* page_stack() const = 0;
    virtual void request_save() = 0;
    // Takes a name's current value as already saved.
    virtual void take_as_saved(const QString& name, const QVariant& value) = 0;
    virtual void show_page(int page, const QString& route) = 0;
    // Scrolls the shown page to the folded section that holds widget, unfolded.
    virtual void show_section_of(QWidget* widget) = 0;
    // Makes a group built after its page follow the window's scale, wheel and change signals.
    virtual void adopt_page(QWidget* widget) = 0;
    // Shows the stored value in the bound settings whose key is in keys, or else starts with
    // prefix.
    virtual void reload_bound(const QString& prefix, const std::optional<QSet<QString>>& keys) = 0;
    virtual bool apply_import(const std::shared_ptr<const QVariantMap>& imported, const ImportSteps& steps) = 0;
    // The last save's applied names, a bound setting's name given as its key.
    virtual QSet<QString> last_applied() const = 0;
    virtual void open_wizard() = 0;
    virtual void enable_admin_mode() = 0;
};

class PageContext : public QObject {
    Q_OBJECT
  public:
    PageContext(QString initial_hotkey, PageContextHost& host, QObject* parent);

    ToolSettingsManager* settings() const { return host_.store(); }
    // The screenshot hotkey the window was opened with, shown by the hotkey page's first editor.
    const QString& initial_hotkey() const { return initial_hotkey_; }
    QWidget* window() const { return host_.window_widget(); }
    QStackedWidget* page_stack() const { return host_.page_stack(); }

    // Binds a setting to the control its page just built, the one way a control is bound. A
    // binding with a name of its own registers the control under it and shows the stored value;
    // one bound by key alone takes the key as its name, and a combo of it with no item of the
    // value shows the key's default.
    void bind_setting(SettingBinding binding, QWidget* control);
    // Binds a control to a key alone (by_key), shown and read through its adapter: a switch unless
    // told otherwise; resettable says whether "Reset This Page" puts the key's default in.
    void bind_control(const QString& key, QWidget* control, ControlAdapter adapter = ControlAdapter::toggle,
                      bool resettable = true);
    QComboBox* bind_combo_box(SettingCard* card, const QString& key, const std::vector<ComboItem>& items,
                              const std::optional<QVariant>& value = std::nullopt, bool resettable = true);
    SwitchSettingCard* add_switch_card(SettingCardGroup* group, const IconArg& icon, const char* title,
                                       const char* content, const QString& key);
    // Forgets the bindings which picks, before their page rebuilds their controls.
    void drop_bindings(const std::function<bool(const SettingBinding&)>& which);
    // Takes a page's part whose state is more than one control's value, and shows the store in it.
    void adopt_settings_page(std::unique_ptr<SettingsPage> part);
    // The live part of kind Part a built page handed over last, or null: like a control name
    // registered again, the newest one is the one shown.
    template <typename Part> Part* page_part() const
    {
        for (auto it = parts_.rbegin(); it != parts_.rend(); ++it) {
            if (auto* found = dynamic_cast<Part*>(it->part.get()); found && found->anchor())
                return found;
        }
        return nullptr;
    }

    // The names the search, the reveal and the tests find controls by.
    void register_named_control(const QString& name, QWidget* control);
    QObject* named_control(const QString& name) const;
    QStringList named_control_names() const { return named_controls_.keys(); }
    bool has_named_control(const QString& name) const;
    QComboBox* combo_control(const QString& name) const;
    QSpinBox* spin_control(const QString& name) const;
    ValueSlider* slider_control(const QString& name) const;
    // The control of the first binding named name, bound by key alone under its key.
    QWidget* bound_widget(const QString& name) const;

    // Outside state: makes the page's refresh (page_refresh.h), runs it once and again at every
    // refresh of the window's outside state; returns its run.
    template <typename Loader, typename Applier>
    std::function<void()> add_external_refresh(Loader loader, Applier applier);
    void run_refreshes() const;
    // Some refresh is scheduled or waits for its loader (the benchmarks wait for the window to rest).
    bool refreshing() const;
    // The clipboard page's disk-use refresh, run alone, after delay_ms or at once.
    void set_clipboard_size_refresh(std::function<void()> refresh);
    void schedule_clipboard_size_refresh(int delay_ms);

    // While loading, controls show stored values: what they signal is no edit.
    bool loading() const { return loading_depth_ > 0; }
    // Counts a load for as long as it lives.
    class Loading {
      public:
        explicit Loading(PageContext& context) : context_(context) { ++context_.loading_depth_; }
        ~Loading() { --context_.loading_depth_; }
        Loading(const Loading&) = delete;
        Loading& operator=(const Loading&) = delete;

      private:
        PageContext& context_;
    };

    // Requests to the window.
    void schedule_save() { host_.request_save(); }
    void update_cached_value(const QString& name, const QVariant& value) { host_.take_as_saved(name, value); }
    void show_page(int page, const QString& route) { host_.show_page(page, route); }
    void show_section_of(QWidget* widget) { host_.show_section_of(widget); }
    void adopt_page(QWidget* widget) { host_.adopt_page(widget); }
    void load_bound_controls(const QString& prefix, const std::optional<QSet<QString>>& keys)
    {
        host_.reload_bound(prefix, keys);
    }
    bool apply_imported_settings(const std::shared_ptr<const QVariantMap>& imported, const ImportSteps& steps)
    {
        return host_.apply_import(imported, steps);
    }
    QSet<QString> applied_settings() const { return host_.last_applied(); }
    void open_wizard() { host_.open_wizard(); }
    void enable_admin_mode() { host_.enable_admin_mode(); }

    // The window's side: the list walked by its load, snapshot, save and reset.
    struct AdoptedPart {
        std::unique_ptr<SettingsPage> part;
        // When it was adopted, counted with the bindings.
        int sequence = 0;
    };
    const std::vector<SettingBinding>& bindings() const { return bindings_; }
    const std::vector<AdoptedPart>& parts() const { return parts_; }

  private:
    QString initial_hotkey_;
    PageContextHost& host_;
    std::vector<SettingBinding> bindings_;
    std::vector<AdoptedPart> parts_;
    int bound_count_ = 0;
    QMap<QString, QPointer<QWidget>> named_controls_;
    std::vector<std::function<void()>> refreshes_;
    std::vector<QPointer<PageRefreshState>> refresh_states_;
    std::function<void()> clipboard_size_refresh_;
    int loading_depth_ = 0;
};

} // namespace velqa

#include "settings_dialog/page_refresh.h"
