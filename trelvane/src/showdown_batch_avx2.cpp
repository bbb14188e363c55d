// The showdown lane sweeps for x86-64-v3 (AVX2): the same source, compiled with -march=x86-64-v3
// and without contraction into fused multiply-adds (see trelvane/CMakeLists.txt).
#define TRELVANE_SHOWDOWN_AVX2 1
#define TRELVANE_SHOWDOWN_LEVEL avx2
#include "showdown_batch.cpp"
