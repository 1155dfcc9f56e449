#pragma once
// A component's authored fields, described once beside the class. A component that scene files
// may name declares
//
//   static void Describe(platform::Fields<MyView> f) {
//       f.Field("speed", &MyView::speed);            // default: the member's initial value
//       f.Field("target", &MyView::target);          // a Component*, GameObject* or Transform*
//   }                                                //   member takes an object path
//
// and is registered by name alone (`ComponentRegistry::Register<MyView>("MyView")`). From that
// one list the scene reader reads the fields in order, `--check-content` reports fields a file
// sets that the type does not have, and the field tables of docs/components.md are printed.
// A derived class first calls its base's Describe(f); one without a Describe of its own takes
// its base's.

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace platform {

// One field: its name in scene files, what it holds and its default for the docs, how it reads.
struct FieldDef {
    std::string name;
    std::string kind;  // "number", "[x, y, z]", "object path", "Left | Right"...
    std::string note;  // a few words for the docs, when the name does not say it all
    // The default as the docs show it, read from a component nothing has read into yet; empty
    // when the field has none worth showing.
    std::function<std::string(const Component&)> shownDefault;
    std::function<void(Component&, const FieldReader&)> read;
};
using FieldList = std::vector<FieldDef>;

namespace fields {

// How a value of each authored type is read, named and shown.
inline float Read(const FieldReader& f, std::string_view k, float d) {
    return f.Float(k, d);
}
inline int Read(const FieldReader& f, std::string_view k, int d) {
    return f.Int(k, d);
}
inline bool Read(const FieldReader& f, std::string_view k, bool d) {
    return f.Bool(k, d);
}
inline std::string Read(const FieldReader& f, std::string_view k, const std::string& d) {
    return f.String(k, d);
}
inline Vec2 Read(const FieldReader& f, std::string_view k, Vec2 d) {
    return f.Vector2(k, d);
}
inline Vec3 Read(const FieldReader& f, std::string_view k, Vec3 d) {
    return f.Vector3(k, d);
}
inline Quat Read(const FieldReader& f, std::string_view k, Quat d) {
    return f.Rotation(k, d);
}
inline Color Read(const FieldReader& f, std::string_view k, Color d) {
    return f.Colour(k, d);
}

template <class V>
constexpr const char* KindOf() {
    if constexpr (std::is_same_v<V, float>) return "number";
    if constexpr (std::is_same_v<V, int>) return "whole number";
    if constexpr (std::is_same_v<V, bool>) return "true or false";
    if constexpr (std::is_same_v<V, std::string>) return "text";
    if constexpr (std::is_same_v<V, Vec2>) return "[x, y]";
    if constexpr (std::is_same_v<V, Vec3>) return "[x, y, z]";
    if constexpr (std::is_same_v<V, Quat>) return "rotation";
    if constexpr (std::is_same_v<V, Color>) return "colour";
    return "";
}

std::string Show(float v);
std::string Show(int v);
std::string Show(bool v);
std::string Show(const std::string& v);
std::string Show(Vec2 v);
std::string Show(Vec3 v);
std::string Show(Quat v);
std::string Show(Color v);

template <class V>
concept Authored = !std::string_view(KindOf<V>()).empty();

// Sets `out` from the field `key`, given by one of `names` or by the enumeration's number;
// leaves it when the field is unset, and fails the load on an unknown name or number.
template <class E>
void ReadEnum(const FieldReader& f, const std::string& key,
              const std::vector<std::pair<std::string, E>>& names, E& out) {
    if (!f.Has(key)) return;
    if (const auto& j = f.Json()[key]; j.is_number_integer()) {
        for (auto& [n, v] : names)
            if (static_cast<long long>(v) == j.template get<long long>()) {
                out = v;
                return;
            }
        f.Fail(fmt::format("field \"{}\" is out of range", key));
    }
    std::string text = f.String(key);
    for (auto& [n, v] : names)
        if (n == text) {
            out = v;
            return;
        }
    f.Fail(fmt::format("field \"{}\" has an unknown value \"{}\"", key, text));
}

}  // namespace fields

template <class T>
class Fields {
public:
    explicit Fields(FieldList& list) : list_(&list) {}
    // A derived type's fields hand themselves to its base's Describe.
    template <class Base>
    requires(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>) operator Fields<Base>() const {
        return Fields<Base>(*list_);
    }

    // (Each reader keeps its own copy of the name: a parameter moved from it beside the
    // lambda that copies it could be moved first, as the order they are made in is open.)

    // A data member: a number, whole number, bool, text, vector, rotation or colour (its initial
    // value is the default), or a pointer to a component, object or transform (an object path).
    // `member` is a pointer to a data member, or a function from T& to a reference (a member
    // of a member: `[](HingeJoint& j) -> float& { return j.limits.min; }`).
    template <class M>
    Fields& Field(std::string name, M member) {
        auto at = [member](T& c) -> decltype(auto) {
            if constexpr (std::is_member_object_pointer_v<M>)
                return (c.*member);
            else
                return member(c);
        };
        using V = std::remove_cvref_t<decltype(at(std::declval<T&>()))>;
        if constexpr (std::is_pointer_v<V>) {
            return Reference(std::move(name), at);
        } else {
            static_assert(fields::Authored<V>, "no reader for this field's type");
            return Add(
                name, fields::KindOf<V>(),
                [at](const Component& c) {
                    // The prototype is only read.
                    return fields::Show(at(const_cast<T&>(static_cast<const T&>(c))));
                },
                [at, key = name](T& c, const FieldReader& f) {
                    at(c) = fields::Read(f, key, V(at(c)));
                });
        }
    }

    // A data member whose authored default differs from its value in code (an element made in
    // code takes no time to animate; an authored one does).
    template <class M, class V>
    Fields& Field(std::string name, M member, V fallback) {
        static_assert(fields::Authored<V>, "no reader for this field's type");
        return Add(
            name, fields::KindOf<V>(),
            [fallback](const Component&) { return fields::Show(fallback); },
            [member, fallback, key = name](T& c, const FieldReader& f) {
                c.*member = fields::Read(f, key, fallback);
            });
    }

    // A value behind a getter and a setter (the setter runs whether or not the file sets it,
    // with the current value when it does not).
    template <class Get, class Set>
    Fields& Property(std::string name, Get get, Set set) {
        using V = std::remove_cvref_t<decltype((std::declval<const T&>().*get)())>;
        static_assert(fields::Authored<V>, "no reader for this field's type");
        return Add(
            name, fields::KindOf<V>(),
            [get](const Component& c) { return fields::Show((static_cast<const T&>(c).*get)()); },
            [get, set, key = name](T& c, const FieldReader& f) {
                (c.*set)(fields::Read(f, key, V((c.*get)())));
            });
    }

    // An enumeration member given by one of `names`, or by its number (an unknown name or
    // number fails the load).
    template <class M,
              class E = std::remove_cvref_t<decltype(std::declval<T&>().*std::declval<M>())>>
    Fields& Enum(std::string name, M member, std::vector<std::pair<std::string, E>> names) {
        std::string kind;
        for (auto& [n, v] : names) kind += (kind.empty() ? "" : " | ") + n;
        return Add(
            name, kind,
            [member, names](const Component& c) {
                for (auto& [n, v] : names)
                    if (v == static_cast<const T&>(c).*member) return n;
                return std::string();
            },
            [member, names, key = name](T& c, const FieldReader& f) {
                fields::ReadEnum(f, key, names, c.*member);
            });
    }

    // A member read from a name by `parse` (nullopt: an unknown name, which fails the load) and
    // shown by `show`, such as an ease.
    template <class M, class Parse, class ShowFn>
    Fields& Named(std::string name, M member, std::string kind, Parse parse, ShowFn show) {
        return Add(
            name, std::move(kind),
            [member, show](const Component& c) {
                return std::string(show(static_cast<const T&>(c).*member));
            },
            [member, parse, key = name](T& c, const FieldReader& f) {
                std::string text = f.String(key, "");
                if (text.empty()) return;
                if (auto value = parse(text))
                    c.*member = *value;
                else
                    f.Fail(fmt::format("field \"{}\" has an unknown value \"{}\"", key, text));
            });
    }

    // A field read by hand, for shapes the others do not cover.
    Fields& Custom(std::string name, std::string kind,
                   std::function<void(T&, const FieldReader&)> read) {
        return Add(std::move(name), std::move(kind), nullptr, std::move(read));
    }

    // A few words for the docs about the field described last.
    Fields& Note(std::string note) {
        if (!list_->empty()) list_->back().note = std::move(note);
        return *this;
    }
    // Its default as the docs should show it, where the value read from a fresh component
    // would mislead (computed at load, or "automatic").
    Fields& Shown(std::string text) {
        if (!list_->empty()) list_->back().shownDefault = [text](const Component&) { return text; };
        return *this;
    }

    // Runs after every field of the type is read (a rebuild from the values read).
    Fields& Then(std::function<void(T&, const FieldReader&)> step) {
        list_->push_back(
            {"", "", "", nullptr, [step = std::move(step)](Component& c, const FieldReader& f) {
                 step(static_cast<T&>(c), f);
             }});
        return *this;
    }

private:
    template <class At>
    Fields& Reference(std::string name, At at) {
        using P = std::remove_pointer_t<std::remove_cvref_t<decltype(at(std::declval<T&>()))>>;
        return Add(name, "object path", nullptr, [at, key = name](T& c, const FieldReader& f) {
            auto* target = &at(c);
            if constexpr (std::is_same_v<P, GameObject>) {
                f.ObjectRef(key, [target](GameObject* go) { *target = go; });
            } else if constexpr (std::is_same_v<P, Transform>) {
                f.ObjectRef(
                    key, [target](GameObject* go) { *target = go ? &go->transform() : nullptr; });
            } else {
                f.ComponentRef(key, *target);
            }
        });
    }

    Fields& Add(std::string name, std::string kind,
                std::function<std::string(const Component&)> shown,
                std::function<void(T&, const FieldReader&)> read) {
        list_->push_back({std::move(name), std::move(kind), "", std::move(shown),
                          [read = std::move(read)](Component& c, const FieldReader& f) {
                              if (read) read(static_cast<T&>(c), f);
                          }});
        return *this;
    }

    FieldList* list_;
};

// docs/components.md: a table of every registered type whose fields are described.
std::string ComponentFieldsMarkdown();

template <class T>
concept Described = requires(FieldList& list) {
    T::Describe(Fields<T>(list));
};

template <class T>
std::shared_ptr<const FieldList> DescribedFields() {
    if constexpr (Described<T>) {
        auto list = std::make_shared<FieldList>();
        T::Describe(Fields<T>(*list));
        return list;
    } else {
        return nullptr;
    }
}

}  // namespace platform
