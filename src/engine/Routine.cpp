/*
 * Runs coroutine routines on behalf of game objects, with frames from a pool of power-of-two
 * blocks and a scheduler that resumes them by clock time or frame number. Starting a routine gives
 * it a slot and runs it at once to its first suspension; an awaiter then reaches the scheduler
 * through the promise and files a wait, which resumeDue later collects and resumes in a fixed
 * order. A wait entry is not removed when its routine ends: it carries the slot's generation, and
 * a mismatch marks it as stale.
 */
#include "engine/Routine.h"

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace engine {

namespace {
// A multiple of the strictest ordinary alignment, so the frame placed behind the header is aligned
// as well as the block itself.
constexpr std::size_t headerSize = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;
constexpr std::size_t smallestClass = 64;

// Doubles from 64 until the size fits: 64 or less gives 0, 65 gives 1 (128 bytes), 200 gives 2
// (256 bytes). The result can be classCount or more, which callers must treat as too big to pool.
std::size_t classIndex(std::size_t size) {
    std::size_t index = 0;
    std::size_t capacity = smallestClass;
    while (capacity < size) {
        capacity <<= 1;
        ++index;
    }
    return index;
}
} // namespace

RoutineFramePool::RoutineFramePool() {
    owned_.reserve(1024); // room for the blocks beyond the store
    std::size_t bytes = 0;
    for (std::size_t c = 0; c < classCount; ++c) {
        bytes += storedBlocks[c] * (smallestClass << c);
    }
    store_ = std::malloc(bytes);
    if (!store_) {
        throw std::bad_alloc();
    }
    // Each class's blocks in a row.
    auto* at = static_cast<unsigned char*>(store_);
    // Must carve with the same counts and sizes as the sum above, or the last class would run past
    // the store.
    for (std::size_t c = 0; c < classCount; ++c) {
        storeNext_[c] = at;
        at += storedBlocks[c] * (smallestClass << c);
        storeEnd_[c] = at;
    }
}

// The free lists are not walked: each block on them lies in the store or is in owned_, so freeing
// through them would free twice. No frame may still be in use.
RoutineFramePool::~RoutineFramePool() {
    for (void* block : owned_) {
        std::free(block);
    }
    std::free(store_);
}

// Tries a released block first, then the untouched part of the class's store, then the system.
// Blocks are handed out at the full class size, so any later request of that class can reuse them.
void* RoutineFramePool::allocate(std::size_t size) {
    const std::size_t index = classIndex(size);
    if (index >= classCount) {
        ++systemAllocations_;
        void* block = std::malloc(size); // an oversized frame: not pooled
        if (!block) {
            throw std::bad_alloc();
        }
        return block;
    }
    if (FreeBlock* block = free_[index]) {
        free_[index] = block->next;
        return block;
    }
    if (storeNext_[index] != storeEnd_[index]) {
        void* block = storeNext_[index];
        storeNext_[index] += smallestClass << index;
        return block;
    }
    ++systemAllocations_;
    void* block = std::malloc(smallestClass << index);
    if (!block) {
        throw std::bad_alloc();
    }
    owned_.push_back(block);
    return block;
}

// The size must be the one given to allocate, since it alone tells the class and whether the block
// was pooled. A pooled block goes on its class's list, the link written over its first bytes, and
// is the next one handed out.
void RoutineFramePool::release(void* block, std::size_t size) {
    const std::size_t index = classIndex(size);
    if (index >= classCount) {
        std::free(block);
        return;
    }
    auto* node = static_cast<FreeBlock*>(block);
    node->next = free_[index];
    free_[index] = node;
}

RoutineFramePool& routineFramePoolOf(Behaviour& owner) {
    return owner.routineScheduler().framePool();
}

// The pool's address is stored ahead of the frame, because releaseFrame gets only the frame and
// its size. With a 16-byte header, a 100-byte frame asks for 116 bytes and takes a 128-byte block.
void* Routine::promise_type::allocateFrame(RoutineFramePool& pool, std::size_t size) {
    auto* block = static_cast<unsigned char*>(pool.allocate(size + headerSize));
    *reinterpret_cast<RoutineFramePool**>(block) = &pool;
    return block + headerSize;
}

void Routine::promise_type::releaseFrame(void* frame, std::size_t size) {
    auto* block = static_cast<unsigned char*>(frame) - headerSize;
    RoutineFramePool* pool = *reinterpret_cast<RoutineFramePool**>(block);
    pool->release(block, size + headerSize);
}

void WaitForSeconds::Awaiter::await_suspend(Routine::Handle h) const noexcept {
    h.promise().scheduler->waitSeconds(h.promise().slot, seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().scheduler->waitFrame(h.promise().slot);
}

RoutineScheduler::RoutineScheduler(const Clock& clock, std::size_t expectedRoutines)
    : clock_(clock) {
    slots_.reserve(expectedRoutines);
    freeSlots_.reserve(expectedRoutines);
    due_.reserve(expectedRoutines);
    timed_.reserve(expectedRoutines);
    frameWaits_.reserve(expectedRoutines);
    frameWaitsLeft_.reserve(expectedRoutines);
}

RoutineScheduler::~RoutineScheduler() {
    // Destroying the frames hands them back to their pool, which must still exist here.
    stopAll();
}

// Takes the coroutine over from the routine object; an empty one is ignored. Its code up to the
// first wait has run by the time this returns.
void RoutineScheduler::start(Behaviour& owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) {
        return;
    }
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.handle = handle;
    slot.owner = &owner.gameObject();
    ++owner.gameObject().liveRoutines_;
    slot.order = nextOrder_++;
    slot.live = true;
    slot.cancelled = false;
    slot.running = false;
    slot.waitsForFrame = false;
    ++live_;
    // Set before the first resume, as an await inside it reads both.
    handle.promise().scheduler = this;
    handle.promise().slot = index;
    resume(index);
}

// The running flag makes cancel wait, since a coroutine may not be destroyed while it executes;
// the cancellation is carried out here once control comes back.
void RoutineScheduler::resume(std::uint32_t index) {
    slots_[index].running = true;
    Routine::Handle handle = slots_[index].handle;
    handle.resume();
    // The routine may have started others, which can move the slot array.
    Slot& slot = slots_[index];
    slot.running = false;
    if (slot.cancelled || handle.done()) {
        finish(index);
    }
}

void RoutineScheduler::finish(std::uint32_t index) {
    Slot& slot = slots_[index];
    Routine::Handle handle = slot.handle;
    slot.handle = {};
    slot.live = false;
    slot.cancelled = false;
    if (slot.owner) {
        --slot.owner->liveRoutines_;
    }
    slot.owner = nullptr;
    // Makes waits still filed for this slot stale, so they cannot wake the next routine that gets
    // it.
    ++slot.generation;
    --live_;
    freeSlots_.push_back(index);
    // Last, because destroying the frame runs the destructors of the routine's locals, and the
    // slot's bookkeeping is complete by then.
    handle.destroy();
}

// Ends a suspended routine at once and only marks a running one. Repeating the call does no harm:
// the owner is already cleared, so its count drops once.
void RoutineScheduler::cancel(std::uint32_t index) {
    Slot& slot = slots_[index];
    if (!slot.live) {
        return;
    }
    if (slot.running) {
        // It ends when it next suspends, and may outlive its object: from here on it is no
        // longer the object's.
        if (slot.owner) {
            --slot.owner->liveRoutines_;
            slot.owner = nullptr;
        }
        slot.cancelled = true;
    } else {
        finish(index);
    }
}

namespace {
// For the heap: whether a comes after b (std::push_heap keeps the greatest on top).
bool later(const auto& a, const auto& b) {
    // Equal times fall back to start order: of two waits due at 2.0 with orders 5 and 7, the one
    // with 7 is later.
    return a.time != b.time ? a.time > b.time : a.order > b.order;
}
} // namespace

void RoutineScheduler::waitSeconds(std::uint32_t index, float seconds) {
    Slot& slot = slots_[index];
    slot.waitsForFrame = false;
    slot.dueTime = clock_.now() + static_cast<double>(seconds);
    if (std::isnan(slot.dueTime)) {
        // The routine then stays suspended until it is cancelled.
        return; // never due: kept out of the heap, whose order it would break
    }
    // Stale entries are cleared out before the heap would grow, so it grows only when every entry
    // is still wanted.
    if (timed_.size() == timed_.capacity()) {
        dropEndedWaits();
    }
    timed_.push_back({slot.dueTime, slot.order, index, slot.generation});
    std::push_heap(timed_.begin(), timed_.end(),
                   [](const Due& a, const Due& b) { return later(a, b); });
}

void RoutineScheduler::waitFrame(std::uint32_t index) {
    Slot& slot = slots_[index];
    slot.waitsForFrame = true;
    // A wait made in frame 10 is due in frame 11, even if resumeDue runs again within frame 10.
    slot.dueFrame = clock_.frame() + 1;
    frameWaits_.push_back({slot.dueFrame, slot.order, index, slot.generation});
}

bool RoutineScheduler::stillWaiting(std::uint32_t slot, std::uint32_t generation) const {
    const Slot& s = slots_[slot];
    return s.live && s.generation == generation && !s.running && !s.cancelled;
}

void RoutineScheduler::dropEndedWaits() {
    timed_.erase(
        std::remove_if(timed_.begin(), timed_.end(),
                       [this](const Due& d) { return !stillWaiting(d.slot, d.generation); }),
        timed_.end());
    // Removing entries from the middle breaks the heap order, so it is built anew.
    std::make_heap(timed_.begin(), timed_.end(),
                   [](const Due& a, const Due& b) { return later(a, b); });
}

void RoutineScheduler::resumeDue() {
    const double now = clock_.now();
    const std::int64_t frame = clock_.frame();
    if (frameWaits_.empty() && (timed_.empty() || !(now >= timed_.front().time))) {
        return; // nothing is due
    }
    // Every wait due now, taken before any is resumed: a routine resumed below that waits
    // again is due at the earliest in the next frame's pass. No more are due than there are
    // slots, so room for every slot keeps the list from growing.
    if (due_.capacity() < slots_.capacity()) {
        due_.reserve(slots_.capacity());
    }
    due_.clear();
    while (!timed_.empty() && now >= timed_.front().time) {
        std::pop_heap(timed_.begin(), timed_.end(),
                      [](const Due& a, const Due& b) { return later(a, b); });
        const Due wait = timed_.back();
        timed_.pop_back();
        if (stillWaiting(wait.slot, wait.generation)) {
            due_.push_back(wait);
        }
    }
    frameWaitsLeft_.clear();
    for (const FrameWait& wait : frameWaits_) {
        if (!stillWaiting(wait.slot, wait.generation)) {
            continue;
        }
        if (frame >= wait.frame) {
            // Given the present time, frame waits sort behind timed waits that fell due earlier:
            // at 5.0, a wait due at 4.9 goes first, then the frame waits in start order.
            due_.push_back({now, wait.order, wait.slot, wait.generation});
        } else {
            frameWaitsLeft_.push_back(wait);
        }
    }
    frameWaits_.swap(frameWaitsLeft_);
    std::sort(due_.begin(), due_.end(), [](const Due& a, const Due& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    for (const Due& entry : due_) {
        const Slot& slot = slots_[entry.slot];
        // Checked again, since a routine resumed earlier in this loop may have ended this one, and
        // its slot may already hold another.
        if (slot.live && slot.generation == entry.generation && !slot.cancelled) {
            resume(entry.slot);
        }
    }
}

// The object's own count spares the scan over all slots when it has no routines. A running routine
// cancelled before has no owner and is not matched.
void RoutineScheduler::stopAllOf(const GameObject& object) {
    if (live_ == 0 || object.liveRoutines_ == 0) {
        return;
    }
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live && slots_[i].owner == &object) {
            cancel(i);
        }
    }
}

// Reads each owner's flag, so it must run while the flagged objects still exist.
void RoutineScheduler::stopAllOfRemovedObjects() {
    if (live_ == 0) {
        return;
    }
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        // A cancelled routine still running may outlive its object: its owner is not looked at.
        const Slot& slot = slots_[i];
        if (slot.live && !slot.cancelled && slot.owner->pendingRemoval()) {
            cancel(i);
        }
    }
}

// A routine that calls this itself is only marked, and ends at its next suspension.
void RoutineScheduler::stopAll() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].live) {
            cancel(i);
        }
    }
}

} // namespace engine
