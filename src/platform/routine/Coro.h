// The one place that picks the coroutine header: GCC and newer Clang have <coroutine>, Clang 14
// with its own library keeps it in <experimental/coroutine>.
#pragma once

#if __has_include(<coroutine>) && (!defined(__clang__) || defined(__cpp_impl_coroutine))
#include <coroutine>
namespace platform::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace platform::coro
#else
#include <experimental/coroutine>
namespace platform::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace platform::coro
#endif
