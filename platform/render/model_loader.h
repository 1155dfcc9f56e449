#pragma once
// Props authored as glTF 2.0 models (.glb or .gltf), read with tinygltf into one Mesh.
//
// Every triangle primitive of the default scene's nodes is merged, under its node's transform,
// into one mesh whose vertex colours are the primitive's material base colour (times its
// COLOR_0, when it has one); textures are not read: the game's props are flat-shaded. glTF is
// right-handed with +z towards the viewer, the game left-handed with +z away from it, so z is
// mirrored and each triangle's winding turned to keep its front.

#include <memory>
#include <string>

#include "platform/render/mesh.h"

namespace platform {

// The model at `path`, loaded once and shared; null with `error` saying what is wrong (the file,
// and the mesh or accessor at fault) when it cannot be read.
std::shared_ptr<const Mesh> LoadModel(const std::string& path, std::string& error);

// Forgets the loaded models (tests).
void ClearModelCache();

}  // namespace platform
