/*
 * Chooses between the portable and AVX2 versions: the first use of the active path takes AVX2 if
 * it is available, and UseFastPath can change it afterwards.
 */
#include "core/fast_path.h"

#include "core/caster_fast_internal.h"
#include "core/draw_fast_internal.h"

namespace {

bool ProcessorHasAvx2()
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

bool Avx2Available()
{
    // Both kernel sets must be built as well as the instructions present; the answer is kept, so
    // the processor is asked only once.
    static const bool available =
        ProcessorHasAvx2() && fastdraw::Avx2RowKernels() != nullptr && fastcast::Avx2PaintSlices() != nullptr;
    return available;
}

FastPath& Active()
{
    static FastPath path = BestFastPath();
    return path;
}

}  // namespace

FastPath BestFastPath()
{
    return Avx2Available() ? FastPath::avx2 : FastPath::portable;
}

FastPath ActiveFastPath()
{
    return Active();
}

bool UseFastPath(FastPath path)
{
    if (path == FastPath::avx2 && !Avx2Available()) {
        return false;
    }
    Active() = path;
    return true;
}
