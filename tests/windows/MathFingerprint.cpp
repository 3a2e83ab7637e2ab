// Prints a fingerprint of the C library's math functions that shape the sound: one hash per
// function over its results for a spread of inputs (every STRIDE-th float bit pattern; the
// two-argument and double functions over the inputs the product gives them). Built for Linux
// and for Windows, the two outputs must be equal line for line:
//   math_fingerprint [STRIDE]       (default 61; 1 covers every float)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
    struct Fingerprint
    {
        std::uint64_t hash = 0xcbf29ce484222325ull;

        template <typename Value>
        void add (Value value)
        {
            // A NaN counts as a NaN, whatever its sign and payload: the processor makes those
            // (x86-64's default NaN is negative, ARM's positive), and no NaN reaches the sound.
            if (std::isnan (value))
                value = std::numeric_limits<Value>::quiet_NaN();

            unsigned char bytes[sizeof (Value)];
            std::memcpy (bytes, &value, sizeof (Value));

            for (auto byte : bytes)
            {
                hash ^= byte;
                hash *= 0x100000001b3ull;
            }
        }
    };

    float floatFromBits (std::uint32_t bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    template <typename Function>
    void printFloatFunction (const char* name, std::uint64_t stride, Function function)
    {
        Fingerprint fingerprint;

        for (std::uint64_t bits = 0; bits <= 0xffffffffull; bits += stride)
            fingerprint.add (function (floatFromBits ((std::uint32_t) bits)));

        std::printf ("%s %016llx\n", name, (unsigned long long) fingerprint.hash);
    }
}

int main (int argc, char** argv)
{
    const auto stride = argc > 1 ? std::strtoull (argv[1], nullptr, 10) : 61ull;

    if (stride == 0)
    {
        std::fprintf (stderr, "math_fingerprint: the stride must be a positive number\n");
        return 2;
    }

    // Through volatile pointers, so that the compiler calls the library for every input.
    float (*volatile sinF) (float) = sinf;
    float (*volatile cosF) (float) = cosf;
    float (*volatile exp2F) (float) = exp2f;
    float (*volatile expF) (float) = expf;
    float (*volatile logF) (float) = logf;
    float (*volatile powF) (float, float) = powf;
    double (*volatile tanD) (double) = tan;

    printFloatFunction ("sinf", stride, sinF);
    printFloatFunction ("cosf", stride, cosF);
    printFloatFunction ("exp2f", stride, exp2F);
    printFloatFunction ("expf", stride, expF);
    printFloatFunction ("logf", stride, logF);
    // Decibels to gain: 10 to the power of every float.
    printFloatFunction ("powf(10,y)", stride, [=] (float y) { return powF (10.0f, y); });
    // Any base to the powers that parameter skews and smoothing use.
    printFloatFunction ("powf(x,0.3)", stride, [=] (float x) { return powF (x, 0.3f); });
    printFloatFunction ("powf(x,2.5)", stride, [=] (float x) { return powF (x, 2.5f); });

    // The filter's prewarp, tan (pi * cutoff / rate), over cutoffs from 0 to just below the
    // Nyquist frequency, in as many steps as floats are visited above.
    {
        Fingerprint fingerprint;
        const auto steps = 0x100000000ull / stride;

        for (std::uint64_t i = 0; i < steps; ++i)
            fingerprint.add (tanD (3.141592653589793 * 0.4999 * (double) i / (double) steps));

        std::printf ("tan %016llx\n", (unsigned long long) fingerprint.hash);
    }

    return 0;
}
