#pragma once
// Passes the trigger messages of a child's volume on to the behaviour of the piece it belongs
// to. A pickup's volume sits on the visible child, so that hiding the child also takes its
// volume away, while the piece's behaviour lives on the parent and keeps running.

#include "engine/Behaviour.h"

namespace zelk {

class TriggerRelay : public engine::Behaviour {
public:
    engine::Behaviour* target = nullptr;

    void triggerEnter(engine::GameObject& other) override {
        if (target) {
            target->triggerEnter(other);
        }
    }
    void triggerExit(engine::GameObject& other) override {
        if (target) {
            target->triggerExit(other);
        }
    }
};

} // namespace zelk
