#pragma once
// The one door to the OpenGL API: the loader's header and its start-up. Only the GL device
// (gl_device.cpp) and the window host include this; a port to another GL flavour swaps the
// loader here and the shaders' prelude in gl_shaders.h. Two flavours: desktop OpenGL 3.3 core,
// and OpenGL ES 3.0 where the game runs in a browser (WebGL 2).

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif

#include <string>

#include "platform/core/target.h"

namespace platform {

// OpenGL ES 3.0 in a browser, desktop OpenGL 3.3 core elsewhere.
inline constexpr bool kGlEs = kInBrowser;

// Loads the GL entry points for the current context; false with the reason when it cannot.
bool LoadGlFunctions(std::string& error);

// The current context's renderer, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)". A browser names its
// real one ("SwiftShader" when it draws on the processor) only when asked for it apart.
std::string GlRendererName();

}  // namespace platform
