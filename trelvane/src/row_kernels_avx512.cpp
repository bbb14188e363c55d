// The row kernels for x86-64-v4 (AVX-512, sixteen f32 lanes): the same source, compiled with
// -march=x86-64-v4 and without contraction into fused multiply-adds (see trelvane/CMakeLists.txt).
#define TRELVANE_ROW_LEVEL avx512
#define TRELVANE_ROW_LEVEL_NAME "x86-64-v4"
#include "row_kernels.cpp"
