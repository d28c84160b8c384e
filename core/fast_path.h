#pragma once

// CastFrame and DrawToBackBuffer have a portable version, exact on every processor, and a
// wide-vector version used when the processor has the instructions. The choice is made
// once, from the processor's features; tests and benchmarks can pin a version to check or
// measure it on a machine that would pick another.
enum class FastPath { portable, avx2 };

// The version in use now.
FastPath ActiveFastPath();

// The version the processor's features choose.
FastPath BestFastPath();

// Uses `path` from now on, if this processor and this build have it; returns whether the
// path is in use.
bool UseFastPath(FastPath path);
