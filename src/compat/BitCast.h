#pragma once
// std::bit_cast for every toolchain the game builds with: the browser toolchain's libc++ 13
// lacks it, while GCC and clang both have the builtin it is made of.

#include <type_traits>

namespace zelk::compat {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bitCast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}

} // namespace zelk::compat
