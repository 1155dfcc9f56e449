# The web platform: the same libraries the desktop build finds on the system, built for
# WebAssembly by scripts/web-deps into STX_WEB_DEPS, as the imported targets the modules link.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "STX_WEB needs emscripten's toolchain (configure with emcmake; scripts/web does)")
endif()
if(NOT STX_WEB_DEPS OR NOT EXISTS ${STX_WEB_DEPS}/.complete)
  message(FATAL_ERROR "STX_WEB_DEPS must name a complete folder made by scripts/web-deps")
endif()

# stx_web_library(TARGET INCLUDE_DIRS LIBS...): one imported target over prebuilt archives.
function(stx_web_library target includes)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${ARGN})
    list(APPEND libs ${STX_WEB_DEPS}/lib/lib${lib}.a)
  endforeach()
  set(dirs "")
  foreach(dir ${includes})
    list(APPEND dirs ${STX_WEB_DEPS}/include/${dir})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dirs}"
    INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

stx_web_library(fmt::fmt "." fmt)
stx_web_library(nlohmann_json::nlohmann_json ".")
stx_web_library(SQLite::SQLite3 "." sqlite3)
stx_web_library(PkgConfig::PHYSFS "." physfs)
stx_web_library(PkgConfig::SDL2 ".;SDL2" SDL2)
stx_web_library(PkgConfig::SDL2_MIXER ".;SDL2" SDL2_mixer)
stx_web_library(Freetype::Freetype "freetype2" freetype)
stx_web_library(PkgConfig::HARFBUZZ "harfbuzz" harfbuzz)
stx_web_library(stx_web_bullet "bullet" BulletSoftBody BulletDynamics BulletCollision LinearMath)
stx_web_library(stx_web_imgui "imgui" imgui)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)  # the web build runs no threads

# The glTF reader: Debian ships its header (the same one the desktop build uses) and a shared
# library a page cannot load, so its implementation is compiled here.
set(stx_web_headers ${CMAKE_BINARY_DIR}/web_headers)
configure_file(/usr/include/tiny_gltf.h ${stx_web_headers}/tiny_gltf.h COPYONLY)
add_library(stx_web_tinygltf STATIC ${CMAKE_SOURCE_DIR}/platform/web/tiny_gltf.cpp)
target_include_directories(stx_web_tinygltf SYSTEM PUBLIC ${stx_web_headers}
  ${STX_WEB_DEPS}/include ${STX_WEB_DEPS}/include/stb)
target_compile_options(stx_web_tinygltf PRIVATE -fexceptions)
add_library(TinyGLTF::TinyGLTF ALIAS stx_web_tinygltf)
set(STX_BULLET_TARGET stx_web_bullet)
set(STX_IMGUI_TARGET stx_web_imgui)
set(STX_GL_TARGETS "")

# The exceptions the game catches (a component that throws is switched off, not the game).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
