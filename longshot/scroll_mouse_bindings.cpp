#include "longshot/scroll_mouse_bindings.h"

#include "input/inapp_binding_text.h"
#include "input/shortcut_matching.h"
#include "settings/action_tables.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace velqa {

namespace {

const QStringList& usable_buttons()
{
    static const QStringList buttons = {QStringLiteral("middle"), QStringLiteral("right"),
                                        QStringLiteral("doubleleft")};
    return buttons;
}

const QStringList& usable_modifiers()
{
    static const QStringList modifiers = {QStringLiteral("ctrl"), QStringLiteral("alt"), QStringLiteral("shift")};
    return modifiers;
}

// (modifier names, button) of a binding text the capture can watch for.
std::optional<std::pair<QStringList, QString>> usable_binding(const QString& text)
{
    QStringList parts = text.split(QLatin1Char('+'));
    const QString button = parts.takeLast();
    if (!usable_buttons().contains(button))
        return std::nullopt;
    for (const QString& part : parts)
        if (!usable_modifiers().contains(part))
            return std::nullopt;
    return std::pair{parts, button};
}

int manhattan(QPoint a, QPoint b)
{
    return (a - b).manhattanLength();
}

Qt::MouseButton qt_button(const QString& name)
{
    if (name == QLatin1String("left"))
        return Qt::LeftButton;
    if (name == QLatin1String("middle"))
        return Qt::MiddleButton;
    return Qt::RightButton;
}

} // namespace

ClickLimits ClickLimits::from_platform()
{
    ClickLimits limits;
    limits.drag_distance = QApplication::startDragDistance();
    if (const QStyleHints* hints = QGuiApplication::styleHints()) {
        limits.double_click_ms = hints->mouseDoubleClickInterval();
        limits.double_click_distance = hints->mouseDoubleClickDistance();
    }
    return limits;
}

InputHubBindings ScrollMouseBindings::usable_bindings(const MouseBindingReader& read)
{
    InputHubBindings bindings;
    for (const MouseActionSpec& row : long_screenshot_mouse_action_specs().rows) {
        std::optional<std::pair<QStringList, QString>> binding = usable_binding(read(row.id));
        if (!binding)
            continue;
        if (binding->second == QLatin1String("doubleleft"))
            binding->second = QStringLiteral("left");
        bindings.push_back(std::move(*binding));
    }
    return bindings;
}

void ScrollMouseBindings::clear()
{
    presses_.clear();
    last_click_.reset();
}

std::optional<QString> ScrollMouseBindings::on_report(const MouseReport& report, const QRect& area,
                                                      const MouseBindingReader& read)
{
    if (report.pressed) {
        presses_.insert(report.button, Press{report.position,
                                             binding_modifiers(report.modifiers.join(QLatin1Char('+'))), report.time});
        return std::nullopt;
    }
    const auto found = presses_.constFind(report.button);
    if (found == presses_.constEnd())
        return std::nullopt;
    const Press press = *found;
    presses_.erase(found);
    if (!area.contains(report.position) || manhattan(press.position, report.position) > limits_.drag_distance) {
        last_click_.reset();
        return std::nullopt;
    }
    const std::optional<QString> token = click_token(press, report.button);
    if (!token)
        return std::nullopt;

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(report.position), QPointF(report.position),
                        qt_button(report.button), Qt::NoButton, Qt::KeyboardModifiers(press.modifiers));
    for (const MouseActionSpec& row : long_screenshot_mouse_action_specs().rows) {
        const QString text = read(row.id);
        if (usable_binding(text) && mouse_binding_matches(text, &release, *token))
            return row.id;
    }
    return std::nullopt;
}

// "middle" and "right" are clicks of their own; a left click only counts as the second half of a
// double click, and otherwise waits to become the first half of one.
std::optional<QString> ScrollMouseBindings::click_token(const Press& press, const QString& button)
{
    if (button != QLatin1String("left"))
        return button;
    const bool second_half = last_click_ && last_click_->modifiers == press.modifiers &&
                             press.time >= last_click_->time &&
                             press.time - last_click_->time <= qulonglong(limits_.double_click_ms) &&
                             manhattan(press.position, last_click_->position) <= limits_.double_click_distance;
    if (second_half) {
        last_click_.reset();
        return QStringLiteral("doubleleft");
    }
    last_click_ = press;
    return std::nullopt;
}

} // namespace velqa
