// The row kernels for x86-64-v3 (AVX2): the same source, compiled with -march=x86-64-v3 and
// without contraction into fused multiply-adds (see trelvane/CMakeLists.txt).
#define TRELVANE_ROW_LEVEL avx2
#define TRELVANE_ROW_LEVEL_NAME "x86-64-v3"
#include "row_kernels.cpp"
