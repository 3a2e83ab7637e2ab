// Fails if the audio path touches the heap. Every allocation function is replaced here and
// counts while the current thread is "armed"; only processBlock runs armed.

#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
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
            allocations.fetch_add (1, std::memory_order_relaxed);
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

namespace
{
    int allocationsDuring (test::ProcessorFixture& fixture, juce::AudioBuffer<float>& block)
    {
        juce::MidiBuffer midi;
        AllocationCounter counter;
        fixture.processor->processBlock (block, midi);
        return counter.count();
    }
}

TEST (Allocation, CounterSeesHeapUse)
{
    AllocationCounter counter;
    juce::AudioBuffer<float> buffer (2, 100);
    auto vector = std::make_unique<std::vector<int>> (10);
    EXPECT_GE (counter.count(), 2);
}

TEST (Allocation, ProcessBlockNeverAllocates)
{
    test::ProcessorFixture fixture (48000.0, 256);
    fixture.prepare();

    auto block = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize);
    EXPECT_EQ (allocationsDuring (fixture, block), 0) << "first block";

    // Every parameter moved, then blocks run with all the glides and the cross-fade active,
    // the filter on, every LFO moving and the host's transport playing.
    test::FixedPlayHead playHead (133.0, 17.25, true);
    fixture.processor->setPlayHead (&playHead);
    juce::Random random (7);
    for (auto* parameter : fixture.processor->getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    for (const auto& [id, value] : { std::pair { "bits", 4.0f }, { "Rate", 5.0f }, { "filter_active", 1.0f },
                                     { "pre / post", 1.0f }, { "amount1", 6.0f }, { "amount2", 30.0f },
                                     { "amount3", 3000.0f }, { "waveform2", 4.0f }, { "sync bit", 1.0f } })
        fixture.set (id, value);

    for (int i = 0; i < 20; ++i)
    {
        auto next = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize);
        EXPECT_EQ (allocationsDuring (fixture, next), 0) << "block " << i << " after changes";
    }

    auto longer = test::makeSine (440.0, fixture.sampleRate, 3 * fixture.blockSize + 17);
    EXPECT_EQ (allocationsDuring (fixture, longer), 0) << "block longer than prepared";

    auto mono = test::makeSine (440.0, fixture.sampleRate, fixture.blockSize, 1);
    EXPECT_EQ (allocationsDuring (fixture, mono), 0) << "mono block";

    fixture.processor->setPlayHead (nullptr);
}
