/*
 * Turns a request's JSON body into a typed struct or throws RequestError. Each parse function
 * first gets a JSON object from objectOf, then reads its text fields through stringField, which
 * caps their length before anything decodes them. Fields with other names are ignored.
 */
#include "server/api/Requests.h"

#include "protocol/SignedRequest.h"

#include <nlohmann/json.hpp>

namespace zelk::server {

namespace {

using nlohmann::json;

RequestError bad(const std::string& message) {
    return RequestError(400, "bad-request", message);
}

json objectOf(std::string_view body) {
    // The false makes the parser return a discarded value on bad JSON instead of throwing its own
    // exception, which would end as a 500.
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        throw bad("the body is not a JSON object");
    }
    return value;
}

std::string stringField(const json& object, const char* name, std::size_t maxLength) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
        throw bad(std::string("'") + name + "' must be a string");
    }
    const auto& text = it->get_ref<const std::string&>();
    // Counts bytes, and a text of exactly maxLength passes.
    if (text.size() > maxLength) {
        throw RequestError(413, "too-large", std::string("'") + name + "' is too long");
    }
    return text;
}

} // namespace

std::string displayNameProblem(std::string_view name) {
    // Comes first because front() and back() below need a non-empty name.
    if (name.size() < 3 || name.size() > 20) {
        return "a display name has 3 to 20 characters";
    }
    if (name.front() == ' ' || name.back() == ' ') {
        return "a display name does not start or end with a space";
    }
    char last = 0;
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-' || c == '.';
        if (!allowed) {
            return "a display name holds only letters, digits, spaces, '_', '-' and '.'";
        }
        if (c == ' ' && last == ' ') {
            return "a display name has no two spaces in a row";
        }
        last = c;
    }
    return {};
}

Registration parseRegistration(std::string_view body) {
    const json object = objectOf(body);
    Registration out;
    // The cap is well above the 20 allowed characters, so a name of 21 to 256 bytes gets the
    // specific display name error and only a longer one gets a 413.
    out.displayName = stringField(object, "displayName", 256);
    if (const std::string problem = displayNameProblem(out.displayName); !problem.empty()) {
        throw RequestError(400, "bad-display-name", problem);
    }
    const auto key = protocol::publicKeyFromBase64(stringField(object, "publicKey", 64));
    if (!key) {
        throw bad("'publicKey' must be a base64 Ed25519 public key (32 bytes)");
    }
    out.publicKey.assign(key->begin(), key->end());
    return out;
}

Submission parseSubmission(std::string_view body) {
    const json object = objectOf(body);
    Submission out;
    // The base64 length of the largest replay: 65536 bytes make 21846 groups of 4, or 87384
    // characters. That many can also encode 65538 bytes, so the byte limit is given to the decoder
    // too.
    const std::string text = stringField(object, "replay", (maxReplayBytes + 2) / 3 * 4);
    const auto bytes = protocol::fromBase64(text, maxReplayBytes);
    if (!bytes) {
        throw bad("'replay' must be a replay file in base64");
    }
    out.replay = *bytes;
    // The field may be left out, but null or 12.0 is refused.
    if (const auto it = object.find("claimedScore"); it != object.end()) {
        if (!it->is_number_integer()) {
            throw bad("'claimedScore' must be a whole number");
        }
        out.claimedScore = it->get<std::int64_t>();
    }
    return out;
}

AchievementReport parseAchievementReport(std::string_view body) {
    const json object = objectOf(body);
    return {stringField(object, "achievement", 64)};
}

} // namespace zelk::server
