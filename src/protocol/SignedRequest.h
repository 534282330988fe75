#pragma once
// How a writing request to the leaderboard server is signed, shared by the server and the
// game's online client. The signer's Ed25519 key signs
//
//   "zelk-drift/1\n" METHOD "\n" PATH "\n" TIMESTAMP "\n" NONCE "\n" BODY
//
// where TIMESTAMP is whole seconds since the Unix epoch in decimal and NONCE is 32 lowercase
// hex digits (16 random bytes) used once. The three values travel in the headers below, the
// signature in base64 (the standard alphabet, padded).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelk::protocol {

inline constexpr std::string_view playerHeader = "X-Zelk-Player";
inline constexpr std::string_view timestampHeader = "X-Zelk-Timestamp";
inline constexpr std::string_view nonceHeader = "X-Zelk-Nonce";
inline constexpr std::string_view signatureHeader = "X-Zelk-Signature";

inline constexpr std::size_t publicKeyBytes = 32;
inline constexpr std::size_t secretKeyBytes = 64;
inline constexpr std::size_t signatureBytes = 64;
inline constexpr std::size_t nonceHexDigits = 32;

using PublicKey = std::array<std::uint8_t, publicKeyBytes>;
using SecretKey = std::array<std::uint8_t, secretKeyBytes>;

struct KeyPair {
    PublicKey publicKey{};
    SecretKey secretKey{};
};

// Initialises libsodium once; false if it cannot be used.
bool cryptoReady();

KeyPair makeKeyPair();
// The key pair whose secret key (which holds its public key) is `secretKey`.
KeyPair keyPairOf(const SecretKey& secretKey);

std::string signedMessage(std::string_view method, std::string_view path,
                          std::string_view timestamp, std::string_view nonce,
                          std::string_view body);

// The headers' values for one request.
struct Signature {
    std::string timestamp;
    std::string nonce;
    std::string signature; // base64
};

Signature signRequest(const SecretKey& secretKey, std::string_view method, std::string_view path,
                      std::string_view body, std::int64_t nowSeconds);

bool verifySignature(const PublicKey& publicKey, std::string_view message,
                     std::string_view signatureBase64);

std::string toBase64(std::span<const std::uint8_t> bytes);

// A 32-byte digest (BLAKE2b) of `bytes`, raw.
std::string digest32(std::string_view bytes);
// Empty when `text` is not base64 or decodes to more than `maxBytes`.
std::optional<std::string> fromBase64(std::string_view text, std::size_t maxBytes);

std::optional<PublicKey> publicKeyFromBase64(std::string_view text);

} // namespace zelk::protocol
