/* glibc raises the underflow flag for tiny results here; the value is the same without it. */
#define math_check_force_underflow_nonneg(x)
