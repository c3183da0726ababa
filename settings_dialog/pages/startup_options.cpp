#include "settings_dialog/pages/startup_options.h"

#include "settings_dialog/page_refresh.h"
#include "settings_dialog/pages/page_scaffold.h"
#include "settings_dialog/pages/page_settings.h"

#include "core/environment.h"
#include "platform/elevation.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "ui/kit/standard_dialog.h"

#include <optional>

#include <QTimer>
#include <QVBoxLayout>

namespace velqa {

namespace {

const QString kStartupOptionsAutostartName = QStringLiteral("autostart_toggle");
const QString kStartupOptionsAdminName = QStringLiteral("run_as_admin_toggle");

QString startup_options_description(bool turned_off_by_desktop)
{
    return turned_off_by_desktop
               ? settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                               "Turned off in your desktop's startup applications, "
                                               "so it will not start at sign-in. Turn it back on there."))
               : settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Starts when you sign in."));
}

// The process's rights as the administrator start sees them: "elevated", "can_elevate" or
// "standard".
QString startup_options_elevation()
{
    const std::shared_ptr<platform::Elevation> rights = platform::integration().elevation();
    const QString state = rights ? rights->state() : QString();
    if (state == QLatin1String("elevated") || state == QLatin1String("can_elevate"))
        return state;
    return QStringLiteral("standard");
}

QWidget* add_startup_options_admin_card(PageContext* context, SettingsCardGroup* group, SwitchSettingCard* startup)
{
    const QString state = startup_options_elevation();
    if (state == QLatin1String("standard"))
        return nullptr;
    QString content = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog",
                                                    "Lets screenshots capture administrator windows such as Task "
                                                    "Manager. Launching it by hand also runs as administrator, without "
                                                    "a UAC prompt."));
    if (state == QLatin1String("can_elevate"))
        content += QLatin1Char('\n') +
                   settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Changing it asks for administrator permission. "
                                                                   "Turning it on restarts the program as "
                                                                   "administrator."));
    auto* card = new SubSwitchSettingCard(settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Run as Administrator")),
                                          content, group);
    card->setChecked(context->settings()->run_as_admin());
    context->register_named_control(kStartupOptionsAdminName, card);
    group->addSettingCard(card);
    QObject::connect(startup, &SwitchSettingCard::checkedChanged, group,
                     [group, card](bool checked) { group->setCardVisible(card, checked); });
    group->setCardVisible(card, startup->isChecked());
    return card;
}

void store_startup_options_value(ToolSettingsManager& store, const char* path, bool value)
{
    store.store_value(QString::fromLatin1(path), value);
}

} // namespace

StartupHooks& startup_hooks()
{
    static StartupHooks hooks;
    return hooks;
}

StartupOptions::StartupOptions(PageContext* context, QWidget* autostart, QWidget* admin)
    : context_(context), autostart_(autostart), admin_(admin)
{
}

void StartupOptions::own_by(QObject* task_switch)
{
    task_switch_ = task_switch;
}

const QWidget* StartupOptions::anchor() const
{
    return autostart_;
}

QString StartupOptions::save_name() const
{
    return kStartupOptionsAutostartName;
}

void StartupOptions::load(const ToolSettingsManager& store)
{
    // A live sign-in start switch shows the system's own state in the toggle.
    if (!task_switch_)
        show_setting(ControlAdapter::toggle, autostart_, store.autostart_enabled());
    show_setting(ControlAdapter::toggle, admin_, store.run_as_admin());
}

void StartupOptions::snapshot(QVariantMap& values) const
{
    values.insert(kStartupOptionsAutostartName, setting_of(ControlAdapter::toggle, autostart_));
    if (admin_)
        values.insert(kStartupOptionsAdminName, setting_of(ControlAdapter::toggle, admin_));
}

QSet<QString> StartupOptions::apply(ToolSettingsManager& store, const QSet<QString>& changed)
{
    if (changed.contains(kStartupOptionsAutostartName) || changed.contains(kStartupOptionsAdminName))
        apply_to_system(store);
    return {};
}

