/*
 * Forwards the float and double overloads to shared templates over fast_float and fmt. The writers
 * add no terminating zero: the text ends at the returned pointer.
 */
#include "compat/FloatText.h"

// fmt is used header-only: nothing to link, the same on every toolchain.
#define FMT_HEADER_ONLY 1
#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace zelk::compat {

namespace {

template <class T> std::from_chars_result read(const char* first, const char* last, T& value) {
    const auto result = fast_float::from_chars(first, last, value);
    return {result.ptr, result.ec};
}

template <class T> char* writeWith(char* first, char* last, const char* format, T value) {
    // format_to_n stops after this many characters, so a full buffer returns last.
    const auto size = static_cast<std::size_t>(last - first);
    return fmt::format_to_n(first, size, fmt::runtime(format), value).out;
}

} // namespace

std::from_chars_result readFloat(const char* first, const char* last, double& value) {
    return read(first, last, value);
}

std::from_chars_result readFloat(const char* first, const char* last, float& value) {
    return read(first, last, value);
}

char* writeShortest(char* first, char* last, double value) {
    return writeWith(first, last, "{}", value);
}

// Not routed through double: 0.1f widened first would print as 0.10000000149011612.
char* writeShortest(char* first, char* last, float value) {
    return writeWith(first, last, "{}", value);
}

char* writeFixed(char* first, char* last, double value, int decimals) {
    const auto size = static_cast<std::size_t>(last - first);
    // The inner braces take decimals as the precision: 2.5 with 2 decimals gives "2.50".
    return fmt::format_to_n(first, size, "{:.{}f}", value, decimals).out;
}

} // namespace zelk::compat
