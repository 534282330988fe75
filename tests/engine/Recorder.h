/*
 * Turns hook calls into strings of the form label:hook, so a test can compare the journal whole
 * with an expected list. Recorders on different objects can share one journal, which keeps their
 * calls in the order they happened.
 */
#pragma once
// A behaviour that writes every hook it receives into a shared journal, for order tests.

#include "engine/GameObject.h"

#include <string>
#include <vector>

namespace zelk::testing {

using Journal = std::vector<std::string>;

class Recorder : public engine::Behaviour {
public:
    Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    void created() override { note("created"); }
    void enabled() override { note("enabled"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void disabled() override { note("disabled"); }
    void triggerEnter(engine::GameObject& other) override { note("triggerEnter " + other.name()); }
    void triggerExit(engine::GameObject& other) override { note("triggerExit " + other.name()); }
    void collisionEnter(engine::GameObject& other) override {
        note("collisionEnter " + other.name());
    }

    // Set to false, it silences just fixedUpdate, update and lateUpdate; start and the other hooks
    // are still written.
    bool recordFrames = true;

private:
    void note(const std::string& what) {
        const bool frameHook = what == "fixedUpdate" || what == "update" || what == "lateUpdate";
        if (!frameHook || recordFrames) {
            journal_.push_back(label_ + ":" + what);
        }
    }
    // A reference, not a copy: the journal must still exist whenever a hook runs.
    Journal& journal_;
    std::string label_;
};

} // namespace zelk::testing
