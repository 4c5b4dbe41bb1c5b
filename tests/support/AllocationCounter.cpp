#include "AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>

// A test must see every heap call the code under test makes, whichever way it reaches the heap: operator new,
// JUCE's HeapBlock (malloc, calloc, realloc), aligned allocations and the frees that go with them. The count is
// per thread, so allocations by JUCE's own threads do not disturb it.
namespace
{
    thread_local std::size_t heapCalls = 0;
    thread_local int counting = 0;

    inline void noteHeapCall() noexcept
    {
        if (counting > 0)
            ++heapCalls;
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define HUSH_COUNT_THROUGH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define HUSH_COUNT_THROUGH_SANITIZER_HOOKS 1
 #endif
#endif

#if HUSH_COUNT_THROUGH_SANITIZER_HOOKS

// The sanitizers own malloc and operator new; their allocator calls these hooks for every allocation and free,
// whichever function made it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onAllocate (const volatile void*, std::size_t) { noteHeapCall(); }
    void onFree (const volatile void* p)
    {
        if (p != nullptr)
            noteHeapCall();
    }

    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocate, onFree);
}

#else

// Plain builds replace the C allocation functions themselves and pass the work on to the C library's own
// allocator. operator new and delete reach these through the C++ runtime, so they are counted here too.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        noteHeapCall();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteHeapCall();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteHeapCall();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        if (p != nullptr)
            noteHeapCall();

        __libc_free (p);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteHeapCall();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteHeapCall();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteHeapCall();

        if (auto* p = __libc_memalign (alignment, size))
        {
            *result = p;
            return 0;
        }

        return ENOMEM;
    }

    void* valloc (std::size_t size)
    {
        noteHeapCall();
        return __libc_memalign (4096, size);
    }
}

#endif

namespace hush::test
{
    ScopedAllocationCounter::ScopedAllocationCounter() : start (heapCalls) { ++counting; }
    ScopedAllocationCounter::~ScopedAllocationCounter() { --counting; }
    std::size_t ScopedAllocationCounter::count() const { return heapCalls - start; }
}
