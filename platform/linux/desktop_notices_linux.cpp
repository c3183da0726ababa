#include "platform/desktop_notices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace velqa::platform {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
constexpr int SERVICE_DEFAULT_EXPIRY = -1;

class SessionBusNotices final : public DesktopNotices {
  public:
    bool send(const QString& app_name, const QString& summary, const QString& body, int timeout_ms) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, SERVICE, QStringLiteral("Notify"));
        call << app_name << 0u << QString() << summary << body << QStringList() << QVariantMap()
             << SERVICE_DEFAULT_EXPIRY;
        // Waiting for the answer is what makes sure the notice left before the process ends.
        return bus.call(call, QDBus::Block, timeout_ms).type() == QDBusMessage::ReplyMessage;
    }
};

} // namespace

std::unique_ptr<DesktopNotices> make_desktop_notices()
{
    return std::make_unique<SessionBusNotices>();
}

} // namespace velqa::platform
