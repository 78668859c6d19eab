/*
 * Encodes through stb's one-call writer.
 */
#include <stb_image_write.h>

#include "platform/core/PngWrite.h"

namespace platform::png {

bool Encode(const std::string& file, int width, int height, int comp, const uint8_t* pixels) {
    // Rows are tightly packed, hence width * comp; stb returns 0 on failure.
    return stbi_write_png(file.c_str(), width, height, comp, pixels, width * comp) != 0;
}

}  // namespace platform::png
