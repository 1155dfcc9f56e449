#pragma once
// The one door to the OpenGL API: the loader's header and its start-up. Only the GL device
// (gl_device.cpp) and the window host include this; a port to another GL flavour swaps the
// loader here and the shaders' prelude in gl_shaders.h.

#include <GL/glew.h>

#include <string>

namespace platform {

// Loads the GL entry points for the current context; false with the reason when it cannot.
bool LoadGlFunctions(std::string& error);

}  // namespace platform
