// XSETTINGS: the owner of the selection "_XSETTINGS_S<screen>" keeps all settings in its
// property "_XSETTINGS_SETTINGS": byte order, serial, count, then per setting a type byte, the
// name (length-prefixed, padded to 4) and the last-change serial, then the value (integer:
// 4 bytes; string: length + bytes padded to 4; colour: four 16-bit channels).

#include "platform/animation_preference.h"
#include "platform/linux/x11/atoms.h"
#include "platform/linux/x11/reply.h"
#include "platform/linux/x11_root_properties.h"

#include <QtEndian>

#include <cstdlib>
#include <optional>

namespace velqa::platform {
namespace {

constexpr char kAnimationsSetting[] = "Gtk/EnableAnimations";

class SettingsReader {
  public:
    explicit SettingsReader(const QByteArray& data) : data_(data) {}

    // The integer value of name, when the blob holds it as an integer.
    std::optional<qint32> integer(const QByteArray& name)
    {
        if (data_.size() < 12)
            return std::nullopt;
        big_endian_ = data_.at(0) != 0; // LSBFirst = 0, MSBFirst = 1
        pos_ = 8;
        const auto count = u32();
        for (quint32 i = 0; count && i < *count; ++i) {
            const auto type = u8();
            skip(1);
            const auto name_length = u16();
            if (!type || !name_length)
                return std::nullopt;
            const QByteArray entry = bytes(*name_length);
            skip(pad(*name_length));
            skip(4); // last-change serial
            if (!ok_)
                return std::nullopt;
            if (*type == 0) {
                const auto value = u32();
                if (value && entry == name)
                    return static_cast<qint32>(*value);
            } else if (*type == 1) {
                const auto length = u32();
                if (!length)
                    return std::nullopt;
                skip(static_cast<qsizetype>(*length) + pad(*length));
            } else if (*type == 2) {
                skip(8);
            } else {
                return std::nullopt;
            }
            if (!ok_)
                return std::nullopt;
        }
        return std::nullopt;
    }

  private:
    static qsizetype pad(quint64 n) { return static_cast<qsizetype>((4 - n % 4) % 4); }
    bool has(qsizetype n)
    {
        ok_ = ok_ && n >= 0 && pos_ + n <= data_.size();
        return ok_;
    }
    void skip(qsizetype n)
    {
        if (has(n))
            pos_ += n;
    }
    QByteArray bytes(qsizetype n)
    {
        if (!has(n))
            return {};
        QByteArray out = data_.mid(pos_, n);
        pos_ += n;
        return out;
    }
    std::optional<quint8> u8()
    {
        if (!has(1))
            return std::nullopt;
        return static_cast<quint8>(data_.at(pos_++));
    }
    std::optional<quint16> u16()
    {
        if (!has(2))
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(data_.constData() + pos_);
        pos_ += 2;
        return big_endian_ ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    std::optional<quint32> u32()
    {
        if (!has(4))
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(data_.constData() + pos_);
        pos_ += 4;
        return big_endian_ ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }

    const QByteArray& data_;
    qsizetype pos_ = 0;
    bool big_endian_ = false;
    bool ok_ = true;
};

class XSettingsAnimationPreference final : public AnimationPreference {
  public:
    bool animations_enabled() const override
    {
        xcb_connection_t* connection = x11::qt_connection();
        if (!connection)
            return true;
        const xcb_atom_t selection = x11::intern_atom(connection, x11::atom_text(x11::Atom::xsettings_s0), true);
        if (selection == XCB_ATOM_NONE)
            return true;
        const auto owner = x11::take_reply(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
        if (!owner)
            return true;
        const xcb_window_t window = owner->owner;
        const auto blob = x11::read_property(
            connection, window, x11::intern_atom(connection, x11::atom_text(x11::Atom::xsettings_settings), true));
        if (!blob)
            return true;
        const auto value = SettingsReader(*blob).integer(QByteArray(kAnimationsSetting));
        return !value || *value != 0;
    }
};

} // namespace

std::unique_ptr<AnimationPreference> make_animation_preference()
{
    return std::make_unique<XSettingsAnimationPreference>();
}

} // namespace velqa::platform
