#pragma once
// Everything launch-long that the game scene is built with: the stores, the deployment settings
// and the outside services. The app owns these and keeps them alive across scene reloads; the
// scene's behaviours hold non-owning references.

namespace zelk {

class PlainPreferenceStore;
class EncryptedPreferenceStore;
struct Settings;

struct GameContext {
    PlainPreferenceStore* plainStore = nullptr;
    EncryptedPreferenceStore* encryptedStore = nullptr;
    const Settings* settings = nullptr;
    // Outside services are added here as the game gains them.
};

} // namespace zelk
