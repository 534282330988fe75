#pragma once
// Launch-long single instances ("one instance for the whole launch, in a static field") held
// by the world instead of in process globals, so tests can run many worlds side by side.

#include <utility>
#include <vector>

namespace engine {

class LaunchStatics {
public:
    template <class T> T* get() const {
        for (const auto& [key, value] : slots_) {
            if (key == &typeKey<T>) {
                return static_cast<T*>(value);
            }
        }
        return nullptr;
    }
    template <class T> void set(T* value) {
        for (auto& [key, slot] : slots_) {
            if (key == &typeKey<T>) {
                slot = value;
                return;
            }
        }
        slots_.emplace_back(&typeKey<T>, value);
    }

private:
    template <class T> static inline const char typeKey = 0;
    std::vector<std::pair<const void*, void*>> slots_;
};

} // namespace engine
