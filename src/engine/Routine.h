#pragma once
// Timed routines: C++20 coroutines owned by a behaviour.
//
//   engine::Routine BlinkCO() {            // a member function of a Behaviour
//       co_await blinkWFS;                 // a WaitForSeconds made once, in the constructor
//       co_await engine::nextFrame();
//   }
//   startRoutine(BlinkCO());
//
// Starting a routine runs it at once up to its first wait. Waits resume after the update hooks
// of the frame in which they fall due. Deactivating the owner's object, removing it, or
// reloading the scene ends its routines; nothing else does. Coroutine frames come from a pool
// of size classes owned by the world, so steady-state play allocates nothing.
// Not thread-safe: routines live on the main thread.

#include "compat/Coroutine.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <vector>

namespace engine {

class Behaviour;
class GameObject;
class RoutineScheduler;

// Free lists of coroutine frames by size class. The pool starts with a block store made in one
// allocation, sized for what the game keeps waiting at once with room to spare (a 20-minute
// run peaks at about 170 frames, all in the 128-byte class), so no routine start of a run or
// of a restart allocates; beyond it a class grows by one block at a time, and blocks are
// never returned to the system until the pool is destroyed.
class RoutineFramePool {
public:
    RoutineFramePool();
    RoutineFramePool(const RoutineFramePool&) = delete;
    RoutineFramePool& operator=(const RoutineFramePool&) = delete;
    ~RoutineFramePool();

    void* allocate(std::size_t size);
    void release(void* block, std::size_t size);
    std::size_t systemAllocations() const { return systemAllocations_; }

private:
    static constexpr std::size_t classCount = 8; // 64 B .. 8 KiB
    struct FreeBlock {
        FreeBlock* next;
    };
    // Blocks of each class in the first store: 64 B, 128 B, ... 8 KiB (about 240 KiB in all;
    // a block is carved from it when first needed, so only the pages in use are resident).
    static constexpr std::size_t storedBlocks[classCount] = {256, 512, 256, 64, 16, 8, 4, 2};
    FreeBlock* free_[classCount] = {};
    void* store_ = nullptr;
    // Each class's part of the store not handed out yet (untouched, so not resident).
    unsigned char* storeNext_[classCount] = {};
    unsigned char* storeEnd_[classCount] = {};
    std::vector<void*> owned_;
    std::size_t systemAllocations_ = 0;
};

RoutineFramePool& routineFramePoolOf(Behaviour& owner);

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;

        // Routines are member functions of behaviours: the frame comes from the owner's pool.
        template <class Self, class... Args>
        requires std::is_base_of_v<Behaviour, Self>
        static void* operator new(std::size_t size, Self& self, Args&&...) {
            return allocateFrame(routineFramePoolOf(self), size);
        }
        static void operator delete(void* frame, std::size_t size) { releaseFrame(frame, size); }

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }

    private:
        static void* allocateFrame(RoutineFramePool& pool, std::size_t size);
        static void releaseFrame(void* frame, std::size_t size);
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (handle_) {
            handle_.destroy(); // never started
        }
    }

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// A wait of a number of seconds of game time. Make it once (as a behaviour field) and reuse it;
// `co_await` on it suspends the routine until the game clock has advanced by `seconds`.
class WaitForSeconds {
public:
    explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
    float seconds() const { return seconds_; }

    struct Awaiter {
        float seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) const noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{seconds_}; }

private:
    float seconds_;
};

// Suspends until the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() {
    return {};
}

// Runs the routines of one world.
class RoutineScheduler {
public:
    struct Clock {
        virtual ~Clock() = default;
        virtual double now() const = 0;
        virtual std::int64_t frame() const = 0;
    };

    explicit RoutineScheduler(const Clock& clock, std::size_t expectedRoutines = 1024);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once to its first wait; it belongs to `owner`'s object from then on.
    void start(Behaviour& owner, Routine routine);
    // Resumes every routine whose wait is due, in order of due time, then start order.
    void resumeDue();
    // Ends every routine of behaviours on this object.
    void stopAllOf(const GameObject& object);
    // Ends every routine of behaviours on objects being removed (flagged for removal).
    void stopAllOfRemovedObjects();
    void stopAll();

    std::size_t running() const { return live_; }
    RoutineFramePool& framePool() { return pool_; }

    // Called by the awaiters.
    void waitSeconds(std::uint32_t index, float seconds);
    void waitFrame(std::uint32_t index);

private:
    struct Slot {
        Routine::Handle handle;
        GameObject* owner = nullptr; // none once cancelled while running
        double dueTime = 0;
        std::int64_t dueFrame = 0;
        std::uint64_t order = 0; // start order, for ties
        std::uint32_t generation = 0;
        bool live = false;
        bool waitsForFrame = false;
        bool running = false;
        bool cancelled = false;
    };
    struct Due {
        double time;
        std::uint64_t order;
        std::uint32_t slot;
        std::uint32_t generation;
    };
    // A wait for the next frame: due from the frame after the one it began in.
    struct FrameWait {
        std::int64_t frame;
        std::uint64_t order;
        std::uint32_t slot;
        std::uint32_t generation;
    };

    void resume(std::uint32_t index);
    // Whether the wait is still the slot's: not ended, cancelled or running since.
    bool stillWaiting(std::uint32_t slot, std::uint32_t generation) const;
    // Keeps the timed waits' heap within its room: drops the waits of routines that ended.
    void dropEndedWaits();
    void finish(std::uint32_t index);
    void cancel(std::uint32_t index);

    const Clock& clock_;
    RoutineFramePool pool_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<Due> due_;
    // The waits begun, so that a frame looks only at what falls due: timed ones in a heap by
    // due time then start order (the earliest on top), and those for the next frame. A wait
    // whose routine ended since stays until it is reached, and is passed over then.
    std::vector<Due> timed_;
    std::vector<FrameWait> frameWaits_;
    std::vector<FrameWait> frameWaitsLeft_; // the next frameWaits_ while it is walked
    std::uint64_t nextOrder_ = 0;
    std::size_t live_ = 0;
};

} // namespace engine
