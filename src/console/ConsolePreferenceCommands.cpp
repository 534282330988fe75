// Reading and writing preferences through the game's own stores, and the prefs dump.
// Any key is accepted, not only the 17 of the key table, so that a script can check that the
// two stores are separate name spaces and that unknown keys change nothing in the game.

#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/run/SaveGroups.h"
#include "game/scene/GameContext.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace zelk::console {

namespace {

const std::vector<std::string> storeWords = {"plain", "secure"};

PlainPreferenceStore& plainStore(Console& console) {
    if (!console.context().plainStore) {
        throw CommandError("this run has no preference stores");
    }
    return *console.context().plainStore;
}

EncryptedPreferenceStore& secureStore(Console& console) {
    if (!console.context().encryptedStore) {
        throw CommandError("this run has no preference stores");
    }
    return *console.context().encryptedStore;
}

// Reads as the game does: the encrypted store is asked for the key before its value.
std::optional<std::int32_t> readPreference(Console& console, std::string_view store,
                                           std::string_view key) {
    if (store == "plain") {
        PlainPreferenceStore& plain = plainStore(console);
        return plain.HasKey(key) ? std::optional(plain.GetInt(key)) : std::nullopt;
    }
    EncryptedPreferenceStore& secure = secureStore(console);
    return secure.HasKey(key) ? std::optional(secure.GetInt(key)) : std::nullopt;
}

nlohmann::json presentKeys(Console& console, std::string_view store) {
    nlohmann::json values = nlohmann::json::object();
    for (const keys::KeyInfo& key : keys::All) {
        if (const auto value = readPreference(console, store, key.name)) {
            values[std::string(key.name)] = *value;
        }
    }
    return values;
}

} // namespace

void addPreferenceCommands(Console& console) {
    console.addCommand("pref get", {ArgRule::choice("STORE", storeWords), ArgRule::word("KEY")},
                       "print {store, key, present, value} of KEY in the plain or secure store",
                       [&console](const CommandArgs& args) {
                           const auto value = readPreference(console, args.word(0), args.word(1));
                           console.print({{"store", args.word(0)},
                                          {"key", args.word(1)},
                                          {"present", value.has_value()},
                                          {"value", value.value_or(0)}});
                       });

    console.addCommand("pref set",
                       {ArgRule::choice("STORE", storeWords), ArgRule::word("KEY"),
                        ArgRule::integer("VALUE", std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max())},
                       "write a 32-bit VALUE under KEY in the plain or secure store",
                       [&console](const CommandArgs& args) {
                           const auto value = static_cast<std::int32_t>(args.integer(2));
                           if (args.word(0) == "plain") {
                               plainStore(console).SetInt(args.word(1), value);
                           } else {
                               secureStore(console).SetInt(args.word(1), value);
                           }
                           // Acknowledged when the command returns: durable by then.
                           if (console.context().saveGroups) {
                               console.context().saveGroups->keepNow();
                           }
                       });

    console.addDump("prefs", [&console] {
        return nlohmann::json{{"plain", presentKeys(console, "plain")},
                              {"secure", presentKeys(console, "secure")}};
    });
}

} // namespace zelk::console
