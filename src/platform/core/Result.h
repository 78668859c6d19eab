// What an operation that can really fail came to (reading a file or data, building from data): ok,
// or an error that names the file and, where it can, the fix. Misuse by a programmer asserts
// instead, and a recoverable slip logs and goes on.
//
//   Result r = Layers::LoadFile(path);
//   if (!r) log::Error(r.error);
#pragma once

#include <string>
#include <utility>

namespace platform {

struct Result {
    bool ok = true;
    std::string error;  // empty when ok
    explicit operator bool() const { return ok; }
    static Result Fail(std::string message) { return Result{false, std::move(message)}; }
};

}  // namespace platform
