// The browser build's C++ runtime without its name demangler. The runtime's only caller is the
// message of an exception nobody caught, which then names the type as compiled; the demangler is
// 45 kB of code the game never needs otherwise. Defining it here keeps the runtime's own out of the
// link.
#include <cstddef>

extern "C" char* __cxa_demangle(const char*, char*, std::size_t*, int* status) {
    if (status) *status = -2;  // "not a valid mangled name": callers fall back to the name as it is
    return nullptr;
}
