#pragma once
// Names an animator class so that an element can record, and recreate, the animator it uses.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace corvane::screens {

class AbstractScreenElementAnimator;

struct AnimatorType {
    std::string assemblyName;  // the class's registered type name
    std::string name;          // display name: the class's Title, else its own name
    const std::string& ToString() const { return name; }
    bool operator==(const AnimatorType& o) const { return assemblyName == o.assemblyName; }

    using Factory = std::function<AbstractScreenElementAnimator*(platform::GameObject&)>;
    // Every known concrete animator class.
    static const std::vector<AnimatorType>& All();
    static void Declare(AnimatorType type, Factory factory);
    // Declares an animator class by its registered type name and its Title.
    template <class T>
    static void Declare(const std::string& className) {
        Declare({className, T::Title},
                [](platform::GameObject& go) -> AbstractScreenElementAnimator* {
                    return go.AddComponent<T>();
                });
    }
    // Adds the named animator to the object; null for an unknown type.
    AbstractScreenElementAnimator* AddTo(platform::GameObject& object) const;
    static AnimatorType Find(const std::string& nameOrTitle);
};

// Declares the library's own animators (and is idempotent); the game adds its own at boot.
void DeclareLibraryAnimators();

}  // namespace corvane::screens
