/*
 * Finds a control in another process by walking the AT-SPI accessibility tree from the desktop to
 * the application with the given process id, then through its windows depth first. One
 * ControlSearch serves all windows of an application, so its node count bounds the whole walk. The
 * first match is turned into a screen rectangle with an optional range and value. Errors from the
 * bus are not reported separately: they end as "nothing found".
 */
#include "tests/support/accessible_controls.h"

#include <atspi/atspi.h>

#include <memory>

namespace velqa::test {

namespace {

// A look at a program of thousands of controls (the emoji grid) ends well within this.
constexpr int ACCESSIBLE_NODE_LIMIT = 20000;

// unique_ptr does not call its deleter for a null pointer, so g_object_unref never sees one.
struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

// Takes ownership of the string and frees it. Null becomes an empty string, and g_free accepts
// null.
QString take_text(gchar* text)
{
    const QString out = QString::fromUtf8(text ? text : "");
    g_free(text);
    return out;
}

bool showing(AtspiAccessible* node)
{
    const GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    return states && atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING);
}

std::optional<ShownControl> shown(AtspiAccessible* node)
{
    const GObjectPtr<AtspiComponent> component(atspi_accessible_get_component_iface(node));
    if (!component)
        return std::nullopt;
    // The rectangle is plain allocated memory, not a GObject, hence g_free rather than GObjectPtr.
    AtspiRect* rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr);
    if (!rect)
        return std::nullopt;
    ShownControl out{QRect(rect->x, rect->y, rect->width, rect->height), std::nullopt, std::nullopt};
    g_free(rect);
    if (out.rect.isEmpty())
        return std::nullopt;
    if (const GObjectPtr<AtspiValue> value(atspi_accessible_get_value_iface(node)); value) {
        out.maximum = atspi_value_get_maximum_value(value.get(), nullptr);
        out.value = atspi_value_get_current_value(value.get(), nullptr);
    }
    return out;
}

struct ControlSearch {
    QString role;
    QString label;
    int visited = 0;

    bool matches(AtspiAccessible* node) const
    {
        // An empty role skips this call to the other program.
        if (!role.isEmpty() && take_text(atspi_accessible_get_role_name(node, nullptr)) != role)
            return false;
        return take_text(atspi_accessible_get_name(node, nullptr)) == label ||
               take_text(atspi_accessible_get_description(node, nullptr)) == label;
    }

    // A hidden node hides what it holds: its children are not looked at.
    std::optional<ShownControl> find(AtspiAccessible* node)
    {
        if (++visited > ACCESSIBLE_NODE_LIMIT || !showing(node))
            return std::nullopt;
        // A match ends this branch even if shown() finds no usable rectangle; its children are not
        // tried, but its siblings still are.
        if (matches(node))
            return shown(node);
        const int children = atspi_accessible_get_child_count(node, nullptr);
        // A failed count is -1, which simply skips the loop.
        for (int i = 0; i < children; ++i) {
            const GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(node, i, nullptr));
            if (!child)
                continue;
            if (std::optional<ShownControl> found = find(child.get()))
                return found;
        }
        return std::nullopt;
    }
};

} // namespace

std::optional<ShownControl> shown_control(qint64 pid, const QString& role, const QString& label)
{
    // Initialised once per process; a failure is remembered, so later calls return nothing as
    // well. atspi_init gives 1 when it was already initialised, hence >= 0.
    static const bool ready = atspi_init() >= 0;
    if (!ready)
        return std::nullopt;
    const GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return std::nullopt;
    const int applications = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (int i = 0; i < applications; ++i) {
        const GObjectPtr<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
        if (!application || qint64(atspi_accessible_get_process_id(application.get(), nullptr)) != pid)
            continue;
        // The application node itself is never "showing"; its windows are.
        ControlSearch search{role, label};
        const int windows = atspi_accessible_get_child_count(application.get(), nullptr);
        for (int w = 0; w < windows; ++w) {
            const GObjectPtr<AtspiAccessible> window(
                atspi_accessible_get_child_at_index(application.get(), w, nullptr));
            if (!window)
                continue;
            if (std::optional<ShownControl> found = search.find(window.get()))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace velqa::test
