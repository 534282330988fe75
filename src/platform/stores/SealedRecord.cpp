/*
 * Packs one 32-bit preference value into an encrypted, authenticated record of fixed size and
 * unpacks it again. A caller first passes the key name through hashKeyName, then gives that hash
 * to sealRecord or openRecord, which authenticate it without storing it in the record. No state is
 * kept between calls, and libsodium must already be initialised by the caller.
 */
#include "platform/stores/SealedRecord.h"

#include <sodium.h>

namespace zelk::platform {

namespace {

constexpr std::size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t ValueBytes = 4;
// The header writes the layout in plain numbers, 1 + 24 + 4 + 16 = 45 bytes, so it needs no
// sodium.h; the build stops here if the library's sizes disagree.
static_assert(SealedRecordBytes == 1 + NonceBytes + ValueBytes + TagBytes);
static_assert(SecretKeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(SecretKeyBytes >= crypto_generichash_KEYBYTES_MIN &&
              SecretKeyBytes <= crypto_generichash_KEYBYTES_MAX);

} // namespace

NameHash hashKeyName(const SecretKey& nameKey, std::string_view name) {
    NameHash hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(name.data()), name.size(),
                       nameKey.data(), nameKey.size());
    return hash;
}

SealedRecord sealRecord(const SecretKey& valueKey, const NameHash& name, std::int32_t value) {
    SealedRecord record{};
    record[0] = SealedRecordVersion;
    unsigned char* nonce = record.data() + 1;
    randombytes_buf(nonce, NonceBytes);
    // Going through unsigned keeps the shifts well defined for negatives: -2 becomes 0xFFFFFFFE
    // and is stored as FE FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char plain[ValueBytes] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(record.data() + 1 + NonceBytes, &sealedLength, plain,
                                               ValueBytes, name.data(), name.size(), nullptr, nonce,
                                               valueKey.data());
    return record;
}

std::optional<std::int32_t> openRecord(const SecretKey& valueKey, const NameHash& name,
                                       std::span<const unsigned char> record) {
    // The length is tested first, so an empty span is rejected before its first byte is read.
    if (record.size() != SealedRecordBytes || record[0] != SealedRecordVersion) {
        return std::nullopt;
    }
    const unsigned char* nonce = record.data() + 1;
    unsigned char plain[ValueBytes];
    unsigned long long plainLength = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain, &plainLength, nullptr, record.data() + 1 + NonceBytes, ValueBytes + TagBytes,
            name.data(), name.size(), nonce, valueKey.data()) != 0 ||
        plainLength != ValueBytes) {
        return std::nullopt;
    }
    const std::uint32_t bits = std::uint32_t{plain[0]} | (std::uint32_t{plain[1]} << 8) |
                               (std::uint32_t{plain[2]} << 16) | (std::uint32_t{plain[3]} << 24);
    return static_cast<std::int32_t>(bits);
}

} // namespace zelk::platform
