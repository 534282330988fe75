// The server's request bodies and signature headers on any bytes: the first byte picks the
// endpoint, the rest is the body. Each is read or refused with RequestError; nothing else may
// escape, and what is accepted holds what the endpoints rely on.
#include "protocol/SignedRequest.h"
#include "server/api/Requests.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelk::server;
    if (size == 0) {
        return 0;
    }
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 4) {
        case 0: {
            const Registration r = parseRegistration(body);
            if (r.publicKey.size() != zelk::protocol::publicKeyBytes ||
                !displayNameProblem(r.displayName).empty()) {
                std::abort();
            }
            break;
        }
        case 1: {
            const Submission s = parseSubmission(body);
            if (s.replay.size() > maxReplayBytes) {
                std::abort();
            }
            break;
        }
        case 2:
            parseAchievementReport(body);
            break;
        default: {
            // A signature header of any text against a fixed key and message.
            const zelk::protocol::PublicKey key{};
            zelk::protocol::verifySignature(key, "message", body);
            zelk::protocol::fromBase64(body, 64);
            break;
        }
        }
    } catch (const RequestError& e) {
        if (e.status < 400 || e.status > 499) {
            std::abort();
        }
    }
    return 0;
}
