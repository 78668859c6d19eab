// The range a number given in data may take (a count, an id, a radius, a need), and the value that
// stands in for one outside it. Field declarations carry them (Fields::Within, JsonFields::Within):
// the readers of templates, scenes and JSON records replace a value outside with the fallback and
// say so in one line naming the field and the value.
#pragma once

#include <string>

namespace platform {

struct NumberLimits {
    double lo = 0;        // least value kept
    double hi = 0;        // greatest value kept
    double fallback = 0;  // what stands in for a value outside lo..hi; within them

    bool Holds(double v) const { return v >= lo && v <= hi; }
    // The end of a log line about `v`, a value outside: "-5 is outside 0..200; 0 is used".
    std::string Note(double v) const;
};

}  // namespace platform
