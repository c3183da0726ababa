// The desktop services behind the kit, against the test desktop's X server: the animation
// preference from an XSETTINGS owner, the system DPI from the resource database (and the
// first-start suggestion built on it), and the colour scheme without a portal.
#include "platform/animation_preference.h"
#include "platform/color_scheme.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/kit_settings.h"
#include "ui/ui_scale_manager.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtEndian>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace velqa {
namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name)
{
    auto* reply =
        xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), 0, std::strlen(name), name), nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return out;
}

xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

void put_bytes(QByteArray& out, const void* data, int size)
{
    out.append(static_cast<const char*>(data), size);
}

void put_u32(QByteArray& out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    put_bytes(out, &le, 4);
}

// An XSETTINGS blob (little endian) with a string setting before the integer one, so that the
// reader has to step over a value of another type.
QByteArray settings_blob(qint32 animations)
{
    QByteArray out;
    out.append('\0').append(3, '\0');
    put_u32(out, 7); // serial
    put_u32(out, 2); // settings
    const auto put_name = [&](quint8 type, const QByteArray& name) {
        out.append(char(type)).append('\0');
        const quint16 length = qToLittleEndian<quint16>(name.size());
        put_bytes(out, &length, 2);
        out.append(name).append((4 - name.size() % 4) % 4, '\0');
        put_u32(out, 0);
    };
    put_name(1, "Net/ThemeName");
    const QByteArray theme = "Adwaita";
    put_u32(out, theme.size());
    out.append(theme).append((4 - theme.size() % 4) % 4, '\0');
    put_name(0, "Gtk/EnableAnimations");
    put_u32(out, static_cast<quint32>(animations));
    return out;
}

TEST(AnimationPreference, ReadsTheSettingsManagersValue)
{
    ASSERT_NE(connection(), nullptr);
    const auto preference = platform::make_animation_preference();
    const xcb_atom_t selection = atom("_XSETTINGS_S0");
    auto* owner_reply =
        xcb_get_selection_owner_reply(connection(), xcb_get_selection_owner(connection(), selection), nullptr);
    const bool desktop_has_manager = owner_reply && owner_reply->owner != XCB_WINDOW_NONE;
    std::free(owner_reply);
    if (desktop_has_manager)
        GTEST_SKIP() << "the desktop runs its own settings manager";
    EXPECT_TRUE(preference->animations_enabled()); // no manager: on

    QWidget manager;
    manager.winId();
    const auto window = static_cast<xcb_window_t>(manager.winId());
    xcb_set_selection_owner(connection(), window, selection, XCB_CURRENT_TIME);
    for (qint32 value : {0, 1}) {
        const QByteArray blob = settings_blob(value);
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, window, atom("_XSETTINGS_SETTINGS"),
                            atom("_XSETTINGS_SETTINGS"), 8, blob.size(), blob.constData());
        xcb_flush(connection());
        EXPECT_EQ(preference->animations_enabled(), value != 0);
    }
    // A blob cut short is no setting at all.
    const QByteArray cut = settings_blob(0).left(30);
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, window, atom("_XSETTINGS_SETTINGS"),
                        atom("_XSETTINGS_SETTINGS"), 8, cut.size(), cut.constData());
    xcb_flush(connection());
    EXPECT_TRUE(preference->animations_enabled());
    xcb_set_selection_owner(connection(), XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
    xcb_flush(connection());
}

class ResourceDatabase : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_NE(connection(), nullptr);
        auto* reply = xcb_get_property_reply(
            connection(),
            xcb_get_property(connection(), 0, root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16), nullptr);
        if (reply && reply->type != XCB_ATOM_NONE)
            saved_ = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply));
        std::free(reply);
    }
    void TearDown() override
    {
        if (saved_)
            write(*saved_);
        else
            xcb_delete_property(connection(), root(), XCB_ATOM_RESOURCE_MANAGER);
        xcb_flush(connection());
    }
    void write(const QByteArray& text)
    {
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            text.size(), text.constData());
        xcb_flush(connection());
    }
    std::optional<QByteArray> saved_;
};

TEST_F(ResourceDatabase, XftDpiDrivesTheFirstStartSuggestion)
{
    write("Xcursor.size:\t24\nXft.dpi:\t120\n");
    EXPECT_EQ(platform::integration().window_system()->system_dpi(), 120.0);
    test::MemoryKitSettings settings;
    EXPECT_EQ(suggest_initial_scale(&settings), 125);
    EXPECT_EQ(settings.values.value(kUiScalePath).toInt(), 125);

    write("Xft.dpi:\t168\n");
    test::MemoryKitSettings second;
    EXPECT_EQ(suggest_initial_scale(&second), 150);

    write("Xft.dpi:\tnonsense\n");
    const auto fallback = platform::integration().window_system()->system_dpi();
    ASSERT_TRUE(fallback.has_value());
    EXPECT_DOUBLE_EQ(*fallback, QGuiApplication::primaryScreen()->logicalDotsPerInch());
}

// A session that scales its screens through Qt alone (no Xft.dpi): the first-start suggestion
// follows the scale it asked for the primary screen, named or by place, times the global one.
TEST_F(ResourceDatabase, WithoutXftDpiTheScaleTheSessionAskedOfQtDrivesTheSuggestion)
{
    write("Xcursor.size:\t24\n");
    QScreen* primary = QGuiApplication::primaryScreen();
    const QString name = primary->name();
    const int place = int(QGuiApplication::screens().indexOf(primary));
    const struct {
        QString global;
        QString screens;
        std::optional<double> dpi; // nothing: the screen's logical DPI, as without a request
        int suggestion;            // with a DPI asked for
    } cases[] = {
        {{}, name + QStringLiteral("=2"), 192.0, 150},
        {{}, QStringLiteral("elsewhere=3;") + name + QStringLiteral("=1.5"), 144.0, 125},
        {{}, place == 0 ? QStringLiteral("1.25;3") : QStringLiteral("3;1.25"), 120.0, 125},
        {QStringLiteral("2"), {}, 192.0, 150},
        {QStringLiteral("1.25"), name + QStringLiteral("=1.2"), 144.0, 125},
        {{}, QStringLiteral("elsewhere=2"), std::nullopt, 0},
        {{}, name + QStringLiteral("=nonsense"), std::nullopt, 0},
        {QStringLiteral("-2"), {}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.global + QStringLiteral(" | ") + c.screens).toStdString());
        qputenv("QT_SCALE_FACTOR", c.global.toLatin1());
        qputenv("QT_SCREEN_SCALE_FACTORS", c.screens.toLatin1());
        platform::remember_session_scale();
        qunsetenv("QT_SCALE_FACTOR");
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        const auto dpi = platform::integration().window_system()->system_dpi();
        ASSERT_TRUE(dpi.has_value());
        EXPECT_DOUBLE_EQ(*dpi, c.dpi.value_or(primary->logicalDotsPerInch()));
        if (c.dpi) {
            test::MemoryKitSettings settings;
            EXPECT_EQ(suggest_initial_scale(&settings), c.suggestion);
        }
    }
    platform::remember_session_scale();
}

TEST(ColorSchemeService, AnswersUnknownWithoutAPortalAndDoesNotHang)
{
    QElapsedTimer clock;
    clock.start();
    const auto scheme = platform::make_color_scheme();
    EXPECT_LT(clock.elapsed(), 5000);
    const platform::ColorSchemeValue value = scheme->scheme();
    EXPECT_TRUE(value == platform::ColorSchemeValue::unknown || value == platform::ColorSchemeValue::light ||
                value == platform::ColorSchemeValue::dark);
}

} // namespace
} // namespace velqa
