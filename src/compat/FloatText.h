#pragma once
// Floating-point text, one implementation for every toolchain the game builds with, so that
// dumps and messages are byte-identical natively and in the browser (the browser toolchain's
// libc++ 13 has no floating-point to_chars/from_chars). Parsing is fast_float's, formatting
// fmt's shortest round-trip form; both are header-only here.
//
//   double value;
//   auto [ptr, ec] = zelk::compat::readFloat(first, last, value);   // like std::from_chars
//   char* end = zelk::compat::writeShortest(buffer, buffer + 32, 0.1f); // "0.1"
//   char* end = zelk::compat::writeFixed(buffer, buffer + 32, 1e7, 0);  // "10000000"
//
// Writing never overflows: the text is cut at the end of the buffer (32 bytes hold any value).

#include <charconv>

namespace zelk::compat {

std::from_chars_result readFloat(const char* first, const char* last, double& value);
std::from_chars_result readFloat(const char* first, const char* last, float& value);

char* writeShortest(char* first, char* last, double value);
char* writeShortest(char* first, char* last, float value);
char* writeFixed(char* first, char* last, double value, int decimals);

} // namespace zelk::compat
