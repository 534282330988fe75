#pragma once
// Sharing on a desktop: the subject and text go to the clipboard, and a short note on screen
// says so.

#include "engine/Ui.h"
#include "game/services/ShareAndLinks.h"

#include <string_view>

namespace engine {
class GameObject;
class UiElement;
class World;
} // namespace engine

namespace zelk::platform {

class Clipboard;

class ClipboardShare : public ShareService {
public:
    static constexpr float toastSeconds = 2.5f; // real time
    static constexpr engine::UiRect toastRect{90, 170, 900, 120};

    ClipboardShare(engine::World& world, Clipboard& clipboard)
        : world_(world), clipboard_(clipboard) {}

    void startShare(const ShareIntent& intent) override;
    // The short note on screen, for a share that ends another way (the page's).
    void showNote(std::string_view text);

    const engine::UiElement* toast() const { return toastText_; }

private:
    engine::World& world_;
    Clipboard& clipboard_;
    engine::GameObject* toastCanvas_ = nullptr;
    engine::UiElement* toastText_ = nullptr;
};

} // namespace zelk::platform
