// The global hotkey slots: reading and writing a function's four bindings and the rule that
// offers Win+V to the clipboard function while no slot has claimed it.
#include "settings/hotkey_slots.h"

#include "settings/tool_settings_manager.h"

#include <algorithm>
#include <stdexcept>

namespace velqa {

namespace {

constexpr int kWinVSlot = 2;
const QString kClipboardFunction = QStringLiteral("clipboard");
const QString kWinV = QStringLiteral("win+v");

QString slot_key(const GlobalHotkeyFunctionSpec& spec, int index)
{
    return spec.key + hotkey_slot_suffix(index);
}

QString slot_path(const GlobalHotkeyFunctionSpec& spec, int index)
{
    return spec.storage_path + hotkey_slot_suffix(index);
}

} // namespace

const GlobalHotkeyFunctionSpec& global_hotkey_function_spec(const QString& function)
{
    for (const GlobalHotkeyFunctionSpec& spec : global_hotkey_function_specs())
        if (spec.function == function)
            return spec;
    throw std::invalid_argument(("unknown global hotkey function: " + function).toStdString());
}

QString hotkey_slot_suffix(int index)
{
    return index == 0 ? QString() : QStringLiteral("_%1").arg(index + 1);
}

bool is_win_v_binding(const QString& binding)
{
    // The hotkey parser's reading of the text (parts split at "+", trimmed, lower-cased; an empty
    // part or other than one main key is no hotkey), narrowed to the one question asked here:
    // the Windows key alone with V. Any other main key gives false whether the parser knows it
    // or not, so the parser's key table is not needed.
    bool win = false;
    int main_keys = 0;
    bool main_is_v = false;
    for (const QString& raw_part : binding.split(QLatin1Char('+'))) {
        const QString part = raw_part.trimmed().toLower();
        if (part.isEmpty())
            return false;
        if (part == QLatin1String("win") || part == QLatin1String("meta") || part == QLatin1String("super"))
            win = true;
        else if (part == QLatin1String("ctrl") || part == QLatin1String("control") || part == QLatin1String("shift") ||
                 part == QLatin1String("alt"))
            return false;
        else {
            ++main_keys;
            main_is_v = part == QLatin1String("v");
        }
    }
    return win && main_keys == 1 && main_is_v;
}

QStringList ToolSettingsManager::global_hotkeys(const QString& function) const
{
    const GlobalHotkeyFunctionSpec& spec = global_hotkey_function_spec(function);
    QStringList bindings;
    for (int index = 0; index < GLOBAL_HOTKEY_SLOTS; ++index)
        bindings.append(read_path(slot_path(spec, index), defaults_.value(slot_key(spec, index))).toString());
    if (function == kClipboardFunction)
        apply_win_v_slot_default(bindings);
    return bindings;
}

void ToolSettingsManager::apply_win_v_slot_default(QStringList& bindings) const
{
    const GlobalHotkeyFunctionSpec& clipboard = global_hotkey_function_spec(kClipboardFunction);
    const QString own_path = slot_path(clipboard, kWinVSlot);
    if (store_for_path(own_path)->contains(own_path))
        return;
    bindings[kWinVSlot] = QString();
    if (!clipboard_take_over_win_v())
        return;
    for (const GlobalHotkeyFunctionSpec& spec : global_hotkey_function_specs()) {
        for (int index = 0; index < GLOBAL_HOTKEY_SLOTS; ++index) {
            if (spec.function == kClipboardFunction && index == kWinVSlot)
                continue;
            const QString bound = read_path(slot_path(spec, index), defaults_.value(slot_key(spec, index))).toString();
            if (is_win_v_binding(bound))
                return;
        }
    }
    bindings[kWinVSlot] = kWinV;
}

void ToolSettingsManager::set_global_hotkeys(const QString& function, const QStringList& bindings)
{
    if (bindings.size() != GLOBAL_HOTKEY_SLOTS)
        throw std::invalid_argument(
            QStringLiteral("expected %1 hotkeys, got %2").arg(GLOBAL_HOTKEY_SLOTS).arg(bindings.size()).toStdString());
    const GlobalHotkeyFunctionSpec& spec = global_hotkey_function_spec(function);
    for (int index = 0; index < GLOBAL_HOTKEY_SLOTS; ++index)
        store_value(slot_path(spec, index), bindings[index]);
    if (function == kClipboardFunction)
        set_value(QStringLiteral("clipboard_take_over_win_v"),
                  std::any_of(bindings.begin(), bindings.end(), is_win_v_binding));
}

} // namespace velqa
