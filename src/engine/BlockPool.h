#pragma once
// The world's store of small blocks for scene objects, their behaviours and components and the
// lists they hold: blocks by size class, carved from large chunks and kept on free lists when
// released, so a scene that is unloaded leaves its blocks for the next one and a restart builds
// the new scene without going to the system allocator. Chunks go back to the system only when
// the pool is destroyed (with the world: everything made from it must be gone by then).
// Blocks above the largest class come from malloc. Not thread-safe: scenes live on the main
// thread.
//
// Classes opt in with ENGINE_BLOCK_POOLED (operator new taking the pool; a plain new takes
// malloc): each block carries its pool in a header, so delete needs no more than the pointer.
// Lists take PoolAllocator.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace engine {

class BlockPool {
public:
    BlockPool();
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* allocate(std::size_t size);
    void release(void* block, std::size_t size) noexcept;
    std::size_t chunks() const { return chunks_.size(); }

    // With a header naming the pool (null: malloc), for the classes' operators.
    static void* allocateWithHeader(std::size_t size, BlockPool* pool);
    static void releaseWithHeader(void* object, std::size_t size) noexcept;

private:
    static constexpr std::size_t smallestClass = 16;
    static constexpr std::size_t classCount = 8; // 16 B .. 2 KiB
    static constexpr std::size_t chunkSize = 64 * 1024;
    static_assert(smallestClass == 16, "classOf counts classes from 16 B");
    static std::size_t classOf(std::size_t size);
    [[gnu::noinline]] void* carve(std::size_t index, std::size_t size);
    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* free_[classCount] = {};
    unsigned char* chunkAt_ = nullptr;
    std::size_t chunkLeft_ = 0;
    std::vector<void*> chunks_;
};

// The allocator of a list whose storage comes from a pool.
template <class T> class PoolAllocator {
public:
    using value_type = T;
    explicit PoolAllocator(BlockPool& pool) noexcept : pool_(&pool) {}
    template <class U> PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.pool_) {}
    T* allocate(std::size_t n) { return static_cast<T*>(pool_->allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pool_->release(p, n * sizeof(T)); }
    template <class U> bool operator==(const PoolAllocator<U>& other) const noexcept {
        return pool_ == other.pool_;
    }

private:
    template <class U> friend class PoolAllocator;
    BlockPool* pool_;
};

template <class T> using PooledVector = std::vector<T, PoolAllocator<T>>;

} // namespace engine

// Inside a class: `new (pool) T(...)` takes its block from the pool, a plain `new T` from malloc;
// delete gives it back to where it came from (derived classes inherit the operators and pass
// their own size).
#define ENGINE_BLOCK_POOLED                                                                        \
    static void* operator new(std::size_t size, ::engine::BlockPool& pool) {                       \
        return ::engine::BlockPool::allocateWithHeader(size, &pool);                               \
    }                                                                                              \
    static void* operator new(std::size_t size) {                                                  \
        return ::engine::BlockPool::allocateWithHeader(size, nullptr);                             \
    }                                                                                              \
    static void operator delete(void* object, std::size_t size) noexcept {                         \
        ::engine::BlockPool::releaseWithHeader(object, size);                                      \
    }                                                                                              \
    static void operator delete(void* object, ::engine::BlockPool&) noexcept {                     \
        ::engine::BlockPool::releaseWithHeader(object, 0);                                         \
    }
