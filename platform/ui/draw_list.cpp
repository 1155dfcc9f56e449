/*
 * Numbers textures from 1 with an atomic counter, leaving 0 for unset.
 */
#include "platform/ui/draw_list.h"

#include <atomic>

namespace platform {

uint64_t UiTexture::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace platform
