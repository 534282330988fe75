#pragma once
// The two preference stores kept in memory only: for tests, benchmarks and anything else that
// must not touch the disk. Their values are public so a caller can set up or inspect a save.

#include "game/run/PreferenceStores.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zelk::platform {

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
    void Initialise(std::string_view, std::string_view) override { ++initialisations; }
    bool HasKey(std::string_view key) override { return values.contains(std::string(key)); }
    std::int32_t GetInt(std::string_view key) override {
        const auto it = values.find(std::string(key));
        return it == values.end() ? 0 : it->second;
    }
    void SetInt(std::string_view key, std::int32_t value) override {
        values[std::string(key)] = value;
    }

    std::map<std::string, std::int32_t> values;
    int initialisations = 0;
};

} // namespace zelk::platform
