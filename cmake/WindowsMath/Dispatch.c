/* The math functions' entry points. Each call goes through a pointer set on first use to the
   variant glibc's own selection takes on this processor: the FMA variant where FMA and AVX2
   are usable, for tan the FMA4 variant on processors with FMA4 only, otherwise the plain one.
   (glibc's AVX variant of tan is its plain code with other instruction encodings.) */

static int fmaUsable (void)
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2");
}

static int fma4Usable (void)
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("fma4");
}

#define VOZ_ENTRY(type, name, params, args, choice)                                  \
    type __voz_##name##_sse2 params;                                                  \
    type __voz_##name##_fma params;                                                   \
    static type name##_resolve params;                                                \
    static type (*name##_impl) params = name##_resolve;                               \
    static type name##_resolve params                                                 \
    {                                                                                 \
        type (*chosen) params = choice;                                               \
        __atomic_store_n (&name##_impl, chosen, __ATOMIC_RELAXED);                    \
        return chosen args;                                                           \
    }                                                                                 \
    type name params { return __atomic_load_n (&name##_impl, __ATOMIC_RELAXED) args; }

#define VOZ_FMA_OR_SSE2(name) (fmaUsable() ? __voz_##name##_fma : __voz_##name##_sse2)

VOZ_ENTRY (float, sinf, (float x), (x), VOZ_FMA_OR_SSE2 (sinf))
VOZ_ENTRY (float, cosf, (float x), (x), VOZ_FMA_OR_SSE2 (cosf))
VOZ_ENTRY (float, exp2f, (float x), (x), VOZ_FMA_OR_SSE2 (exp2f))
VOZ_ENTRY (float, expf, (float x), (x), VOZ_FMA_OR_SSE2 (expf))
VOZ_ENTRY (float, logf, (float x), (x), VOZ_FMA_OR_SSE2 (logf))
VOZ_ENTRY (float, powf, (float x, float y), (x, y), VOZ_FMA_OR_SSE2 (powf))

double __voz_tan_fma4 (double);
VOZ_ENTRY (double, tan, (double x), (x),
           fmaUsable() ? __voz_tan_fma : (fma4Usable() ? __voz_tan_fma4 : __voz_tan_sse2))
