#include "platform/linux/x11/connection.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_root_properties.h"
#include "platform/window_system.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace velqa::platform {
namespace {

// The DPI of a screen at scale 1.
constexpr double kBaseDpi = 96.0;

// "Xft.dpi:\t120" among the lines of the resource database.
std::optional<double> xft_dpi()
{
    xcb_connection_t* connection = x11::qt_connection();
    if (!connection)
        return std::nullopt;
    const auto database = x11::read_property(connection, x11::root_window(connection), XCB_ATOM_RESOURCE_MANAGER);
    if (!database)
        return std::nullopt;
    for (const QByteArray& line : database->split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi")
            continue;
        bool ok = false;
        const double dpi = line.mid(colon + 1).trimmed().toDouble(&ok);
        if (ok && std::isfinite(dpi) && dpi > 0)
            return dpi;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> x11_system_dpi()
{
    if (const auto dpi = xft_dpi())
        return dpi;
    QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return std::nullopt;
    // A session that scales its screens through Qt alone: the program's own scale follows it.
    if (const auto factor = session_scale(screen->name(), int(QGuiApplication::screens().indexOf(screen))))
        return kBaseDpi * *factor;
    return screen->logicalDotsPerInch();
}

} // namespace velqa::platform
