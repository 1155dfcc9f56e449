/*
 * Merges renderer bounds over an object's hierarchy into one optional box, which the two helpers
 * fill in place.
 */
#include "library/utilities/scene_queries.h"

#include "platform/core/renderer.h"

namespace corvane {

namespace {
void Encapsulate(const platform::GameObject& go, std::optional<platform::Bounds>& box) {
    for (auto* r : go.GetComponents<platform::Renderer>()) {
        if (r->IsParticleRenderer()) continue;
        auto b = r->WorldBounds();
        if (!b) continue;
        // The first bounds become the box itself; starting from a default box would pull the
        // origin into the result.
        if (box)
            box->Encapsulate(*b);
        else
            box = *b;
    }
}
void Visit(const platform::GameObject& go, std::optional<platform::Bounds>& box) {
    for (platform::Transform* child : go.transform().Children()) {
        const auto& c = child->gameObject();
        // An inactive child drops its whole subtree. The root object is not tested for this.
        if (!c.ActiveInHierarchy()) continue;
        Encapsulate(c, box);
        Visit(c, box);
    }
}
}  // namespace

std::optional<platform::Bounds> CalculateBounds(const platform::GameObject& object) {
    std::optional<platform::Bounds> box;
    Encapsulate(object, box);
    Visit(object, box);
    return box;
}

}  // namespace corvane
