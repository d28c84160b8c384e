/*
 * Works out once which versions this build and processor can run, keeps one of them as the active
 * path and returns its kernels on request. A vector version needs both its kernels built and its
 * instructions reported by the processor. The first use of the active path picks the last
 * available entry of allFastPaths; UseFastPath can replace it later.
 */
#include "core/fast/fast_path.h"

#include <cstring>
#include <iterator>

#include "core/fast/fast_kernels.h"

namespace {

bool ProcessorHas(FastPath path)
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    // Fills in the data __builtin_cpu_supports reads, in case a static initializer gets here
    // before the runtime has done so.
    __builtin_cpu_init();
    switch (path) {
    case FastPath::portable:
        return true;
    case FastPath::sse2:
        return __builtin_cpu_supports("sse2") != 0;
    case FastPath::simd128:
        return false;
    case FastPath::avx2:
        return __builtin_cpu_supports("avx2") != 0;
    case FastPath::avx512:
        // The instruction sets fast_path_avx512.cpp is compiled for.
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
               __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0;
    }
    return false;
#elif defined(__wasm_simd128__)
    // A WebAssembly module with SIMD instructions loads only where they run.
    return path == FastPath::portable || path == FastPath::simd128;
#else
    return path == FastPath::portable;
#endif
}

const VectorKernels* BuiltKernels(FastPath path)
{
    switch (path) {
    case FastPath::portable:
        return nullptr;
    case FastPath::sse2:
        return Sse2Kernels();
    case FastPath::simd128:
        return Simd128Kernels();
    case FastPath::avx2:
        return Avx2Kernels();
    case FastPath::avx512:
        return Avx512Kernels();
    }
    return nullptr;
}

struct Availability {
    bool available[std::size(allFastPaths)] = {};

    Availability()
    {
        for (FastPath path : allFastPaths) {
            // The enum value is the index, so the enumerators must run from 0 without gaps.
            // Portable is let through first because its kernels are null.
            available[static_cast<int>(path)] =
                path == FastPath::portable || (BuiltKernels(path) != nullptr && ProcessorHas(path));
        }
    }
};

const Availability& Available()
{
    static const Availability availability;
    return availability;
}

FastPath& Active()
{
    static FastPath path = BestFastPath();
    return path;
}

}  // namespace

const char* FastPathName(FastPath path)
{
    switch (path) {
    case FastPath::portable:
        return "portable";
    case FastPath::sse2:
        return "sse2";
    case FastPath::simd128:
        return "simd128";
    case FastPath::avx2:
        return "avx2";
    case FastPath::avx512:
        return "avx512";
    }
    return "unknown";
}

// On an unknown name `path` keeps its old value.
bool FastPathNamed(const char* name, FastPath& path)
{
    for (FastPath candidate : allFastPaths) {
        if (std::strcmp(name, FastPathName(candidate)) == 0) {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool FastPathAvailable(FastPath path)
{
    const int index = static_cast<int>(path);
    // The range check comes first, so that a value cast from outside the enum, such as 5, is
    // refused and not read past the table.
    return index >= 0 && index < static_cast<int>(std::size(allFastPaths)) && Available().available[index];
}

FastPath BestFastPath()
{
    FastPath best = FastPath::portable;
    for (FastPath path : allFastPaths) {
        if (FastPathAvailable(path)) {
            // Later entries overwrite earlier ones, so the order of allFastPaths decides: with
            // portable, sse2 and avx2 available, the result is avx2.
            best = path;
        }
    }
    return best;
}

FastPath ActiveFastPath()
{
    return Active();
}

bool UseFastPath(FastPath path)
{
    if (!FastPathAvailable(path)) {
        return false;
    }
    Active() = path;
    return true;
}

const VectorKernels* ActiveVectorKernels()
{
    return BuiltKernels(Active());
}
