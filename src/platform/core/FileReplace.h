// Puts a whole new file in place of `path`: written beside it under a name no one else uses, then
// renamed over it. Nothing found at either name is followed (a link at `path` is replaced, never
// written through) and a reader never sees part of the text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// False, with the reason in `error`, when the file could not be written or put in place (then
// `path` is as it was).
bool ReplaceFile(const std::string& path, std::string_view text, std::string& error);

}  // namespace platform
