#pragma once
// The settings window's private state and steps, for the tests and benches that check them:
// peer(dialog).baseline reads and writes the dialog's own member. Made for one expression or
// one test body; it holds references into the dialog.

#include "settings_dialog/settings_dialog.h"

namespace velqa {

struct SettingsDialogPeer {
    explicit SettingsDialogPeer(SettingsDialog& d)
        : dialog(d), settings(d.settings), pages(d.pages), built_pages(d.built_pages), ready_queue(d.ready_queue),
          hover_page(d.hover_page), idle_passes(d.idle_passes), fitted_size(d.fitted_size), baseline(d.baseline),
          save_timer(d.save_timer), applied_keys(d.applied_keys), language_changed(d.language_changed),
          saving(d.saving), current_route(d.current_route), navigation(d.navigation), outline(d.outline),
          page_title(d.page_title), search_box(d.search_box), flash(d.flash)
    {
    }

    void request_idle_step() { dialog.request_idle_step(); }
    void idle_build_step() { dialog.idle_build_step(); }
    void update_header_for_page() { dialog.update_header_for_page(); }
    void update_cached_value(const QString& name, const QVariant& value) { dialog.update_cached_value(name, value); }
    QStringList setting_titles(const QSet<QString>& names) { return dialog.setting_titles(names); }
    std::vector<SaveWriter> save_writers() const { return dialog.save_writers(); }

    SettingsDialog& dialog;
    ToolSettingsManager*& settings;
    QStackedWidget*& pages;
    std::set<int>& built_pages;
    std::vector<SettingsDialog::ReadyRequest>& ready_queue;
    int& hover_page;
    int& idle_passes;
    SettingsDialog::FittedSize& fitted_size;
    std::optional<QVariantMap>& baseline;
    QTimer*& save_timer;
    QSet<QString>& applied_keys;
    bool& language_changed;
    bool& saving;
    QString& current_route;
    NavigationInterface*& navigation;
    PageOutline*& outline;
    QLabel*& page_title;
    SettingsSearchBox*& search_box;
    QPointer<RowFlash>& flash;
};

inline SettingsDialogPeer peer(SettingsDialog& dialog)
{
    return SettingsDialogPeer(dialog);
}

} // namespace velqa
