#pragma once

// The coroutine library types under one name. The web build's standard library (LLVM 14's)
// still ships them as <experimental/coroutine>, where its compiler also looks for the traits.
#if __has_include(<coroutine>)
#include <coroutine>
namespace updraft::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
} // namespace updraft::coro
#else
#include <experimental/coroutine>
namespace updraft::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
} // namespace updraft::coro
#endif
