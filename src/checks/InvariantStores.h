#pragma once
// An encrypted store that checks the save rules on every write the game makes, for the
// invariant checker: no negative coin balance is saved, the stored best score never falls,
// and each write reads back as the value the game saved. It tells the checker when the
// balance is written (the checker keeps the stored balance until then). Everything else
// passes through to the real store.

#include "game/run/PreferenceStores.h"

namespace zelk::checks {

class InvariantChecker;

class CheckedEncryptedStore : public EncryptedPreferenceStore {
public:
    // The store it checks is given by wrap(), before the game uses it.
    explicit CheckedEncryptedStore(InvariantChecker& checker) : checker_(checker) {}
    CheckedEncryptedStore(EncryptedPreferenceStore& inner, InvariantChecker& checker)
        : inner_(&inner), checker_(checker) {}
    void wrap(EncryptedPreferenceStore& inner) { inner_ = &inner; }

    void Initialise(std::string_view password, std::string_view salt) override;
    bool HasKey(std::string_view key) override { return inner_->HasKey(key); }
    std::int32_t GetInt(std::string_view key) override { return inner_->GetInt(key); }
    void SetInt(std::string_view key, std::int32_t value) override;

    std::int64_t writes() const { return writes_; }

private:
    EncryptedPreferenceStore* inner_ = nullptr;
    InvariantChecker& checker_;
    std::int64_t writes_ = 0;
};

} // namespace zelk::checks
