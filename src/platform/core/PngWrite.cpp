/*
 * Rejects empty sizes and channel counts other than 3 or 4 before the backend's Encode runs, and
 * renames its output only after it succeeds.
 */
#include "platform/core/PngWrite.h"

#include <filesystem>

namespace platform::png {

bool Write(const std::string& path, int width, int height, int comp, const uint8_t* pixels, std::string& error) {
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    if (width < 1 || height < 1 || (comp != 3 && comp != 4) || !Encode(tmp, width, height, comp, pixels)) {
        // A failed Encode can leave a partial file behind.
        std::filesystem::remove(tmp, ec);
        error = "cannot write '" + path + "'";
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot write '" + path + "': " + ec.message();
        return false;
    }
    return true;
}

}  // namespace platform::png
