// Opening an encrypted-store record from arbitrary bytes: the first 32 bytes stand for the
// hashed key name, the rest for the stored record. Whatever opens stops opening when any byte
// of it changes, and whatever is sealed opens to the same value.
#include "platform/stores/SealedRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sodium.h>
#include <vector>

using namespace zelk::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        return 0;
    }
    SecretKey key{};
    key.fill(0x42);
    NameHash name{};
    const std::size_t nameBytes = std::min(size, name.size());
    std::memcpy(name.data(), data, nameBytes);
    const std::span<const unsigned char> record(data + nameBytes, size - nameBytes);

    if (openRecord(key, name, record)) {
        // Only a record sealed with the key (the seed corpus has one) gets here.
        std::vector<unsigned char> changed(record.begin(), record.end());
        for (std::size_t i = 0; i < changed.size(); ++i) {
            changed[i] ^= 0x01;
            if (openRecord(key, name, changed)) {
                __builtin_trap();
            }
            changed[i] ^= 0x01;
        }
    }
    std::int32_t value = 0;
    std::memcpy(&value, data + nameBytes, std::min<std::size_t>(record.size(), sizeof value));
    const SealedRecord sealed = sealRecord(key, name, value);
    if (openRecord(key, name, sealed) != value) {
        __builtin_trap();
    }
    return 0;
}
