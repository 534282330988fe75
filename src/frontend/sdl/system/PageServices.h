#pragma once
// The page's own ways out of the game, in place of the desktop's: Share hands the text to the
// browser's share sheet where there is one, else to the clipboard, and the note on screen says
// which happened once the browser has answered (nothing when the player closed the sheet); a
// turn, a jump and a death buzz the device where it can, unless the player turned that off.
// That choice is kept in the plain store under a key of the page's own. Only in the browser
// build; the page's script (web/page.js) does the browser's part.

#include "game/services/Haptics.h"
#include "game/services/ShareAndLinks.h"

#include <string_view>

namespace zelk {
class PlainPreferenceStore;
struct GameContext;
} // namespace zelk

namespace zelk::platform {
class ClipboardShare;
}

namespace zelk::window {

inline constexpr std::string_view hapticsKey = "PageHaptics"; // 1 on (the default), 0 off

// How a share ended, as the page reports it.
enum class ShareOutcome { Shared = 0, Copied = 1, Cancelled = 2, Failed = 3 };

class PageServices : public ShareService, public Haptics {
public:
    // `notes` shows what a share did; it must outlive this object.
    explicit PageServices(platform::ClipboardShare& notes) : notes_(notes) {}

    // Takes the context's share and haptics slots; reads the haptics choice from its plain store.
    void attach(GameContext& context);

    void startShare(const ShareIntent& intent) override;
    void shareEnded(ShareOutcome outcome);

    void pulse(HapticCue cue) override;
    bool hapticsOn() const { return hapticsOn_; }
    void setHaptics(bool on);

private:
    platform::ClipboardShare& notes_;
    PlainPreferenceStore* store_ = nullptr;
    bool hapticsOn_ = true;
    bool sharing_ = false; // one share at a time: the sheet is modal
};

} // namespace zelk::window
