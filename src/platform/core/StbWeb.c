/* The stb implementations, compiled once for the browser build (the desktop links Debian's libstb,
   which holds the same ones). Only what the game uses: reading and writing images, fonts. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
