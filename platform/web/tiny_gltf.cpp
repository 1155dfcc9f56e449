// The glTF reader's implementation for the web build. The desktop links Debian's shared
// libtinygltf, built from this same header; a page has no shared libraries, so it is compiled
// here, with its own copy of the image decoder it reads embedded pictures with.
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>
