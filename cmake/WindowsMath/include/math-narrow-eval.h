/* On x86-64 floating-point expressions are evaluated in their own type (FLT_EVAL_METHOD 0). */
#define math_narrow_eval(x) (x)
