#pragma once
// The Other page's start at sign-in: the launch switch and, where the process can be elevated,
// the run-as-administrator switch. The two make one choice of the system's start-up entry, so
// they are one part of the page: it loads and snapshots both, and applies them together through
// the start-up hooks the application installs, telling the user when the system refused the
// administrator start and asking for the elevated instance once it is on. GUI thread only.

#include "settings_dialog/settings_page.h"

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace velqa {

struct PageFrame;
class PageContext;

// The system's side, which the pages cannot reach: the application installs it.
struct StartupHooks {
    // (start at sign-in, as administrator, administrator before, assume elevated) -> whether it
    // now starts as administrator.
    std::function<bool(bool, bool, bool, bool)> apply_mode;
    // "elevated", "can_elevate" or "standard".
    std::function<QString()> elevation_state;
};
StartupHooks& startup_hooks();

class StartupOptions : public SettingsPage {
  public:
    // admin may be null: the process has no administrator start to offer.
    StartupOptions(PageContext* context, QWidget* autostart, QWidget* admin);

    // While task_switch lives it owns the launch switch: a load leaves the switch's state alone
    // and a change is handed to task_switch's set_enabled.
    void own_by(QObject* task_switch);
    // Applies both switches to the system now.
    void apply_to_system(ToolSettingsManager& store);

    const QWidget* anchor() const override;
    QString save_name() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;

  private:
    QPointer<PageContext> context_;
    QPointer<QWidget> autostart_;
    QPointer<QWidget> admin_;
    QPointer<QObject> task_switch_;
};

// Builds the page's Startup group and hands its StartupOptions to the dialog.
void add_startup_group(PageContext* context, PageFrame& frame);

} // namespace velqa
