#pragma once
// ZELK_EXPECT(condition, rule): a rule the code states in a comment, checked. In the dev and
// asan builds (ZELK_CONTRACTS=1) a broken rule prints the rule and where it was broken, then
// aborts; in release builds the check is compiled out and the condition is not evaluated.
// For the program's own mistakes only: outside input (files, scripts, peers) gets an error.

namespace engine {

[[noreturn]] void contractBroken(const char* rule, const char* condition, const char* file,
                                 int line);

} // namespace engine

#if ZELK_CONTRACTS
#define ZELK_EXPECT(condition, rule)                                                               \
    ((condition) ? static_cast<void>(0)                                                            \
                 : ::engine::contractBroken(rule, #condition, __FILE__, __LINE__))
#else
#define ZELK_EXPECT(condition, rule) static_cast<void>(sizeof(!(condition)))
#endif
