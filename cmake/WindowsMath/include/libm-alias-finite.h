/* Aliases are defined in math_private.h. */
#include <math_private.h>