void StartupOptions::reset(const ToolSettingsManager& store)
{
    const QVariantMap& defaults = store.defaults();
    show_setting(ControlAdapter::toggle, autostart_, defaults.value(QStringLiteral("autostart_enabled")).toBool());
    show_setting(ControlAdapter::toggle, admin_, defaults.value(QStringLiteral("run_as_admin")).toBool());
}

void StartupOptions::apply_to_system(ToolSettingsManager& store)
{
    const StartupHooks& hooks = startup_hooks();
    const bool autostart = autostart_ && setting_of(ControlAdapter::toggle, autostart_).toBool();
    if (task_switch_) {
        QMetaObject::invokeMethod(task_switch_.data(), "set_enabled", Q_ARG(bool, autostart));
        return;
    }
    const bool was_admin = store.run_as_admin();
    store_startup_options_value(store, "app/autostart_enabled", autostart);
    if (!admin_) {
        if (hooks.apply_mode)
            hooks.apply_mode(autostart, was_admin, was_admin, false);
        return;
    }
    const bool want_admin = autostart && setting_of(ControlAdapter::toggle, admin_).toBool();
    // Without the system's start-up service nothing changed: the administrator start stays.
    const bool result = hooks.apply_mode ? hooks.apply_mode(autostart, want_admin, was_admin, true) : was_admin;
    if (result != want_admin) {
        // Put back without a save of its own: the loading depth holds the change signals' save.
        std::optional<PageContext::Loading> loading;
        if (context_)
            loading.emplace(*context_);
        show_setting(ControlAdapter::toggle, admin_, result);
        QString text;
        if (result) {
            show_setting(ControlAdapter::toggle, autostart_, true);
            store_startup_options_value(store, "app/autostart_enabled", true);
            text = settings_tr(QT_TRANSLATE_NOOP(
                "SettingsDialog", "Run as administrator could not be turned off. It still starts as administrator at "
                                  "sign-in."));
        } else {
            text = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Run as administrator was not turned on."));
        }
        loading.reset();
        StandardDialog::showMessage(context_ ? context_->window() : nullptr,
                                    settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Run as Administrator")), text);
    }
    store_startup_options_value(store, "app/run_as_admin", result);
    const QString elevation = hooks.elevation_state ? hooks.elevation_state() : QStringLiteral("standard");
    if (result && !was_admin && elevation != QLatin1String("elevated") && context_) {
        QPointer<PageContext> context = context_;
        QTimer::singleShot(0, context, [context] {
            if (context)
                context->enable_admin_mode();
        });
    }
}

void add_startup_group(PageContext* context, PageFrame& frame)
{
    auto* group = make_card_group(frame, QT_TRANSLATE_NOOP("SettingsDialog", "Startup"), QStringLiteral("neutral"));
    auto* startup = add_named_switch_card(context, group, FluentIcon::PowerButton,
                                          QT_TRANSLATE_NOOP("SettingsDialog", "Launch on Startup"), nullptr,
                                          kStartupOptionsAutostartName, context->settings()->autostart_enabled());
    startup->setContent(startup_options_description(false));
    QPointer<SwitchSettingCard> card = startup;
    QPointer<SettingsCardGroup> guarded_group = group;
    add_page_refresh(
        context, [] { return is_startup_entry_disabled(); },
        [card, guarded_group](const bool& turned_off) {
            if (!card)
                return;
            card->setContent(startup_options_description(turned_off));
            if (guarded_group)
                guarded_group->adjust_height();
        });
    QWidget* admin = add_startup_options_admin_card(context, group, startup);
    context->adopt_settings_page(std::make_unique<StartupOptions>(context, startup, admin));
    add_setting_switch_card(
        context, group, FluentIcon::Application, QT_TRANSLATE_NOOP("SettingsDialog", "Show Main Window on Startup"),
        QT_TRANSLATE_NOOP("SettingsDialog", "If off, starts in background."), show_main_window_setting());
    frame.layout->addWidget(group);
}

} // namespace velqa
