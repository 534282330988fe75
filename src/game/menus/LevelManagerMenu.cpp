#include "engine/World.h"
#include "game/menus/LevelManager.h"
#include "game/run/PlayerController.h"
#include "game/services/AdNetwork.h"

namespace zelk {

namespace {

constexpr float menuTimeScale = 0.0001f;

// While the window is open it takes the presses outside it: the run beneath gets none.
void setTakesOutsidePresses(engine::GameObject* window, bool takes) {
    if (window && window->ui()) {
        window->ui()->modal = takes;
    }
}

void openWindow(engine::GameObject* window, engine::Animator* anim) {
    if (window) {
        window->setActive(true);
    }
    setTakesOutsidePresses(window, true);
    if (anim) {
        anim->setFloat("SPEEDO", 1);
        anim->setEnabled(true);
    }
}

void setMusic(PlayerController* player, float volume) {
    if (player && player->BGM) {
        player->BGM->setVolume(volume);
    }
}

} // namespace

void LevelManager::OpenMenuMastah() {
    ++menuOpenings_;
    world().time().timeScale = menuTimeScale;
    setMusic(thePlayah, 0.5f);
    RepeatGO->setActive(false);
    ResumeGO->setActive(true);
    openWindow(MenuMastah, MenuMastahAnim);
    ads->hideBanner();
    startRoutine(DisablingMenuMastahAnimCO());
}

void LevelManager::OpenMenuMastahRestarto() {
    ++menuOpenings_;
    PauseButton->setActive(false);
    setMusic(thePlayah, 0.5f);
    world().time().timeScale = menuTimeScale;
    RepeatGO->setActive(true);
    ResumeGO->setActive(false);
    openWindow(MenuMastah, MenuMastahAnim);
    ads->hideBanner();
    startRoutine(DisablingMenuMastahAnimCO());
}

engine::Routine LevelManager::DisablingMenuMastahAnimCO() {
    const std::int32_t openingsAtStart = menuOpenings_;
    const std::int32_t closingsAtStart = menuClosings_;
    co_await resumingDelay2;
    // A resume since plays the window out and a later opening plays it in: stopping either
    // halfway would leave the window frozen part on screen.
    if (MenuMastahAnim && menuOpenings_ == openingsAtStart && menuClosings_ == closingsAtStart) {
        MenuMastahAnim->setEnabled(false);
    }
}

void LevelManager::CloseMenuMastah() {
    ++menuClosings_;
    setTakesOutsidePresses(MenuMastah, false); // the run goes on while the window slides out
    world().time().timeScale = 0.1f;
    setMusic(thePlayah, 1);
    if (MenuMastahAnim) {
        MenuMastahAnim->setFloat("SPEEDO", -1);
        MenuMastahAnim->setEnabled(true);
    }
    startRoutine(ResumingCO());
    startRoutine(ShowBannerWhenReady());
}

engine::Routine LevelManager::ResumingCO() {
    // An opening of the menu after this resume (a pause, or the game over) owns the time scale
    // and the window from then on: raising the time scale or hiding the window would take the
    // new menu away and let the game run on under it.
    const std::int32_t openingsAtResume = menuOpenings_;
    engine::Time& time = world().time();
    while (time.timeScale < 1) {
        time.timeScale += 1.5f * time.unscaledDeltaTime;
        if (time.timeScale >= 1) {
            // Ends here: waiting a frame first would run that frame faster than play (after a
            // long frame, or with two ramps at once, by half again or more).
            break;
        }
        co_await engine::nextFrame();
        if (menuOpenings_ != openingsAtResume) {
            co_return;
        }
    }
    time.timeScale = 1;
    if (MenuMastahAnim) {
        MenuMastahAnim->setEnabled(false);
    }
    MenuMastah->setActive(false);
    co_await engine::nextFrame();
}

void LevelManager::RestartGame() {
    setMusic(thePlayah, 1);
    world().time().timeScale = 1;
    world().loadScene(world().sceneName());
}

} // namespace zelk
