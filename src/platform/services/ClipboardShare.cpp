#include "platform/services/ClipboardShare.h"

#include "engine/World.h"
#include "platform/services/DesktopHooks.h"
#include "platform/services/Overlay.h"

namespace zelk::platform {

namespace {

// Hides its object a fixed real time after it was last shown.
class HideAfter : public engine::Behaviour {
public:
    float seconds = 0;
    void enabled() override { left_ = seconds; }
    void update() override {
        left_ -= world().time().unscaledDeltaTime;
        if (left_ <= 0) {
            gameObject().setActive(false);
        }
    }

private:
    float left_ = 0;
};

} // namespace

void ClipboardShare::startShare(const ShareIntent& intent) {
    const bool copied = clipboard_.setText(intent.subject + "\n" + intent.text);
    showNote(copied ? "Copied to the clipboard: paste it anywhere to share"
                    : "Could not copy to the clipboard");
}

void ClipboardShare::showNote(std::string_view text) {
    if (!toastCanvas_) {
        toastCanvas_ = &makeOverlayCanvas(world_, "ShareToast", overlaySortOrder + 1);
        // High on the screen, where neither the start screen nor a run has a control (the
        // pause button ends above it), and taking no press: a toast covers no control.
        engine::GameObject& strip =
            addElement(world_, *toastCanvas_, "ShareToastStrip", engine::UiKind::Panel, toastRect,
                       {0.1f, 0.1f, 0.12f, 0.9f}, "toast")
                .gameObject();
        strip.ui()->raycastTarget = false;
        toastText_ =
            &addLabel(world_, strip, "ShareToastText", {0, 0, toastRect.w, toastRect.h}, "", 40);
        toastText_->raycastTarget = false;
        toastCanvas_->addBehaviour<HideAfter>().seconds = toastSeconds;
    }
    toastText_->text = text;
    toastCanvas_->setActive(false);
    toastCanvas_->setActive(true); // restarts the timer
}

} // namespace zelk::platform
