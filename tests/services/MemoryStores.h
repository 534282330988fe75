#pragma once
// In-memory preference stores for behaviour tests (the real stores have their own tests).

#include "game/run/PreferenceStores.h"

#include <map>
#include <string>

namespace zelk::testing {

class MemoryPlainStore : public PlainPreferenceStore {
public:
    bool HasKey(std::string_view key) override { return values.count(std::string(key)) > 0; }
    std::int32_t GetInt(std::string_view key) override {
        auto it = values.find(std::string(key));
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
    bool HasKey(std::string_view key) override { return values.count(std::string(key)) > 0; }
    std::int32_t GetInt(std::string_view key) override {
        auto it = values.find(std::string(key));
        return it == values.end() ? 0 : it->second;
    }
    void SetInt(std::string_view key, std::int32_t value) override {
        values[std::string(key)] = value;
    }
    std::map<std::string, std::int32_t> values;
    int initialisations = 0;
};

} // namespace zelk::testing
