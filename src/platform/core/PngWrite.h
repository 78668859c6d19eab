// Writing PNG files: the desktop's encoder (zlib, PngWriteNative.cpp) and the browser's (stb,
// PngWriteWeb.cpp), behind one call.
#pragma once

#include <cstdint>
#include <string>

namespace platform::png {

// Writes `width` x `height` pixels of `comp` bytes each (3: RGB, 4: RGBA), rows from the top, to
// `path`: into a file beside it first, then renamed over it, so that a reader never sees half a
// file. On failure `error` names the file and the reason.
bool Write(const std::string& path, int width, int height, int comp, const uint8_t* pixels, std::string& error);

// The backend's encoder: the whole file at `file`; false when it could not be written.
bool Encode(const std::string& file, int width, int height, int comp, const uint8_t* pixels);

}  // namespace platform::png
