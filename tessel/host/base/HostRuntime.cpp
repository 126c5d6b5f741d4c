/*
 * Hands out raw memory blocks and keeps freed small ones on a list per size class, so that a later
 * request of the same class is met without malloc. Allocation and release both derive the class
 * from the size they are given, which is why the two sizes must agree. One process-wide pool, its
 * lists guarded by a mutex, stands behind the base allocator methods.
 */
#include "host/base/HostRuntime.h"

#include <array>
#include <cstdlib>
#include <mutex>

SX_DEFINE_HOST_SERVICE(HostRuntime)

namespace {

// Small blocks are recycled through per-size free lists; larger ones go to malloc.
constexpr std::size_t kGranule = 16;
// Classes 0 to 15 cover sizes up to 256 bytes; 257 gives (257 - 1) / 16 = 16 and goes to malloc.
constexpr std::size_t kSizeClasses = 16;

struct FreeBlock
{
    FreeBlock* next;
};

class SmallBlockPool
{
public:
    ~SmallBlockPool()
    {
        for (FreeBlock* head : m_heads) {
            while (head) {
                FreeBlock* next = head->next;
                std::free(head);
                head = next;
            }
        }
    }

    void* allocate(std::size_t size)
    {
        const std::size_t sizeClass = classOf(size);
        if (sizeClass >= kSizeClasses)
            return std::malloc(size);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (FreeBlock* block = m_heads[sizeClass]) {
                m_heads[sizeClass] = block->next;
                return block;
            }
        }
        // Asks for the full class size because the block may later serve any size of its class: a
        // 20-byte request falls in class 1 and gets 32 bytes.
        return std::malloc((sizeClass + 1) * kGranule);
    }

    void release(void* block, std::size_t size)
    {
        if (!block)
            return;
        const std::size_t sizeClass = classOf(size);
        if (sizeClass >= kSizeClasses) {
            std::free(block);
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = m_heads[sizeClass];
        m_heads[sizeClass] = freed;
    }

private:
    static std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }

    std::mutex m_mutex;
    std::array<FreeBlock*, kSizeClasses> m_heads{};
};

SmallBlockPool& pool()
{
    static SmallBlockPool instance;
    return instance;
}

} // namespace

HostRuntime::~HostRuntime() = default;

BOOL HostRuntime::moduleEntryHook(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

void* HostRuntime::fastAlloc(std::size_t size)
{
    return pool().allocate(size);
}

void HostRuntime::fastFree(void* block, std::size_t size)
{
    pool().release(block, size);
}
