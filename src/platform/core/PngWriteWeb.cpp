#include <stb_image_write.h>

#include <filesystem>

#include "platform/core/PngWrite.h"

namespace platform::png {

bool Write(const std::string& path, int width, int height, int comp, const uint8_t* pixels, std::string& error) {
    const std::string tmp = path + ".tmp";
    if (!stbi_write_png(tmp.c_str(), width, height, comp, pixels, width * comp)) {
        error = "cannot write '" + path + "'";
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = "cannot write '" + path + "': " + ec.message();
        return false;
    }
    return true;
}

}  // namespace platform::png
