/* The functions here run in the default rounding mode, which nothing in the product changes;
   glibc saves and restores the mode around tan, which leaves the result the same. */
#define SET_RESTORE_ROUND_53BIT(mode)
