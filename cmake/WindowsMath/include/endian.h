/* x86-64 is little-endian: the high half of a double is its second 32-bit word. */
#define LITTLE_ENDI 1
#define HIGH_HALF 1
#define LOW_HALF 0
