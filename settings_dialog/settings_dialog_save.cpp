// The save cycle: every change signal of a page control restarts a 300 ms timer; the commit
// compares a snapshot of every control with the baseline taken after loading, runs the save
// routine on the names that differ and tells the application through settings_applied.
#include "settings_dialog/settings_dialog.h"

#include "core/logger.h"
#include "settings/input_constants.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/inputs.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

namespace velqa {

// Matches signals by name in the class and its bases, since methodCount() includes inherited
// methods. Overloads and default-argument variants share a name, so the first one met stands for
// all of them and one edit does not arrive twice. The result is cached per meta-object, so later
// widgets of a class skip the walk.
const QList<QMetaMethod>& settings_change_signals(const QMetaObject* meta)
{
    static QHash<const QMetaObject*, QList<QMetaMethod>> cache;
    auto it = cache.find(meta);
    if (it != cache.end())
        return *it;
    QList<QMetaMethod> found;
    QSet<QByteArray> seen;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal || !SETTINGS_CHANGE_SIGNALS.contains(method.name()))
            continue;
        if (seen.contains(method.name()))
            continue;
        seen.insert(method.name());
        found << method;
    }
    return *cache.insert(meta, found);
}

void SettingsDialog::connect_change_signals(QWidget* root)
{
    // Found by its text signature, so schedule_save() must stay a slot of that exact name without
    // parameters; it can then take signals with any arguments.
    static const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("schedule_save()"));
    // findChildren leaves out the root itself, and widgets added after this call are not
    // connected.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        for (const QMetaMethod& signal : settings_change_signals(widget->metaObject()))
            connect(widget, signal, this, slot);
    }
}

QVariantMap SettingsDialog::collect_values() const
{
    QVariantMap values;
    snapshot_setting_bindings(values);
    return values;
}

void SettingsDialog::update_cached_value(const QString& name, const QVariant& value)
{
    // A name not yet in the baseline is left out, so it still counts as changed at the next
    // commit.
    if (baseline && baseline->contains(name))
        baseline->insert(name, value);
}

bool SettingsDialog::flush_pending_save()
{
    if (save_timer)
        save_timer->stop();
    // No baseline means there is nothing to compare with yet; a call from inside a running save
    // ends here too.
    if (saving || !baseline)
        return true;
    const QVariantMap current = collect_values();
    QSet<QString> changed;
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const auto old = baseline->constFind(it.key());
        // A name new since the baseline counts as changed. One that has left the snapshot is not
        // looked at.
        if (old == baseline->cend() || *old != it.value())
            changed.insert(it.key());
    }
    if (changed.isEmpty())
        return true;
    {
        saving = true;
        // Cleared on every way out, so a failure caught upstream cannot stop all later saves.
        struct ClearSaving {
            bool& flag;
            ~ClearSaving() { flag = false; }
        } clear{saving};
        // save_all shrinks its set to what was really applied; the full set stays here for the
        // baseline update below.
        QSet<QString> applied = changed;
        try {
            save_all(applied);
        } catch (const std::exception& error) {
            log_error({"设置保存失败: {error}", {{"error", QString::fromUtf8(error.what())}}},
                      QStringLiteral("Settings"));
            // The baseline has not moved yet, so the same names still differ at the next commit
            // and are tried again.
            throw;
        }
        // Read again because saving may alter what controls show. Refused names move into the
        // baseline as well, otherwise each commit would find them changed again.
        const QVariantMap after = collect_values();
        for (const QString& name : std::as_const(changed))
            baseline->insert(name, after.value(name));
        report_save(settings->sync());
        if (!applied_keys.isEmpty())
            emit settings_applied();
    }
    // Catches what changed while the save or its listeners ran, which the saving flag kept from
    // being committed then.
    if (save_timer && baseline && collect_values() != *baseline)
        save_timer->start();
    return true;
}

} // namespace velqa
