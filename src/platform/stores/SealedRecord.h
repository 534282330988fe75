#pragma once
// The on-disk form of one value of the encrypted preference store, as pure functions so they can
// be tested and fuzzed without a database.
//
// A record is: version byte (1) | 24-byte random nonce | XChaCha20-Poly1305 ciphertext of the
// value as 4 little-endian bytes | 16-byte tag. The associated data is the record's hashed key
// name, so a record moved under another name, or sealed with another key, does not open.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zelk::platform {

inline constexpr std::size_t SecretKeyBytes = 32;
inline constexpr std::size_t NameHashBytes = 32;
inline constexpr std::size_t SealedRecordBytes = 1 + 24 + 4 + 16;
inline constexpr unsigned char SealedRecordVersion = 1;

using SecretKey = std::array<unsigned char, SecretKeyBytes>;
using NameHash = std::array<unsigned char, NameHashBytes>;
using SealedRecord = std::array<unsigned char, SealedRecordBytes>;

// Keyed BLAKE2b of a key name: what the table stores instead of the name.
NameHash hashKeyName(const SecretKey& nameKey, std::string_view name);

// Seals a value under a fresh random nonce.
SealedRecord sealRecord(const SecretKey& valueKey, const NameHash& name, std::int32_t value);

// The value, or nothing when the bytes are not a record sealed with this key for this name
// (wrong length or version, tampered, moved or copied from another name or key).
std::optional<std::int32_t> openRecord(const SecretKey& valueKey, const NameHash& name,
                                       std::span<const unsigned char> record);

} // namespace zelk::platform
