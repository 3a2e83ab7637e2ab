/* What glibc's internal math header gives the functions built here; the rest of it concerns
   glibc's own build. */
#ifndef VOZ_MATH_PRIVATE_H
#define VOZ_MATH_PRIVATE_H

#include <errno.h>
#include <stdint.h>
#include <string.h>

#define attribute_hidden
#define __glibc_likely(c) __builtin_expect ((c), 1)
#define __glibc_unlikely(c) __builtin_expect ((c), 0)
#define __set_errno(e) (errno = (e))

/* glibc's test for a signalling NaN, for the float arguments that use it here. */
static inline int voz_issignalingf (float x)
{
    uint32_t bits;
    memcpy (&bits, &x, sizeof (bits));
    bits ^= 0x00400000;
    return (bits & 0x7fffffff) > 0x7fc00000;
}
#define issignaling(x) voz_issignalingf (x)

/* Symbol aliases and versions of glibc's shared library: the entry points here are named by
   the build instead. */
#define strong_alias(name, alias)
#define weak_alias(name, alias)
#define versioned_symbol(lib, local, symbol, version)
#define libm_alias_float(from, to)
#define libm_alias_float_other(from, to)
#define libm_alias_double(from, to)
#define libm_alias_finite(from, to)

#endif
