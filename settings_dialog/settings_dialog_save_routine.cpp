// The save routine: writes back exactly the changed names of one commit, each binding and part
// in the order of its page and of its binding there, unless its order says what it follows, and
// records what it acted on for the effects that subscribe to settings_applied.
#include "settings_dialog/settings_dialog.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "input/editors/hotkey_editor.h"
#include "input/editors/mouse_binding_editor.h"
#include "input/inapp_binding_text.h"
#include "settings/color_formats.h"
#include "settings/input_constants.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <QStackedWidget>

#include <algorithm>
#include <numeric>
#include <tuple>

namespace velqa {

namespace {

const QString kTag = QStringLiteral("Settings");

} // namespace

std::vector<SaveWriter> ordered_save_writers(std::vector<SaveWriter> writers)
{
    std::stable_sort(writers.begin(), writers.end(), [](const SaveWriter& a, const SaveWriter& b) {
        return std::tie(a.order.phase, a.page, a.sequence) < std::tie(b.order.phase, b.page, b.sequence);
    });
    // Each turn takes the first waiting writer that follows none of the others still waiting, so a
    // writer goes right after the last one it follows and otherwise keeps its place; a cycle, which
    // no page makes, is broken at its first writer. The turns move indices, not the writers, whose
    // bindings are heavy to shift.
    const auto follows = [&writers](std::size_t writer, std::size_t other) {
        const SaveWriter& before = writers[other];
        return other != writer && std::any_of(before.names.begin(), before.names.end(), [&](const QString& n) {
                   return writers[writer].order.after.contains(n);
               });
    };
    std::vector<std::size_t> waiting(writers.size());
    std::iota(waiting.begin(), waiting.end(), std::size_t{0});
    std::vector<SaveWriter> ordered;
    ordered.reserve(writers.size());
    while (!waiting.empty()) {
        auto next = std::find_if(waiting.begin(), waiting.end(), [&](std::size_t writer) {
            return writers[writer].order.after.isEmpty() ||
                   std::none_of(waiting.begin(), waiting.end(),
                                [&](std::size_t other) { return follows(writer, other); });
        });
        if (next == waiting.end())
            next = waiting.begin();
        ordered.push_back(std::move(writers[*next]));
        waiting.erase(next);
    }
    return ordered;
}

int SettingsDialog::page_of(const QWidget* control) const
{
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (widget->parentWidget() == pages)
            return pages->indexOf(const_cast<QWidget*>(widget));
    }
    // A control no page holds goes after the pages, in the order it was bound.
    return kSettingsPageCount;
}

std::vector<SaveWriter> SettingsDialog::save_writers() const
{
    std::vector<SaveWriter> writers;
    for (const SettingBinding& binding : context_->bindings()) {
        if (binding.control)
            writers.push_back({binding, nullptr, binding.order, page_of(binding.control), binding.sequence,
                               QStringList{binding.name, binding.key}});
    }
    for (const PageContext::AdoptedPart& adopted : context_->parts()) {
        SettingsPage* part = adopted.part.get();
        if (!part->anchor())
            continue;
        QVariantMap shown;
        part->snapshot(shown);
        writers.push_back(
            {std::nullopt, part, part->save_order(), page_of(part->anchor()), adopted.sequence, shown.keys()});
    }
    return ordered_save_writers(std::move(writers));
}

void SettingsDialog::save_all(QSet<QString>& changed)
{
    dialog_scale_changed = false;
    language_changed = false;

    const SaveContext context{*settings, this, language_changed, dialog_scale_changed};
    for (const SaveWriter& writer : save_writers()) {
        if (writer.part) {
            // What a part refuses or finds unchanged reaches no later write and is not reported.
            if (writer.part->anchor())
                changed.subtract(writer.part->apply(*settings, changed));
            continue;
        }
        const SettingBinding& binding = *writer.binding;
        if (!binding.control || !changed.contains(binding.name))
            continue;
        const QVariant value = setting_of(binding.adapter, binding.control);
        if (binding.write)
            binding.write(context, value);
        else
            settings->set_value(binding.key, value);
    }

    applied_keys = changed;
    if (!changed.isEmpty()) {
        // The settings as the settings file names them, not the controls that showed them.
        const QSet<QString> saved = applied_settings();
        QStringList keys(saved.begin(), saved.end());
        std::sort(keys.begin(), keys.end());
        log_info({"设置已保存: {keys}", {{"keys", keys.join(QStringLiteral(", "))}}}, kTag);
    }
}

} // namespace velqa
