#include "engine/BlockPool.h"

#include <bit>
#include <cstdlib>

namespace engine {

namespace {
// Keeps the object's alignment: every block and chunk offset is a multiple of 16.
constexpr std::size_t headerSize = 16;
static_assert(alignof(std::max_align_t) <= headerSize);

struct Header {
    BlockPool* pool;
    std::size_t size; // what the block was asked for, header included
};
static_assert(sizeof(Header) <= headerSize);
} // namespace

BlockPool::BlockPool() {
    chunks_.reserve(256);
}

BlockPool::~BlockPool() {
    for (void* chunk : chunks_) {
        std::free(chunk);
    }
}

// The smallest class that holds `size`: 16 B is class 0, each class twice the one before.
std::size_t BlockPool::classOf(std::size_t size) {
    return size <= smallestClass ? 0 : static_cast<std::size_t>(std::bit_width(size - 1)) - 4;
}

void* BlockPool::allocate(std::size_t size) {
    const std::size_t index = classOf(size);
    if (index < classCount) {
        if (FreeBlock* block = free_[index]) {
            free_[index] = block->next;
            return block;
        }
    }
    return carve(index, size);
}

// Out of the way of the free lists' path: a new block from the chunk, a new chunk, or a large
// block from malloc.
void* BlockPool::carve(std::size_t index, std::size_t size) {
    if (index >= classCount) {
        if (void* block = std::malloc(size)) {
            return block;
        }
        throw std::bad_alloc();
    }
    const std::size_t capacity = smallestClass << index;
    if (chunkLeft_ < capacity) {
        // The rest of the old chunk is left unused: at most one block of the largest class.
        void* chunk = std::malloc(chunkSize);
        if (!chunk) {
            throw std::bad_alloc();
        }
        chunks_.push_back(chunk);
        chunkAt_ = static_cast<unsigned char*>(chunk);
        chunkLeft_ = chunkSize;
    }
    void* block = chunkAt_;
    chunkAt_ += capacity;
    chunkLeft_ -= capacity;
    return block;
}

void BlockPool::release(void* block, std::size_t size) noexcept {
    if (!block) {
        return;
    }
    const std::size_t index = classOf(size);
    if (index >= classCount) {
        std::free(block);
        return;
    }
    auto* node = static_cast<FreeBlock*>(block);
    node->next = free_[index];
    free_[index] = node;
}

void* BlockPool::allocateWithHeader(std::size_t size, BlockPool* pool) {
    const std::size_t total = size + headerSize;
    void* block = pool ? pool->allocate(total) : std::malloc(total);
    if (!block) {
        throw std::bad_alloc();
    }
    *static_cast<Header*>(block) = Header{pool, total};
    return static_cast<unsigned char*>(block) + headerSize;
}

// The size argument is ignored, as the placement delete passes 0; the header holds the real total.
void BlockPool::releaseWithHeader(void* object, std::size_t) noexcept {
    if (!object) {
        return;
    }
    void* block = static_cast<unsigned char*>(object) - headerSize;
    const Header header = *static_cast<Header*>(block);
    if (header.pool) {
        header.pool->release(block, header.size);
    } else {
        std::free(block);
    }
}

} // namespace engine
