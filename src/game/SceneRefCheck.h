#pragma once
// The one check of the references a scene hands a game object. A missing required reference is
// a fault in the scene, so it is reported while the scene is built, naming the object and the
// field, instead of surfacing later as a crash where the reference is first used.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelk {

struct NamedRef {
    std::string_view name;
    const void* pointer;
};

class MissingSceneReference : public std::logic_error {
public:
    MissingSceneReference(std::string_view owner, std::string_view field)
        : std::logic_error(std::string(owner) + ": missing scene reference '" + std::string(field) +
                           "'") {}
};

inline void requireSceneRefs(std::string_view owner, std::initializer_list<NamedRef> required) {
    for (const NamedRef& ref : required) {
        if (!ref.pointer) {
            throw MissingSceneReference(owner, ref.name);
        }
    }
}

// Every slot of `refs` is required; a missing one is named with its index, as "field[2]".
template <class T, std::size_t N>
void requireSceneRefs(std::string_view owner, std::string_view field,
                      const std::array<T*, N>& refs) {
    for (std::size_t n = 0; n < N; ++n) {
        if (!refs[n]) {
            throw MissingSceneReference(owner, std::string(field) + "[" + std::to_string(n) + "]");
        }
    }
}

} // namespace zelk
