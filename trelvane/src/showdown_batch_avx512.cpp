// The showdown lane sweeps for x86-64-v4 (AVX-512: eight doubles a register, so a group of
// sixteen lanes is two registers): the same source, compiled with -march=x86-64-v4 and without
// contraction into fused multiply-adds (see trelvane/CMakeLists.txt).
#define TRELVANE_SHOWDOWN_AVX512 1
#define TRELVANE_SHOWDOWN_LEVEL avx512
#include "showdown_batch.cpp"
