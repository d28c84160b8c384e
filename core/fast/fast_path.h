#pragma once

// CastFrame and DrawToBackBuffer have a portable version, exact on every processor, and
// vector versions, one per width of the processor's vectors, written once and compiled
// for each instruction set: 16-byte vectors (SSE2, the baseline of x86-64 and of the
// 32-bit Windows build; SIMD128 in WebAssembly), 32-byte ones (AVX2) and 64-byte ones
// (AVX-512). The choice is
// made once, from the processor's features; tests and benchmarks can pin a version to
// check or measure it on a machine that would pick another.
enum class FastPath { portable, sse2, simd128, avx2, avx512 };

// Every version, from the plainest to the widest.
inline constexpr FastPath allFastPaths[] = {FastPath::portable, FastPath::sse2, FastPath::simd128, FastPath::avx2,
                                            FastPath::avx512};

// "portable", "sse2", "simd128", "avx2" or "avx512".
const char* FastPathName(FastPath path);

// The version called `name`; false when no version has that name.
bool FastPathNamed(const char* name, FastPath& path);

// Whether this build has the version and this processor can run it.
bool FastPathAvailable(FastPath path);

// The version in use now.
FastPath ActiveFastPath();

// The version the processor's features choose: the widest available one.
FastPath BestFastPath();

// Uses `path` from now on, if it is available; returns whether the path is in use.
bool UseFastPath(FastPath path);
