#pragma once
// In-memory stand-ins for the two preference stores, for console tests that need no disk.

#include "game/run/PreferenceStores.h"

#include <map>
#include <string>

namespace zelk::test {

class MemoryPlainStore : public PlainPreferenceStore {
public:
    bool HasKey(std::string_view key) override { return values.contains(std::string(key)); }
    std::int32_t GetInt(std::string_view key) override {
        const auto it = values.find(std::string(key));
        return it == values.end() ? 0 : it->second;
    }
    void SetInt(std::string_view key, std::int32_t value) override {
        values[std::string(key)] = value;
    }
    std::map<std::string, std::int32_t> values;
};

class MemoryEncryptedStore : public EncryptedPreferenceStore {
public:
    void Initialise(std::string_view, std::string_view) override {}
    bool HasKey(std::string_view key) override { return plain.HasKey(key); }
    std::int32_t GetInt(std::string_view key) override { return plain.GetInt(key); }
    void SetInt(std::string_view key, std::int32_t value) override { plain.SetInt(key, value); }
    MemoryPlainStore plain;
};

} // namespace zelk::test
