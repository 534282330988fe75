/*
 * Connects the game's share and haptics calls to the page's script and takes the script's answers
 * back. Attaching puts this object in the context's slots and in a file-wide pointer, through
 * which the two exported functions reach it. A share stays open from startShare until the page
 * reports its outcome, and requests made in between are dropped.
 */
#include "frontend/sdl/system/PageServices.h"

#ifdef __EMSCRIPTEN__

#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"
#include "platform/services/ClipboardShare.h"

#include <emscripten/emscripten.h>
#include <string>

namespace zelk::window {

namespace {

// The one object the page's callbacks reach (JavaScript can name no C++ object).
PageServices* pageServices = nullptr;

// clang-format off
EM_JS(void, pageShare, (const char* subject, const char* text), {
    Module.zelkPage.share(UTF8ToString(subject), UTF8ToString(text));
});
EM_JS(void, pageVibrate, (int milliseconds), {
    Module.zelkPage.vibrate(milliseconds);
});
// clang-format on

} // namespace

void PageServices::attach(GameContext& context) {
    context.share = this;
    context.haptics = this;
    store_ = context.plainStore;
    // Without a store or a kept value, hapticsOn_ keeps its current setting.
    if (store_ && store_->HasKey(hapticsKey)) {
        hapticsOn_ = store_->GetInt(hapticsKey) != 0;
    }
    pageServices = this;
}

void PageServices::startShare(const ShareIntent& intent) {
    if (sharing_) {
        return;
    }
    // Set before the call, so that an answer arriving while pageShare still runs is not
    // overwritten.
    sharing_ = true;
    pageShare(intent.subject.c_str(), intent.text.c_str());
}

void PageServices::shareEnded(ShareOutcome outcome) {
    sharing_ = false;
    switch (outcome) {
    case ShareOutcome::Shared:
        notes_.showNote("Shared");
        break;
    case ShareOutcome::Copied:
        notes_.showNote("Copied to the clipboard: paste it anywhere to share");
        break;
    case ShareOutcome::Cancelled:
        break;
    case ShareOutcome::Failed:
        notes_.showNote("This browser let the game neither share nor copy");
        break;
    }
}

void PageServices::pulse(HapticCue cue) {
    if (!hapticsOn_) {
        return;
    }
    // Milliseconds: 15 for a turn, 25 for a jump, 120 for any other cue.
    pageVibrate(cue == HapticCue::Turn ? 15 : cue == HapticCue::Jump ? 25 : 120);
}

void PageServices::setHaptics(bool on) {
    hapticsOn_ = on;
    if (store_) {
        store_->SetInt(hapticsKey, on ? 1 : 0);
    }
}

} // namespace zelk::window

// The page's answers: how a share ended (the ShareOutcome's number), and the haptics choice
// (1 on, 0 off, anything else only asks), which it returns.
extern "C" EMSCRIPTEN_KEEPALIVE void zelk_page_share_ended(int outcome) {
    using zelk::window::ShareOutcome;
    // Keeps the cast within the enumerators: 4 or -1 is ignored and leaves the share open.
    if (zelk::window::pageServices && outcome >= 0 && outcome <= 3) {
        zelk::window::pageServices->shareEnded(static_cast<ShareOutcome>(outcome));
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE int zelk_page_haptics(int on) {
    zelk::window::PageServices* services = zelk::window::pageServices;
    if (!services) {
        // Distinct from 0, which means attached but switched off.
        return -1;
    }
    if (on == 0 || on == 1) {
        services->setHaptics(on == 1);
    }
    return services->hapticsOn() ? 1 : 0;
}

#endif
