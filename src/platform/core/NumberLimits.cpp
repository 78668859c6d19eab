#include "platform/core/NumberLimits.h"

#include <cmath>
#include <limits>

#include "platform/core/NumberText.h"

namespace platform {

namespace {

// Whole numbers as they are written (an int read from data is exact in a double), others in the
// shortest form that reads back as the same float.
std::string Text(double v) {
    if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return ShortestText(static_cast<float>(v));
}

}  // namespace

std::string NumberLimits::Note(double v) const {
    // A lower limit at the least int or below is none: only the upper one is this range's to keep.
    const bool below = lo > std::numeric_limits<int>::min();
    return Text(v) + (below ? " is outside " + Text(lo) + ".." + Text(hi) : " is above " + Text(hi)) + "; " +
           Text(fallback) + " is used";
}

}  // namespace platform
