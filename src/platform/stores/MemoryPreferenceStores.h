#pragma once
// The two preference stores kept in memory only: for tests, benchmarks and anything else that
// must not touch the disk. Their values are public so a caller can set up or inspect a save.

#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zelk::platform {

// The key-value part both stores share; `Store` is the interface it implements.
template <class Store> class MemoryStore : public Store {
public:
    bool HasKey(std::string_view key) override { return values.contains(key); }
    std::int32_t GetInt(std::string_view key) override {
        const auto it = values.find(key);
        return it == values.end() ? 0 : it->second;
    }
    void SetInt(std::string_view key, std::int32_t value) override {
        values.insert_or_assign(std::string(key), value);
    }

    // Ordered by key with lookups by string_view, so reading builds no string.
    std::map<std::string, std::int32_t, std::less<>> values;
};

class MemoryPlainStore : public MemoryStore<PlainPreferenceStore> {};

class MemoryEncryptedStore : public MemoryStore<EncryptedPreferenceStore> {
public:
    void Initialise(std::string_view, std::string_view) override { ++initialisations; }

    int initialisations = 0;
};

// Both stores as one launch part (sim/LaunchScene.h): attach() puts them in a context.
struct MemoryStores {
    MemoryPlainStore plain;
    MemoryEncryptedStore encrypted;
    void attach(GameContext& context) {
        context.plainStore = &plain;
        context.encryptedStore = &encrypted;
    }
};

} // namespace zelk::platform
