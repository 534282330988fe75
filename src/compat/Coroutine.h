#pragma once
// <coroutine> for every toolchain the game builds with. The browser toolchain's libc++ 13 has
// the coroutine library only as <experimental/coroutine> (namespace std::experimental), which
// its clang also accepts for C++20 coroutines; the names the engine uses are brought into std
// there so that engine code spells them one way. Nothing else of the library is provided.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
