#pragma once
// The two key-value stores of 32-bit integers that hold everything the game keeps between
// launches. The game treats both as always available: no operation reports an error to it.
// Implementations log their own failures and never throw.

#include <cstdint>
#include <string_view>

namespace zelk {

// The platform's own plain preferences. Reading an absent key yields 0.
class PlainPreferenceStore {
public:
    virtual ~PlainPreferenceStore() = default;
    virtual bool HasKey(std::string_view key) = 0;
    virtual std::int32_t GetInt(std::string_view key) = 0;
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
};

// A switch kept as an integer: on when the key is present and holds anything but 0.
inline bool flagOn(PlainPreferenceStore& store, std::string_view key) {
    return store.HasKey(key) && store.GetInt(key) != 0;
}

// Keeps key names and values unreadable on the device. Initialise comes before any other
// operation; initialising again with the same password and salt is free and changes nothing.
class EncryptedPreferenceStore {
public:
    virtual ~EncryptedPreferenceStore() = default;
    virtual void Initialise(std::string_view password, std::string_view salt) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    // The stored value; 0 when the key is absent (callers test HasKey first).
    virtual std::int32_t GetInt(std::string_view key) = 0;
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
};

} // namespace zelk
