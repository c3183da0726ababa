// The portal's appearance setting. The portal answers Read with a variant inside a variant and
// ReadOne (newer portals) with the plain variant; both unwrap to an unsigned number:
// 0 no preference, 1 prefer dark, 2 prefer light.

#include "platform/color_scheme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace velqa::platform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr int kCallTimeoutMs = 800;

QVariant unwrap(QVariant value)
{
    for (int depth = 0; depth < 4; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value;
}

ColorSchemeValue scheme_of(const QVariant& raw)
{
    bool ok = false;
    const uint number = unwrap(raw).toUInt(&ok);
    if (!ok)
        return ColorSchemeValue::unknown;
    if (number == 1)
        return ColorSchemeValue::dark;
    if (number == 2)
        return ColorSchemeValue::light;
    return ColorSchemeValue::unknown;
}

class PortalColorScheme final : public ColorScheme {
    Q_OBJECT
  public:
    PortalColorScheme()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
        call << kNamespace << kKey;
        const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            scheme_ = scheme_of(reply.arguments().constFirst());
        bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(on_setting_changed(QString, QString, QDBusVariant)));
    }

    ColorSchemeValue scheme() const override { return scheme_; }

  private slots:
    void on_setting_changed(const QString& name_space, const QString& key, const QDBusVariant& value)
    {
        if (name_space != kNamespace || key != kKey)
            return;
        const ColorSchemeValue next = scheme_of(value.variant());
        if (next == scheme_)
            return;
        scheme_ = next;
        emit scheme_changed(scheme_);
    }

  private:
    ColorSchemeValue scheme_ = ColorSchemeValue::unknown;
};

} // namespace

std::unique_ptr<ColorScheme> make_color_scheme()
{
    return std::make_unique<PortalColorScheme>();
}

} // namespace velqa::platform

#include "color_scheme_linux.moc"
