// Numbers as text.
#pragma once

#include <string>

namespace platform {

// The shortest decimal text of `v` that reads back (strtof) as the same float: the fewest
// significant digits, correctly rounded, as plain decimals or in scientific form, whichever is
// shorter ("60", "0.1", "-2.5", "1e+10", "1.5e-07"), as std::to_chars writes it. Not for NaN or
// infinities.
// Written with snprintf rather than to_chars, which the browser build's C++ library lacks for
// floating-point numbers.
std::string ShortestText(float v);

}  // namespace platform
