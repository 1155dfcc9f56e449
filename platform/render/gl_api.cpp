#include "platform/render/gl_api.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <cstdlib>
#endif

namespace platform {

#if defined(__EMSCRIPTEN__)
// The browser's WebGL 2 functions are linked in; a page without WebGL 2 never gets a context.
bool LoadGlFunctions(std::string&) {
    return true;
}

// clang-format off
EM_JS(char*, UnmaskedRendererName, (), {
    const gl = GL.currentContext && GL.currentContext.GLctx;
    if (!gl) return 0;
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    const name = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "";
    const size = lengthBytesUTF8(name) + 1;
    const out = _malloc(size);
    stringToUTF8(name, out, size);
    return out;
});
// clang-format on

std::string GlRendererName() {
    char* name = UnmaskedRendererName();
    std::string out = name ? name : "";
    std::free(name);
    return out;
}
#else
bool LoadGlFunctions(std::string& error) {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    glGetError();  // glewInit leaves an enum error behind on core contexts
    if (result == GLEW_OK) return true;
    error = reinterpret_cast<const char*>(glewGetErrorString(result));
    return false;
}

std::string GlRendererName() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name ? name : "";
}
#endif

}  // namespace platform
