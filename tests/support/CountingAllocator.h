#pragma once

// Replaces every heap allocation function of the program with one that counts while the
// calling thread is "armed". Include it in exactly one source file of a test program; it
// counts the allocations of libraries and plugins loaded into that program as well, as long
// as the program exports its symbols (ENABLE_EXPORTS). With VOZ_ABORT_ON_ALLOCATION set in
// the environment, a counted allocation aborts, so that a debugger shows where it happened.

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);

namespace
{
    thread_local bool armed = false;
    std::atomic<int> allocations { 0 };

    void countIfArmed() noexcept
    {
        if (armed)
        {
            allocations.fetch_add (1, std::memory_order_relaxed);

            if (std::getenv ("VOZ_ABORT_ON_ALLOCATION") != nullptr)
                std::abort();
        }
    }

    /** Counts the heap allocations made by the current thread during its lifetime. */
    struct AllocationCounter
    {
        AllocationCounter() noexcept { allocations = 0; armed = true; }
        ~AllocationCounter() noexcept { armed = false; }
        int count() const noexcept { return allocations.load(); }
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
