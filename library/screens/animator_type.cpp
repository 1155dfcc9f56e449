/*
 * Keeps one shared registry of animator classes and builds an animator on an object from its
 * recorded type name. Declare fills an ordered list and a factory map together, and AddTo looks up
 * the map. Lookups first make sure the library's own animators are in, so callers need no setup
 * call for those.
 */
#include "library/screens/animator_type.h"

#include <unordered_map>

#include "library/screens/animators/fade_screen_element_animator.h"
#include "library/screens/animators/move_screen_element_animators.h"
#include "library/screens/animators/scale_screen_element_animator.h"
#include "platform/core/object.h"

namespace corvane::screens {
namespace {

struct Catalogue {
    std::vector<AnimatorType> types;
    std::unordered_map<std::string, AnimatorType::Factory> factories;
};
Catalogue& Types() {
    static Catalogue catalogue;
    return catalogue;
}

}  // namespace

const std::vector<AnimatorType>& AnimatorType::All() {
    DeclareLibraryAnimators();
    return Types().types;
}

void AnimatorType::Declare(AnimatorType type, Factory factory) {
    Catalogue& c = Types();
    // The first declaration of a type name wins; a repeat changes neither the list nor the
    // factory.
    if (c.factories.count(type.assemblyName)) return;
    c.factories[type.assemblyName] = std::move(factory);
    // Moved last because the map key above is still read from it.
    c.types.push_back(std::move(type));
}

AbstractScreenElementAnimator* AnimatorType::AddTo(platform::GameObject& object) const {
    DeclareLibraryAnimators();
    auto it = Types().factories.find(assemblyName);
    if (it == Types().factories.end()) return nullptr;
    AbstractScreenElementAnimator* animator = it->second(object);
    return animator;
}

AnimatorType AnimatorType::Find(const std::string& nameOrTitle) {
    for (const AnimatorType& t : All())
        if (t.name == nameOrTitle || t.assemblyName == nameOrTitle) return t;
    // No match gives an AnimatorType with empty names rather than an error.
    return {};
}

void DeclareLibraryAnimators() {
    static bool done = false;
    if (done) return;
    done = true;
    AnimatorType::Declare<FadeScreenElementAnimator>("FadeScreenElementAnimator");
    AnimatorType::Declare<HorizontalScreenElementAnimator>("HorizontalScreenElementAnimator");
    AnimatorType::Declare<VerticalScreenElementAnimator>("VerticalScreenElementAnimator");
    AnimatorType::Declare<ScaleScreenElementAnimator>("ScaleScreenElementAnimator");
}

}  // namespace corvane::screens
