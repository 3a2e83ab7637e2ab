#pragma once

// Replaces every heap allocation function of the program, and the POSIX mutex and
// read-write lock acquisitions, with versions that count while the calling thread is
// "armed". Include it in exactly one source file of a test program; it counts the calls of
// libraries and plugins loaded into that program as well, as long as the program exports
// its symbols (ENABLE_EXPORTS). The framework's CriticalSection and the standard library's
// mutexes both end in pthread_mutex_lock. With VOZ_ABORT_ON_ALLOCATION set in the
// environment, a counted allocation aborts, so that a debugger shows where it happened.
// A test may also install onCountedEvent to learn where each event happened.

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
// The C library's own locking functions, by their versioned names (the plain names are the
// ones replaced here).
extern "C" int voz_real_mutex_lock (pthread_mutex_t*);
extern "C" int voz_real_mutex_trylock (pthread_mutex_t*);
extern "C" int voz_real_rwlock_rdlock (pthread_rwlock_t*);
extern "C" int voz_real_rwlock_wrlock (pthread_rwlock_t*);
// Their version is the C library's first on each processor.
#if defined (__aarch64__)
 #define VOZ_GLIBC_FIRST_VERSION "GLIBC_2.17"
#else
 #define VOZ_GLIBC_FIRST_VERSION "GLIBC_2.2.5"
#endif
__asm__ (".symver voz_real_mutex_lock, __pthread_mutex_lock@" VOZ_GLIBC_FIRST_VERSION);
__asm__ (".symver voz_real_mutex_trylock, __pthread_mutex_trylock@" VOZ_GLIBC_FIRST_VERSION);
__asm__ (".symver voz_real_rwlock_rdlock, __pthread_rwlock_rdlock@" VOZ_GLIBC_FIRST_VERSION);
__asm__ (".symver voz_real_rwlock_wrlock, __pthread_rwlock_wrlock@" VOZ_GLIBC_FIRST_VERSION);

namespace
{
    enum class CountedEvent { allocation, lock };

    thread_local bool armed = false;
    thread_local bool inEventHook = false;
    std::atomic<int> allocations { 0 };
    std::atomic<int> lockAcquisitions { 0 };

    /** Called on the armed thread for each event counted (not for what it does itself). */
    std::atomic<void (*) (CountedEvent)> onCountedEvent { nullptr };

    void count (CountedEvent event) noexcept
    {
        if (! armed || inEventHook)
            return;

        (event == CountedEvent::allocation ? allocations : lockAcquisitions).fetch_add (1, std::memory_order_relaxed);

        if (event == CountedEvent::allocation && std::getenv ("VOZ_ABORT_ON_ALLOCATION") != nullptr)
            std::abort();

        if (auto* hook = onCountedEvent.load (std::memory_order_relaxed))
        {
            inEventHook = true;
            hook (event);
            inEventHook = false;
        }
    }

    void countIfArmed() noexcept { count (CountedEvent::allocation); }

    /** Counts the heap allocations made by the current thread during its lifetime. */
    struct AllocationCounter
    {
        AllocationCounter() noexcept { allocations = 0; armed = true; }
        ~AllocationCounter() noexcept { armed = false; }
        int count() const noexcept { return allocations.load(); }
    };

    /** Counts the current thread's allocations and lock acquisitions while it lives,
        adding to the totals (they are reset by reset()). */
    struct AudioThreadCounter
    {
        AudioThreadCounter() noexcept { armed = true; }
        ~AudioThreadCounter() noexcept { armed = false; }
        static void reset() noexcept { allocations = 0; lockAcquisitions = 0; }
    };
}

extern "C"
{
    void* malloc (size_t size) { countIfArmed(); return __libc_malloc (size); }
    void* calloc (size_t count, size_t size) { countIfArmed(); return __libc_calloc (count, size); }
    void* realloc (void* p, size_t size) { countIfArmed(); return __libc_realloc (p, size); }
    void* aligned_alloc (size_t alignment, size_t size) { countIfArmed(); return __libc_memalign (alignment, size); }
    void* memalign (size_t alignment, size_t size) { countIfArmed(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        countIfArmed();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex) { count (CountedEvent::lock); return voz_real_mutex_lock (mutex); }
    int pthread_mutex_trylock (pthread_mutex_t* mutex) { count (CountedEvent::lock); return voz_real_mutex_trylock (mutex); }
    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) { count (CountedEvent::lock); return voz_real_rwlock_rdlock (lock); }
    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) { count (CountedEvent::lock); return voz_real_rwlock_wrlock (lock); }
}

void* operator new (size_t size)
{
    countIfArmed();

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { countIfArmed(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { countIfArmed(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }
