/*
 * Signs requests with detached Ed25519 signatures from libsodium, checks such signatures, and
 * carries keys and signatures as base64 text. signRequest makes the timestamp and nonce, joins
 * them with the request through signedMessage and signs the result. verifySignature takes the
 * joined message ready made, so its caller must rebuild the same bytes from the same five parts.
 */
#include "protocol/SignedRequest.h"

#include <cstring>
#include <sodium.h>

namespace zelk::protocol {

// The static is set by the first call, even with several threads calling at once. sodium_init
// returns 1 when the library was already initialised, hence >= 0.
bool cryptoReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

KeyPair makeKeyPair() {
    cryptoReady();
    KeyPair pair;
    crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

KeyPair keyPairOf(const SecretKey& secretKey) {
    KeyPair pair;
    pair.secretKey = secretKey;
    // Copies the public key out of the secret key's last 32 bytes; nothing is derived from the
    // seed in the first 32.
    crypto_sign_ed25519_sk_to_pk(pair.publicKey.data(), secretKey.data());
    return pair;
}

std::string signedMessage(std::string_view method, std::string_view path,
                          std::string_view timestamp, std::string_view nonce,
                          std::string_view body) {
    std::string message = "zelk-drift/1\n";
    // The 4 counts the newlines after method, path, timestamp and nonce. The body comes last with
    // none, so newlines inside it cannot shift another field.
    message.reserve(message.size() + method.size() + path.size() + timestamp.size() + nonce.size() +
                    body.size() + 4);
    message.append(method).append("\n").append(path).append("\n");
    message.append(timestamp).append("\n").append(nonce).append("\n").append(body);
    return message;
}

Signature signRequest(const SecretKey& secretKey, std::string_view method, std::string_view path,
                      std::string_view body, std::int64_t nowSeconds) {
    cryptoReady();
    Signature out;
    out.timestamp = std::to_string(nowSeconds);
    std::uint8_t random[nonceHexDigits / 2];
    randombytes_buf(random, sizeof random);
    // 16 random bytes give 32 digits, and sodium_bin2hex adds a terminating zero.
    char hex[nonceHexDigits + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    out.nonce = hex;
    const std::string message = signedMessage(method, path, out.timestamp, out.nonce, body);
    std::array<std::uint8_t, signatureBytes> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secretKey.data());
    out.signature = toBase64(signature);
    return out;
}

bool verifySignature(const PublicKey& publicKey, std::string_view message,
                     std::string_view signatureBase64) {
    cryptoReady();
    const auto signature = fromBase64(signatureBase64, signatureBytes);
    // fromBase64 only limits the size from above, and the check below reads 64 bytes whatever the
    // string holds.
    if (!signature || signature->size() != signatureBytes) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), publicKey.data()) == 0;
}

std::string toBase64(std::span<const std::uint8_t> bytes) {
    cryptoReady();
    // The length includes a terminating zero: 64 bytes give 88 characters, so 89.
    const std::size_t length =
        sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(length, '\0');
    sodium_bin2base64(text.data(), length, bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(length - 1); // the terminating zero
    return text;
}

std::optional<std::string> fromBase64(std::string_view text, std::size_t maxBytes) {
    cryptoReady();
    // A rough bound before allocating: for 64 bytes, 88 characters pass (66 against 67) and 92 do
    // not (69).
    if (text.size() / 4 * 3 > maxBytes + 3) {
        return std::nullopt;
    }
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given `end`, the decoder stops at a foreign character without failing, so `end` must be
    // compared with the text's end. The exact size limit is applied here too.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length > maxBytes) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::optional<PublicKey> publicKeyFromBase64(std::string_view text) {
    const auto bytes = fromBase64(text, publicKeyBytes);
    if (!bytes || bytes->size() != publicKeyBytes) {
        return std::nullopt;
    }
    PublicKey key{};
    std::memcpy(key.data(), bytes->data(), key.size());
    return key;
}

std::string digest32(std::string_view bytes) {
    std::string out(32, '\0');
    // No key is used. BLAKE2b mixes the output length into its result, so another length would
    // change all the bytes, not just cut them.
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                       0);
    return out;
}

} // namespace zelk::protocol
