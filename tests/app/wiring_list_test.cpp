// The wirings' list: they go in the reverse of their making, and it refuses a wiring made out of
// its order or twice, and a wiring that is a QObject with a parent, which the parent would delete
// a second time.
#include "app/wiring_list.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace velqa {
namespace {

QStringList ended;

struct First {
    ~First() { ended << QStringLiteral("first"); }
};

struct Second {
    explicit Second(First&) {}
    ~Second() { ended << QStringLiteral("second"); }
};

class Parented : public QObject {
  public:
    explicit Parented(QObject* parent) : QObject(parent) {}
};

TEST(WiringList, EndsTheWiringsInTheReverseOfTheirMaking)
{
    ended.clear();
    {
        WiringList<First, Second> wirings;
        First& first = wirings.make<First>();
        wirings.make<Second>(first);
        EXPECT_EQ(&wirings.get<First>(), &first);
    }
    EXPECT_EQ(ended, (QStringList{"second", "first"}));
}

TEST(WiringList, RefusesAWiringOutOfItsOrderOrMadeTwice)
{
    ended.clear();
    WiringList<First, Second> wirings;
    First first;
    EXPECT_THROW(wirings.make<Second>(first), std::logic_error) << "made before the one it comes after";
    wirings.make<First>();
    EXPECT_THROW(wirings.make<First>(), std::logic_error) << "made twice";
}

// The parent deletes its children, and the list would delete the wiring again.
TEST(WiringList, RefusesAQObjectWiringWithAParent)
{
    auto owner = std::make_unique<QObject>();
    WiringList<Parented> wirings;
    EXPECT_THROW(wirings.make<Parented>(owner.get()), std::logic_error);
    EXPECT_TRUE(owner->children().isEmpty()) << "the refused wiring is gone, once";
    EXPECT_NO_THROW(wirings.make<Parented>(nullptr));
}

} // namespace
} // namespace velqa
