// The pages' side of the settings window: they bind settings by key or control name and hand
// over their parts here, and the window's load, save and reset find them when they run, so a
// page not built yet or a destroyed control is simply not found.
#include "settings_dialog/page_context.h"

#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/kit/inputs.h"
#include "ui/kit/setting_cards.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace velqa {

namespace {

// From this delay on the clipboard size refresh may come a little late.
constexpr int kClipboardSizeCoarseFromMs = 2000;

// A spin box or slider of a ranged key offers the key table's range, the one the reads and
// the import apply, so that no page can offer a value the program would not read back.
void offer_key_range(const QString& key, QWidget* control)
{
    const std::optional<SettingKeyId> id = setting_key_id(key);
    // A key that is not in the table, or has no range there, leaves the control with the range its
    // page gave it.
    const std::optional<KeyRange> range = id ? key_range(*id) : std::nullopt;
    if (!range)
        return;
    const int minimum = static_cast<int>(range->minimum);
    const int maximum = static_cast<int>(range->maximum);
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setRange(minimum, maximum);
    else if (auto* slider = qobject_cast<ValueSlider*>(control))
        slider->setRange(minimum, maximum);
}

} // namespace

PageContext::PageContext(QString initial_hotkey, PageContextHost& host, QObject* parent)
    : QObject(parent), initial_hotkey_(std::move(initial_hotkey)), host_(host)
{
}

// Takes two kinds of binding. One without a name is filed under its key with the key's default as
// fallback, and its control is not filled here, so the caller sets the first value. One with a
// name is also registered for lookup by name and shows its stored value at once.
void PageContext::bind_setting(SettingBinding binding, QWidget* control)
{
    // The range must be set before a value is shown. A QSpinBox starts with 0 to 99, so a stored
    // 500 would be cut to 99 if the wider range came later.
    offer_key_range(binding.key, control);
    binding.control = control;
    // Settings pages draw from the same counter in adopt_settings_page, so the numbers give one
    // common order across the two separate lists.
    binding.sequence = bound_count_++;
    if (binding.name.isEmpty()) {
        binding.name = binding.key;
        binding.fallback = settings()->defaults().value(binding.key);
    } else {
        // The control may be registered under a name other than the setting's; without a separate
        // control name both are the same.
        register_named_control(binding.control_name.isEmpty() ? binding.name : binding.control_name, control);
        const QVariant value = binding.read ? binding.read(*settings())
                                            : settings()->value(binding.key, settings()->defaults().value(binding.key));
        show_setting(binding.adapter, control, value, binding.fallback);
    }
    bindings_.push_back(std::move(binding));
}

void PageContext::bind_control(const QString& key, QWidget* control, ControlAdapter adapter, bool resettable)
{
    bind_setting(by_key(key, adapter, resettable), control);
}

QComboBox* PageContext::bind_combo_box(SettingCard* card, const QString& key, const std::vector<ComboItem>& items,
                                       const std::optional<QVariant>& value, bool resettable)
{
    auto* combo = new ComboBox(card);
    for (const ComboItem& item : items)
        combo->addItem(item.label, item.data);
    const QVariant shown = value ? *value : settings()->value(key);
    // Falls back in two steps. With items 1, 2 and 3, a default of 2 and a stored 7, the first
    // search gives -1 and the second gives index 1. If the default is not among the items either,
    // max turns -1 into 0 and the first item is shown.
    int index = index_of_data(combo, shown);
    if (index < 0)
        index = index_of_data(combo, settings()->defaults().value(key));
    combo->setCurrentIndex(std::max(0, index));
    bind_control(key, combo, ControlAdapter::combo_key, resettable);
    card->addWidget(combo);
    return combo;
}

SwitchSettingCard* PageContext::add_switch_card(SettingCardGroup* group, const IconArg& icon, const char* title,
                                                const char* content, const QString& key)
{
    auto* card = new SwitchSettingCard(resolve_icon(icon), settings_tr(title),
                                       content ? settings_tr(content) : QString(), group);
    card->setChecked(settings()->value(key).toBool());
    bind_control(key, card);
    group->addSettingCard(card);
    return card;
}

void PageContext::drop_bindings(const std::function<bool(const SettingBinding&)>& which)
{
    // Only the bindings go. Controls registered by name can still be found, and the counter is not
    // turned back, so later bindings do not reuse a number.
    std::erase_if(bindings_, which);
}

void PageContext::adopt_settings_page(std::unique_ptr<SettingsPage> part)
{
    // The part is loaded once, here, so its editors have to be added before it is handed over; one
    // added later stays unfilled until the next load.
    part->load(*settings());
    parts_.push_back({std::move(part), bound_count_++});
}

void PageContext::register_named_control(const QString& name, QWidget* control)
{
    // Registering a name again replaces the earlier control.
    named_controls_[name] = control;
}

QObject* PageContext::named_control(const QString& name) const
{
    const auto it = named_controls_.constFind(name);
    return it == named_controls_.cend() ? nullptr : it->data();
}

bool PageContext::has_named_control(const QString& name) const
{
    return named_control(name) != nullptr;
}

QComboBox* PageContext::combo_control(const QString& name) const
{
    // Null also when the name belongs to a control of another type, so a caller has to test the
    // result even for a registered name. The two lookups below work the same way.
    return qobject_cast<QComboBox*>(named_control(name));
}

QSpinBox* PageContext::spin_control(const QString& name) const
{
    return qobject_cast<QSpinBox*>(named_control(name));
}

ValueSlider* PageContext::slider_control(const QString& name) const
{
    return qobject_cast<ValueSlider*>(named_control(name));
}

// Searches by the setting's name, while named_control searches by the control's name; the two
// differ when a binding sets its own control name. The first match decides, even if its control is
// already destroyed and the result is null.
QWidget* PageContext::bound_widget(const QString& name) const
{
    for (const SettingBinding& binding : bindings_) {
        if (binding.name == name)
            return binding.control.data();
    }
    return nullptr;
}

void PageContext::run_refreshes() const
{
    for (const std::function<void()>& refresh : refreshes_)
        refresh();
}

bool PageContext::refreshing() const
{
    return std::any_of(refresh_states_.begin(), refresh_states_.end(),
                       [](const QPointer<PageRefreshState>& state) { return state && state->busy(); });
}

void PageContext::set_clipboard_size_refresh(std::function<void()> refresh)
{
    clipboard_size_refresh_ = std::move(refresh);
}

// A delay of zero or less refreshes at once, otherwise a timer calls this method again with 0.
// Each delayed call starts its own timer, so calls are not merged.
void PageContext::schedule_clipboard_size_refresh(int delay_ms)
{
    // Checked again when the timer fires, because the label may have been destroyed during the
    // delay.
    if (!has_named_control(QStringLiteral("_clipboard_size_label")))
        return;
    if (delay_ms <= 0) {
        if (clipboard_size_refresh_)
            clipboard_size_refresh_();
        return;
    }
    // A delay of 1999 ms still gets a precise timer, 2000 ms a coarse one, which Qt may fire about
    // 5 percent off, here 100 ms.
    const Qt::TimerType type = delay_ms >= kClipboardSizeCoarseFromMs ? Qt::CoarseTimer : Qt::PreciseTimer;
    // Passing this as the context drops the pending call if the page context is destroyed first.
    QTimer::singleShot(delay_ms, type, this, [this] { schedule_clipboard_size_refresh(0); });
}

} // namespace velqa
