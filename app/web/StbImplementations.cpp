// The browser build has no libstb: the implementations of the stb headers the player uses are
// compiled here once (stb_vorbis's comes with the audio decoder).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
