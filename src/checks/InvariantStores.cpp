#include "checks/InvariantStores.h"

#include "checks/InvariantChecker.h"
#include "game/run/PreferenceKeys.h"

#include <string>

namespace zelk::checks {

void CheckedEncryptedStore::Initialise(std::string_view password, std::string_view salt) {
    inner_->Initialise(password, salt);
    checker_.storedBalanceChanged(); // read with the key it is opened with now
}

void CheckedEncryptedStore::SetInt(std::string_view key, std::int32_t value) {
    ++writes_;
    if (key == keys::CoinCountPP && value < 0) {
        checker_.report("a negative coin balance was saved: " + std::to_string(value));
    }
    if (key == keys::HighScore && inner_->HasKey(key)) {
        const std::int32_t before = inner_->GetInt(key);
        if (value < before) {
            checker_.report("the stored best score fell from " + std::to_string(before) + " to " +
                            std::to_string(value));
        }
    }
    inner_->SetInt(key, value);
    if (key == keys::CoinCountPP) {
        checker_.storedBalanceChanged();
    }
    // A store logs its own failures and keeps going; here a write that did not land is a fault.
    if (!inner_->HasKey(key) || inner_->GetInt(key) != value) {
        checker_.report("the game saved " + std::string(key) + " = " + std::to_string(value) +
                        " but the store reads back " +
                        (inner_->HasKey(key) ? std::to_string(inner_->GetInt(key)) : "nothing"));
    }
}

} // namespace zelk::checks
