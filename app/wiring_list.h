#pragma once
// The wirings of the application in the order they are made, each over the ones before it that it
// calls: one list of types, which is also the order they go in (the reverse of it). Making one
// out of its place, or twice, is refused, and so is a wiring that is a QObject with a parent: its
// parent would delete it as one of its children, and the list a second time. GUI thread.

#include <QObject>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velqa {

template <typename... Wirings> class WiringList {
  public:
    WiringList() = default;
    WiringList(const WiringList&) = delete;
    WiringList& operator=(const WiringList&) = delete;
    ~WiringList() { clear(); }

    // Makes Wiring at its place in the list: every wiring before it is made, none after it.
    template <typename Wiring, typename... Args> Wiring& make(Args&&... args)
    {
        static_assert(index_of<Wiring>() < sizeof...(Wirings), "the wiring is not in the list");
        if (made_ != index_of<Wiring>())
            throw std::logic_error("a wiring made out of the order of its list");
        auto wiring = std::make_unique<Wiring>(std::forward<Args>(args)...);
        if constexpr (std::is_base_of_v<QObject, Wiring>)
            if (wiring->parent())
                throw std::logic_error("a wiring that is a QObject takes no parent: the list deletes it");
        Wiring& made = *wiring;
        std::get<std::unique_ptr<Wiring>>(slots_) = std::move(wiring);
        ++made_;
        return made;
    }

    template <typename Wiring> Wiring& get() const { return *std::get<std::unique_ptr<Wiring>>(slots_); }

    // Destroys the wirings in the reverse of their making.
    void clear()
    {
        clear_reversed(std::index_sequence_for<Wirings...>{});
        made_ = 0;
    }

  private:
    template <typename Wiring> static constexpr std::size_t index_of()
    {
        constexpr bool matches[] = {std::is_same_v<Wiring, Wirings>...};
        for (std::size_t i = 0; i < sizeof...(Wirings); ++i)
            if (matches[i])
                return i;
        return sizeof...(Wirings);
    }

    template <std::size_t... I> void clear_reversed(std::index_sequence<I...>)
    {
        (std::get<sizeof...(Wirings) - 1 - I>(slots_).reset(), ...);
    }

    std::tuple<std::unique_ptr<Wirings>...> slots_;
    std::size_t made_ = 0;
};

} // namespace velqa
