#pragma once
// Everything launch-long that the game scene is built with: the stores, the deployment settings
// and the outside services. The app owns these and keeps them alive across scene reloads; the
// scene's behaviours hold non-owning references.

namespace zelk {

class PlainPreferenceStore;
class EncryptedPreferenceStore;
class SaveGroups;
class SaveStatus;
struct Settings;
class GameServicesClient;
class AdNetwork;
class NotificationPackage;
class ShareService;
class LinkOpener;
class LocalClock;
struct DailyRunState;
class BoardGhosts;

class Haptics;

struct GameContext {
    PlainPreferenceStore* plainStore = nullptr;
    EncryptedPreferenceStore* encryptedStore = nullptr;
    SaveGroups* saveGroups = nullptr;       // null: every write is kept on its own
    const SaveStatus* saveStatus = nullptr; // null: nothing to tell of the saves
    const Settings* settings = nullptr;
    // Outside services are added here as the game gains them.
    GameServicesClient* gameServices = nullptr;
    AdNetwork* ads = nullptr;
    NotificationPackage* notifications = nullptr;
    ShareService* share = nullptr;
    LinkOpener* links = nullptr;
    LocalClock* clock = nullptr;        // the local date and time the game sees
    DailyRunState* daily = nullptr;     // null: this launch offers no daily run
    BoardGhosts* boardGhosts = nullptr; // null: no ghosts from a leaderboard
    Haptics* haptics = nullptr;         // null: the device does not buzz
};

} // namespace zelk
