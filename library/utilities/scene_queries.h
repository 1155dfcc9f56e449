#pragma once
// Queries over an object's hierarchy.

#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace corvane {

// Depth-first, pre-order: the object's first component of type T (when it has one), then the
// same for each child in hierarchy order. Every descendant is visited, active or not;
// includeInactive is handed down and changes nothing.
template <class T>
void CollectComponentsInChildrenRecursive(const platform::GameObject& object, bool includeInactive,
                                          std::vector<T*>& out) {
    if (T* own = object.GetComponent<T>()) out.push_back(own);
    for (platform::Transform* child : object.transform().Children())
        CollectComponentsInChildrenRecursive<T>(child->gameObject(), includeInactive, out);
}
template <class T>
std::vector<T*> GetComponentsInChildrenRecursive(const platform::GameObject& object,
                                                 bool includeInactive = false) {
    std::vector<T*> out;
    CollectComponentsInChildrenRecursive<T>(object, includeInactive, out);
    return out;
}
template <class T>
std::vector<T*> GetComponentsInChildrenRecursive(const platform::Component& component,
                                                 bool includeInactive = false) {
    return GetComponentsInChildrenRecursive<T>(component.gameObject(), includeInactive);
}

// The smallest box around the world bounds of every renderer on the object and its active
// descendants, particle renderers excluded; nothing when there is none.
std::optional<platform::Bounds> CalculateBounds(const platform::GameObject& object);

}  // namespace corvane
