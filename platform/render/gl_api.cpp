#include "platform/render/gl_api.h"

namespace platform {

bool LoadGlFunctions(std::string& error) {
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    glGetError();  // glewInit leaves an enum error behind on core contexts
    if (result == GLEW_OK) return true;
    error = reinterpret_cast<const char*>(glewGetErrorString(result));
    return false;
}

}  // namespace platform
