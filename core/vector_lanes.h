#pragma once

// Vectors of a fixed number of bytes through the compilers' vector extensions (GCC and
// Clang), for kernels written once and compiled at each width: 16 bytes (SSE2 on x86,
// SIMD128 in WebAssembly), 32 bytes (AVX2) and 64 bytes (AVX-512). The arithmetic,
// comparisons and lane access of the extensions are the same on every target; the few
// steps below that the extensions have no word for pick an instruction of the target the
// file is compiled for, and fall back to plain vector code elsewhere.
//
// Everything here has internal linkage, and so must the kernels built on it: the same
// template compiled in two files for two instruction sets must not become one symbol,
// or the linker could hand the baseline code the copy it cannot run.

#include "core/exact_arithmetic.h"

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#define RAYCAST_LANES_INLINE inline __attribute__((always_inline))

namespace lanes {
namespace {

// Four bytes, the first lowest, as one 32-bit word.
constexpr std::uint32_t Bytes4(char first, char second, char third, char fourth)
{
    return static_cast<std::uint8_t>(first) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(second)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(third)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(fourth)) << 24;
}

template <int Bytes>
struct Vectors {
    static_assert(Bytes == 16 || Bytes == 32 || Bytes == 64, "a vector of 16, 32 or 64 bytes");
    static constexpr int words = Bytes / 4;    // 32-bit lanes
    static constexpr int doubles = Bytes / 8;  // 64-bit lanes

    typedef std::uint32_t U32 __attribute__((vector_size(Bytes)));
    typedef std::int32_t I32 __attribute__((vector_size(Bytes)));
    typedef std::uint16_t U16 __attribute__((vector_size(Bytes)));
    typedef std::int16_t I16 __attribute__((vector_size(Bytes)));
    typedef std::int64_t I64 __attribute__((vector_size(Bytes)));
    typedef double F64 __attribute__((vector_size(Bytes)));
    typedef float F32 __attribute__((vector_size(Bytes)));
};

// Unaligned access: rows of a surface and the stack of a 32-bit Windows thread keep no
// vector alignment.
template <typename Vector>
RAYCAST_LANES_INLINE Vector Load(const void* from)
{
    Vector vector;
    __builtin_memcpy(&vector, from, sizeof vector);
    return vector;
}

template <typename Vector>
RAYCAST_LANES_INLINE void Store(void* to, Vector vector)
{
    __builtin_memcpy(to, &vector, sizeof vector);
}

template <typename Vector, typename Scalar>
RAYCAST_LANES_INLINE Vector Splat(Scalar value)
{
    return Vector{} + value;
}

// Bit k set when lane k of `v` has its top bit set.
template <int Bytes>
RAYCAST_LANES_INLINE unsigned TopBits(typename Vectors<Bytes>::U32 v)
{
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) {
        return _mm512_cmplt_epi32_mask(reinterpret_cast<__m512i>(v), _mm512_setzero_si512());
    }
#endif
#if defined(__AVX__)
    if constexpr (Bytes == 32) {
        return static_cast<unsigned>(_mm256_movemask_ps(reinterpret_cast<__m256>(v)));
    }
#endif
#if defined(__SSE2__)
    if constexpr (Bytes == 16) {
        return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(v)));
    }
#endif
#if defined(__wasm_simd128__)
    if constexpr (Bytes == 16) {
        return wasm_i32x4_bitmask(reinterpret_cast<v128_t>(v));
    }
#endif
    unsigned bits = 0;
    for (int k = 0; k < Vectors<Bytes>::words; ++k) {
        bits |= (v[k] >> 31) << k;
    }
    return bits;
}

// Whether every bit of `v` is 0.
template <int Bytes>
RAYCAST_LANES_INLINE bool AllZero(typename Vectors<Bytes>::U32 v)
{
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) {
        return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(v), reinterpret_cast<__m512i>(v)) == 0;
    }
#endif
#if defined(__AVX__)
    if constexpr (Bytes == 32) {
        return _mm256_testz_si256(reinterpret_cast<__m256i>(v), reinterpret_cast<__m256i>(v)) != 0;
    }
#endif
#if defined(__SSE2__)
    if constexpr (Bytes == 16) {
        return _mm_movemask_epi8(_mm_cmpeq_epi32(reinterpret_cast<__m128i>(v), _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    typename Vectors<Bytes>::U32 any{};
    for (int k = 0; k < Vectors<Bytes>::words; ++k) {
        any[0] |= v[k];
    }
    return any[0] == 0;
}

// Whether PermuteLanes is one instruction here; where it is not, kernels take another way.
template <int Bytes>
constexpr bool fastLanePermutation =
#if defined(__AVX512F__)
    Bytes == 64 ||
#endif
#if defined(__AVX2__)
    Bytes == 32 ||
#endif
    false;

// Lane k of the result is lane index[k] of `table` (index[k] below the lane count).
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::U32 PermuteLanes(typename Vectors<Bytes>::U32 table,
                                                               typename Vectors<Bytes>::U32 index)
{
    using U32 = typename Vectors<Bytes>::U32;
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) {
        return reinterpret_cast<U32>(
            _mm512_maskz_permutexvar_epi32(0xFFFF, reinterpret_cast<__m512i>(index), reinterpret_cast<__m512i>(table)));
    }
#endif
#if defined(__AVX2__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<U32>(
            _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(table), reinterpret_cast<__m256i>(index)));
    }
#endif
    U32 result{};
    for (int k = 0; k < Vectors<Bytes>::words; ++k) {
        result[k] = table[index[k] % Vectors<Bytes>::words];
    }
    return result;
}

// Whether the target multiplies 32-bit lanes in one instruction (SSE2 does not: the
// compiler builds the product from two 64-bit multiplications and shuffles).
template <int Bytes>
constexpr bool fastMultiply32 =
#if defined(__AVX512F__)
    Bytes == 64 ||
#endif
#if defined(__AVX2__)
    Bytes == 32 ||
#endif
#if defined(__SSE4_1__) || defined(__wasm_simd128__)
    Bytes == 16 ||
#endif
    false;

// The upper 16 bits of each 16-bit lanes' product.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::U16 MultiplyHigh16(typename Vectors<Bytes>::U16 a,
                                                                 typename Vectors<Bytes>::U16 b)
{
    using U16 = typename Vectors<Bytes>::U16;
#if defined(__AVX512BW__)
    if constexpr (Bytes == 64) {
        return reinterpret_cast<U16>(_mm512_mulhi_epu16(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
    }
#endif
#if defined(__AVX2__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<U16>(_mm256_mulhi_epu16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
    }
#endif
#if defined(__SSE2__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<U16>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
    }
#endif
    U16 high{};
    for (int k = 0; k < Bytes / 2; ++k) {
        high[k] = static_cast<std::uint16_t>((static_cast<std::uint32_t>(a[k]) * b[k]) >> 16);
    }
    return high;
}

// Each 16-bit lane's value taken to 15 bits, as the sum of its two bytes: (v & 0xFF) +
// ((v >> 8) & 0x7F), at most 382. (256 leaves 1 modulo 255, so the sum has the 15 bits'
// remainder modulo 255.)
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::U16 ByteSum15(typename Vectors<Bytes>::U16 v)
{
    using U16 = typename Vectors<Bytes>::U16;
    const U16 fifteen = v & 0x7FFF;
    // Where there is a multiply-add of byte pairs, one instruction adds both bytes.
#if defined(__AVX512BW__)
    if constexpr (Bytes == 64) {
        return reinterpret_cast<U16>(
            _mm512_maddubs_epi16(reinterpret_cast<__m512i>(fifteen), _mm512_set1_epi8(1)));
    }
#endif
#if defined(__AVX2__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<U16>(
            _mm256_maddubs_epi16(reinterpret_cast<__m256i>(fifteen), _mm256_set1_epi8(1)));
    }
#endif
#if defined(__SSSE3__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<U16>(_mm_maddubs_epi16(reinterpret_cast<__m128i>(fifteen), _mm_set1_epi8(1)));
    }
#endif
#if defined(__wasm_simd128__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<U16>(wasm_u16x8_extadd_pairwise_u8x16(reinterpret_cast<v128_t>(fifteen)));
    }
#endif
    return (fifteen & 0xFF) + (fifteen >> 8);
}

// t % 255 in each 16-bit lane, for t <= 509: one subtraction of 255 at most.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::U16 Remainder255(typename Vectors<Bytes>::U16 t)
{
    using U16 = typename Vectors<Bytes>::U16;
    using I16 = typename Vectors<Bytes>::I16;
    // With an unsigned minimum, the subtraction wraps to a larger value exactly when it
    // must not be taken.
#if defined(__AVX512BW__)
    if constexpr (Bytes == 64) {
        // A comparison into a mask and a masked subtraction: neither needs the port
        // that multiplies.
        const __m512i value = reinterpret_cast<__m512i>(t);
        return reinterpret_cast<U16>(
            _mm512_mask_sub_epi16(value, _mm512_cmpgt_epu16_mask(value, _mm512_set1_epi16(254)), value, _mm512_set1_epi16(255)));
    }
#endif
#if defined(__AVX2__)
    if constexpr (Bytes == 32) {
        const __m256i value = reinterpret_cast<__m256i>(t);
        return reinterpret_cast<U16>(_mm256_min_epu16(value, _mm256_sub_epi16(value, _mm256_set1_epi16(255))));
    }
#endif
#if defined(__SSE4_1__)
    if constexpr (Bytes == 16) {
        const __m128i value = reinterpret_cast<__m128i>(t);
        return reinterpret_cast<U16>(_mm_min_epu16(value, _mm_sub_epi16(value, _mm_set1_epi16(255))));
    }
#endif
#if defined(__wasm_simd128__)
    if constexpr (Bytes == 16) {
        const v128_t value = reinterpret_cast<v128_t>(t);
        return reinterpret_cast<U16>(wasm_u16x8_min(value, wasm_i16x8_sub(value, wasm_i16x8_splat(255))));
    }
#endif
    // The values are below 2^15, so a signed comparison is exact.
    return t - (reinterpret_cast<U16>(reinterpret_cast<I16>(t) > 254) & 255);
}

// Each 32-bit lane shifted right by `Shift` bits (8 or 16), zeros coming in. Where there
// is a byte shuffle it does the shift: shuffles leave the ports that multiply to the
// multiplications.
template <int Bytes, int Shift>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::U32 ShiftLanesRight(typename Vectors<Bytes>::U32 v)
{
    static_assert(Shift == 8 || Shift == 16, "a shift by whole bytes");
    [[maybe_unused]] typedef typename Vectors<Bytes>::U32 U32;
    [[maybe_unused]] constexpr char z = -1;  // a zero byte
    [[maybe_unused]] constexpr char b = Shift / 8;
#if defined(__AVX512BW__)
    if constexpr (Bytes == 64) {
        const __m512i shuffle = _mm512_set4_epi32(
            static_cast<int>(Bytes4(12 + b, 13 + b, b == 1 ? 15 : z, z)), static_cast<int>(Bytes4(8 + b, 9 + b, b == 1 ? 11 : z, z)),
            static_cast<int>(Bytes4(4 + b, 5 + b, b == 1 ? 7 : z, z)), static_cast<int>(Bytes4(b, 1 + b, b == 1 ? 3 : z, z)));
        return reinterpret_cast<U32>(_mm512_shuffle_epi8(reinterpret_cast<__m512i>(v), shuffle));
    }
#endif
#if defined(__AVX2__)
    if constexpr (Bytes == 32) {
        const __m256i shuffle = _mm256_setr_epi8(b, 1 + b, b == 1 ? 3 : z, z, 4 + b, 5 + b, b == 1 ? 7 : z, z, 8 + b, 9 + b,
                                                 b == 1 ? 11 : z, z, 12 + b, 13 + b, b == 1 ? 15 : z, z, b, 1 + b,
                                                 b == 1 ? 3 : z, z, 4 + b, 5 + b, b == 1 ? 7 : z, z, 8 + b, 9 + b,
                                                 b == 1 ? 11 : z, z, 12 + b, 13 + b, b == 1 ? 15 : z, z);
        return reinterpret_cast<U32>(_mm256_shuffle_epi8(reinterpret_cast<__m256i>(v), shuffle));
    }
#endif
    return v >> Shift;
}

// Lane by lane, the lower 16 bits of `low` and the upper 16 bits of `high`.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::U32 JoinHalves(typename Vectors<Bytes>::U32 low,
                                                             typename Vectors<Bytes>::U32 high)
{
    [[maybe_unused]] typedef typename Vectors<Bytes>::U32 U32;
#if defined(__AVX2__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<U32>(_mm256_blend_epi16(reinterpret_cast<__m256i>(low), reinterpret_cast<__m256i>(high), 0xAA));
    }
#endif
#if defined(__SSE4_1__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<U32>(_mm_blend_epi16(reinterpret_cast<__m128i>(low), reinterpret_cast<__m128i>(high), 0xAA));
    }
#endif
    return (low & 0xFFFFu) | (high & 0xFFFF0000u);
}

// The doubles of `low` (lanes 0 .. n/2 - 1) and `high` (the rest) truncated toward zero,
// as n 32-bit lanes. A double outside the 32-bit range gives an unspecified lane.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::I32 TruncateToInt32(typename Vectors<Bytes>::F64 low,
                                                                  typename Vectors<Bytes>::F64 high)
{
    using I32 = typename Vectors<Bytes>::I32;
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) {
        // The zeroing forms, and a plain shuffle to join the halves: GCC 12 warns about the
        // undefined source operands of the plain forms.
        typedef std::int32_t HalfI32 __attribute__((vector_size(32)));
        const auto lowWords = reinterpret_cast<HalfI32>(_mm512_maskz_cvttpd_epi32(0xFF, reinterpret_cast<__m512d>(low)));
        const auto highWords =
            reinterpret_cast<HalfI32>(_mm512_maskz_cvttpd_epi32(0xFF, reinterpret_cast<__m512d>(high)));
        return __builtin_shufflevector(lowWords, highWords, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
#endif
#if defined(__AVX__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<I32>(_mm256_set_m128i(_mm256_cvttpd_epi32(reinterpret_cast<__m256d>(high)),
                                                      _mm256_cvttpd_epi32(reinterpret_cast<__m256d>(low))));
    }
#endif
#if defined(__SSE2__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<I32>(_mm_unpacklo_epi64(_mm_cvttpd_epi32(reinterpret_cast<__m128d>(low)),
                                                        _mm_cvttpd_epi32(reinterpret_cast<__m128d>(high))));
    }
#endif
#if defined(__wasm_simd128__)
    if constexpr (Bytes == 16) {
        // The saturating conversions: defined for every double.
        return reinterpret_cast<I32>(wasm_i64x2_shuffle(wasm_i32x4_trunc_sat_f64x2_zero(reinterpret_cast<v128_t>(low)),
                                                        wasm_i32x4_trunc_sat_f64x2_zero(reinterpret_cast<v128_t>(high)), 0, 2));
    }
#endif
    // Plain vector code: clamped first, so that every conversion is defined.
    using F64 = typename Vectors<Bytes>::F64;
    constexpr int half = Vectors<Bytes>::doubles;
    const auto clamp = [](F64 v) {
        v = v < -2147483648.0 ? F64{} - 2147483648.0 : v;
        v = v > 2147483647.0 ? F64{} + 2147483647.0 : v;
        return v == v ? v : F64{};
    };
    const F64 lowClamped = clamp(low);
    const F64 highClamped = clamp(high);
    I32 result{};
    for (int k = 0; k < half; ++k) {
        result[k] = static_cast<std::int32_t>(lowClamped[k]);
        result[half + k] = static_cast<std::int32_t>(highClamped[k]);
    }
    return result;
}

// The top bit of lane k set exactly when bit 31 - counts[k] of bits[k] is set (the top
// bit of bits[k] << counts[k]), for counts in 0..31; other counts give any value.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::I32 BitToTop(typename Vectors<Bytes>::U32 bits,
                                                           typename Vectors<Bytes>::I32 counts)
{
    using I32 = typename Vectors<Bytes>::I32;
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) {
        return reinterpret_cast<I32>(
            _mm512_maskz_sllv_epi32(0xFFFF, reinterpret_cast<__m512i>(bits), reinterpret_cast<__m512i>(counts)));
    }
#endif
#if defined(__AVX2__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<I32>(_mm256_sllv_epi32(reinterpret_cast<__m256i>(bits), reinterpret_cast<__m256i>(counts)));
    }
    if constexpr (Bytes == 16) {
        return reinterpret_cast<I32>(_mm_sllv_epi32(reinterpret_cast<__m128i>(bits), reinterpret_cast<__m128i>(counts)));
    }
#endif
#if defined(__SSE2__)
    if constexpr (Bytes == 16) {
        // No shift by a count per lane: 2^(31 - count) built as a float's exponent and
        // converted (2^31 and counts out of range convert to 0x80000000, by the
        // instruction's definition), then tested.
        const __m128i exponent = _mm_slli_epi32(_mm_sub_epi32(_mm_set1_epi32(127 + 31), reinterpret_cast<__m128i>(counts)), 23);
        const __m128i bit = _mm_cvttps_epi32(_mm_castsi128_ps(exponent));
        return reinterpret_cast<I32>(_mm_cmpeq_epi32(_mm_and_si128(reinterpret_cast<__m128i>(bits), bit), bit));
    }
#endif
#if defined(__wasm_simd128__)
    if constexpr (Bytes == 16) {
        // The same construction of 2^(31 - count), with the saturating conversion.
        const v128_t exponent = wasm_i32x4_shl(wasm_i32x4_sub(wasm_i32x4_splat(127 + 31), reinterpret_cast<v128_t>(counts)), 23);
        const v128_t bit = wasm_u32x4_trunc_sat_f32x4(exponent);
        return reinterpret_cast<I32>(wasm_i32x4_eq(wasm_v128_and(reinterpret_cast<v128_t>(bits), bit), bit));
    }
#endif
    // Plain vector code: counts outside 0..31 taken modulo 32, so that every shift is
    // defined.
    using U32 = typename Vectors<Bytes>::U32;
    return reinterpret_cast<I32>(bits << (reinterpret_cast<U32>(counts) & 31));
}

// Lane by lane, `ifSet` where `mask` has its top bit set and `ifClear` elsewhere.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::I32 SelectByTop(typename Vectors<Bytes>::I32 mask,
                                                              typename Vectors<Bytes>::I32 ifSet,
                                                              typename Vectors<Bytes>::I32 ifClear)
{
    using I32 = typename Vectors<Bytes>::I32;
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) {
        return reinterpret_cast<I32>(_mm512_mask_blend_epi32(
            _mm512_cmplt_epi32_mask(reinterpret_cast<__m512i>(mask), _mm512_setzero_si512()),
            reinterpret_cast<__m512i>(ifClear), reinterpret_cast<__m512i>(ifSet)));
    }
#endif
#if defined(__AVX__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<I32>(_mm256_blendv_ps(reinterpret_cast<__m256>(ifClear), reinterpret_cast<__m256>(ifSet),
                                                      reinterpret_cast<__m256>(mask)));
    }
#endif
#if defined(__SSE4_1__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<I32>(_mm_blendv_ps(reinterpret_cast<__m128>(ifClear), reinterpret_cast<__m128>(ifSet),
                                                   reinterpret_cast<__m128>(mask)));
    }
#endif
    const I32 set = mask >> 31;
    return (ifSet & set) | (ifClear & ~set);
}

// Lane by lane, `ifSet` where `mask` (a comparison's result: every bit of a lane set or
// none) is set and `ifClear` elsewhere; the doubles' bits are moved, never rounded.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::F64 SelectDoubles(typename Vectors<Bytes>::I64 mask,
                                                                typename Vectors<Bytes>::F64 ifSet,
                                                                typename Vectors<Bytes>::F64 ifClear)
{
    using I64 = typename Vectors<Bytes>::I64;
    using F64 = typename Vectors<Bytes>::F64;
#if defined(__AVX512DQ__)
    if constexpr (Bytes == 64) {
        return reinterpret_cast<F64>(_mm512_mask_blend_pd(_mm512_movepi64_mask(reinterpret_cast<__m512i>(mask)),
                                                          reinterpret_cast<__m512d>(ifClear), reinterpret_cast<__m512d>(ifSet)));
    }
#endif
#if defined(__AVX__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<F64>(_mm256_blendv_pd(reinterpret_cast<__m256d>(ifClear), reinterpret_cast<__m256d>(ifSet),
                                                      reinterpret_cast<__m256d>(mask)));
    }
#endif
#if defined(__SSE4_1__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<F64>(
            _mm_blendv_pd(reinterpret_cast<__m128d>(ifClear), reinterpret_cast<__m128d>(ifSet), reinterpret_cast<__m128d>(mask)));
    }
#endif
#if defined(__wasm_simd128__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<F64>(wasm_v128_bitselect(reinterpret_cast<v128_t>(ifSet), reinterpret_cast<v128_t>(ifClear),
                                                         reinterpret_cast<v128_t>(mask)));
    }
#endif
    return reinterpret_cast<F64>((reinterpret_cast<I64>(ifSet) & mask) | (reinterpret_cast<I64>(ifClear) & ~mask));
}

// The 32-bit masks (every bit of a lane set or none) of lanes 0 .. n/2 - 1 (`Half` 0) or
// n/2 .. n - 1 (`Half` 1) as masks of 64-bit lanes: each lane's word twice.
template <int Bytes, int Half>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::I64 WidenMask(typename Vectors<Bytes>::I32 mask)
{
    using I64 = typename Vectors<Bytes>::I64;
    constexpr int h = Half * Vectors<Bytes>::doubles;
    if constexpr (Bytes == 16) {
        return reinterpret_cast<I64>(__builtin_shufflevector(mask, mask, h, h, h + 1, h + 1));
    } else if constexpr (Bytes == 32) {
        return reinterpret_cast<I64>(
            __builtin_shufflevector(mask, mask, h, h, h + 1, h + 1, h + 2, h + 2, h + 3, h + 3));
    } else {
        return reinterpret_cast<I64>(__builtin_shufflevector(mask, mask, h, h, h + 1, h + 1, h + 2, h + 2, h + 3,
                                                             h + 3, h + 4, h + 4, h + 5, h + 5, h + 6, h + 6,
                                                             h + 7, h + 7));
    }
}

// Lane k: -1 where bit columns[k] of rows[cellRows[k]] is set, 0 elsewhere, for the 16
// words of `rows` (a map's row masks), rows in 0..15 and columns in 0..15.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::I32 RowBits(const std::uint32_t* rows,
                                                          typename Vectors<Bytes>::I32 cellRows,
                                                          typename Vectors<Bytes>::I32 columns)
{
    using U32 = typename Vectors<Bytes>::U32;
    using I32 = typename Vectors<Bytes>::I32;
    if constexpr (Bytes == 64 && fastLanePermutation<64>) {
        // All 16 rows are one vector.
        const U32 words = PermuteLanes<64>(Load<U32>(rows), reinterpret_cast<U32>(cellRows));
        return -reinterpret_cast<I32>((words >> reinterpret_cast<U32>(columns)) & 1u);
    } else if constexpr (Bytes == 32 && fastLanePermutation<32>) {
        // Rows 0..7 and 8..15 from two vectors.
        const U32 low = PermuteLanes<32>(Load<U32>(rows), reinterpret_cast<U32>(cellRows));
        const U32 high = PermuteLanes<32>(Load<U32>(rows + 8), reinterpret_cast<U32>(cellRows));
        const I32 upper = cellRows > 7;
        const U32 words = (high & reinterpret_cast<U32>(upper)) | (low & ~reinterpret_cast<U32>(upper));
        return -reinterpret_cast<I32>((words >> reinterpret_cast<U32>(columns)) & 1u);
    } else if constexpr (Bytes == 16) {
        // No permutation of lanes by a vector: one row at a time, the four bits gathered
        // in a word and turned into lanes by a table (filling the lanes one by one would
        // have the vector wait for four separate stores).
        static constexpr std::int32_t masks[16][4] = {
            {0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},   {0, 0, -1, 0},   {-1, 0, -1, 0},
            {0, -1, -1, 0}, {-1, -1, -1, 0}, {0, 0, 0, -1},   {-1, 0, 0, -1},   {0, -1, 0, -1},  {-1, -1, 0, -1},
            {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1},
        };
        const I32 cells = cellRows * 16 + columns;
#if defined(__SSE2__)
        const __m128i lanes = reinterpret_cast<__m128i>(cells);
        const unsigned cell[4] = {static_cast<unsigned>(_mm_extract_epi16(lanes, 0)),
                                  static_cast<unsigned>(_mm_extract_epi16(lanes, 2)),
                                  static_cast<unsigned>(_mm_extract_epi16(lanes, 4)),
                                  static_cast<unsigned>(_mm_extract_epi16(lanes, 6))};
#elif defined(__wasm_simd128__)
        const v128_t lanes = reinterpret_cast<v128_t>(cells);
        const unsigned cell[4] = {static_cast<unsigned>(wasm_i32x4_extract_lane(lanes, 0)),
                                  static_cast<unsigned>(wasm_i32x4_extract_lane(lanes, 1)),
                                  static_cast<unsigned>(wasm_i32x4_extract_lane(lanes, 2)),
                                  static_cast<unsigned>(wasm_i32x4_extract_lane(lanes, 3))};
#else
        const unsigned cell[4] = {static_cast<unsigned>(cells[0]), static_cast<unsigned>(cells[1]),
                                  static_cast<unsigned>(cells[2]), static_cast<unsigned>(cells[3])};
#endif
        unsigned bits = 0;
        for (int k = 0; k < 4; ++k) {
            bits |= (rows[cell[k] >> 4] >> (cell[k] & 15) & 1u) << k;
        }
        return Load<I32>(masks[bits]);
    } else {
        I32 bits{};
        for (int k = 0; k < Vectors<Bytes>::words; ++k) {
            bits[k] = -static_cast<std::int32_t>(rows[cellRows[k]] >> columns[k] & 1u);
        }
        return bits;
    }
}

// Lane by lane, 64-bit masks (every bit of a lane set or none) of `low` and then of
// `high` as 32-bit masks: WidenMask the other way.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::I32 NarrowMasks(typename Vectors<Bytes>::I64 low,
                                                              typename Vectors<Bytes>::I64 high)
{
    using I32 = typename Vectors<Bytes>::I32;
    const I32 a = reinterpret_cast<I32>(low);
    const I32 b = reinterpret_cast<I32>(high);
    if constexpr (Bytes == 16) {
        return __builtin_shufflevector(a, b, 0, 2, 4, 6);
    } else if constexpr (Bytes == 32) {
        return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    } else {
        return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    }
}

// |v| lane by lane: the sign bit cleared, as fabs does.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::F64 Abs(typename Vectors<Bytes>::F64 v)
{
    using I64 = typename Vectors<Bytes>::I64;
    using F64 = typename Vectors<Bytes>::F64;
    return reinterpret_cast<F64>(reinterpret_cast<I64>(v) & 0x7FFFFFFFFFFFFFFFll);
}

// Whether Floor is one instruction here.
template <int Bytes>
constexpr bool fastFloor =
#if defined(__AVX512F__)
    Bytes == 64 ||
#endif
#if defined(__AVX__)
    Bytes == 32 ||
#endif
#if defined(__SSE4_1__) || defined(__wasm_simd128__)
    Bytes == 16 ||
#endif
    false;

// Whether TruncateToInt32 turns every NaN and every double outside the 32-bit range into
// 0x80000000 (x86's conversions do; WebAssembly's saturate, and turn a NaN into 0).
template <int Bytes>
constexpr bool truncationFlagsInvalid =
#if defined(__AVX512F__)
    Bytes == 64 ||
#endif
#if defined(__AVX__)
    Bytes == 32 ||
#endif
#if defined(__SSE2__)
    Bytes == 16 ||
#endif
    false;

// floor(v) lane by lane, exact for every double (a zero result may have either sign).
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::F64 Floor(typename Vectors<Bytes>::F64 v)
{
    using F64 = typename Vectors<Bytes>::F64;
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) {
        // The zeroing form: GCC 12 warns about the plain form's undefined source.
        return reinterpret_cast<F64>(
            _mm512_maskz_roundscale_pd(0xFF, reinterpret_cast<__m512d>(v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    }
#endif
#if defined(__AVX__)
    if constexpr (Bytes == 32) {
        return reinterpret_cast<F64>(_mm256_round_pd(reinterpret_cast<__m256d>(v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    }
#endif
#if defined(__SSE4_1__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<F64>(_mm_round_pd(reinterpret_cast<__m128d>(v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    }
#endif
#if defined(__wasm_simd128__)
    if constexpr (Bytes == 16) {
        return reinterpret_cast<F64>(wasm_f64x2_floor(reinterpret_cast<v128_t>(v)));
    }
#endif
    // Adding and taking away 2^52 with the sign of v rounds v to a whole number (the
    // processor's rounding to nearest), one too many where that rounded up. From 2^52 on
    // every double is whole already; NaNs and infinities pass through as well.
    using I64 = typename Vectors<Bytes>::I64;
    const F64 magnitude = Abs<Bytes>(v);
    const F64 shift = reinterpret_cast<F64>((reinterpret_cast<I64>(v) & (-0x7FFFFFFFFFFFFFFFll - 1)) |
                                            reinterpret_cast<I64>(F64{} + 4503599627370496.0));
    const F64 rounded = (v + shift) - shift;
    const F64 whole = SelectDoubles<Bytes>(rounded > v, rounded - 1.0, rounded);
    return SelectDoubles<Bytes>(magnitude < 4503599627370496.0, whole, v);
}

// Lane k: -1 where bit index[k] of words[k] is set, 0 elsewhere, for indices in 0..15.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::I32 BitAt(typename Vectors<Bytes>::U32 words,
                                                        typename Vectors<Bytes>::I32 index)
{
    using U32 = typename Vectors<Bytes>::U32;
    using I32 = typename Vectors<Bytes>::I32;
#if defined(__SSE2__) && !defined(__AVX2__)
    if constexpr (Bytes == 16) {
        // No shift by a count per lane: 2^index built as a float's exponent and converted.
        const __m128i bit = _mm_cvttps_epi32(
            _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(reinterpret_cast<__m128i>(index), _mm_set1_epi32(127)), 23)));
        return reinterpret_cast<I32>(_mm_cmpeq_epi32(_mm_and_si128(reinterpret_cast<__m128i>(words), bit), bit));
    }
#endif
#if defined(__wasm_simd128__)
    if constexpr (Bytes == 16) {
        const v128_t bit = wasm_u32x4_trunc_sat_f32x4(
            wasm_i32x4_shl(wasm_i32x4_add(reinterpret_cast<v128_t>(index), wasm_i32x4_splat(127)), 23));
        return reinterpret_cast<I32>(wasm_i32x4_eq(wasm_v128_and(reinterpret_cast<v128_t>(words), bit), bit));
    }
#endif
    return -reinterpret_cast<I32>((words >> reinterpret_cast<U32>(index)) & 1u);
}

// Lane k: table[index[k]], for the 32 words of `table` and indices in 0..31.
template <int Bytes>
RAYCAST_LANES_INLINE typename Vectors<Bytes>::U32 Lookup32(const std::uint32_t* table,
                                                           typename Vectors<Bytes>::I32 index)
{
    using U32 = typename Vectors<Bytes>::U32;
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) {
        // Bit 4 of the index picks the second 16 words.
        return reinterpret_cast<U32>(_mm512_permutex2var_epi32(_mm512_loadu_si512(table), reinterpret_cast<__m512i>(index),
                                                               _mm512_loadu_si512(table + 16)));
    }
#endif
    if constexpr (Bytes == 32 && fastLanePermutation<32>) {
        const U32 at = reinterpret_cast<U32>(index);
        const U32 quarter[4] = {PermuteLanes<32>(Load<U32>(table), at), PermuteLanes<32>(Load<U32>(table + 8), at),
                                PermuteLanes<32>(Load<U32>(table + 16), at), PermuteLanes<32>(Load<U32>(table + 24), at)};
        const U32 second = reinterpret_cast<U32>((index & 8) != 0);
        const U32 upper = reinterpret_cast<U32>((index & 16) != 0);
        const U32 low = (quarter[1] & second) | (quarter[0] & ~second);
        const U32 high = (quarter[3] & second) | (quarter[2] & ~second);
        return (high & upper) | (low & ~upper);
    } else if constexpr (Bytes == 16) {
#if defined(__SSE2__)
        const __m128i lanes = reinterpret_cast<__m128i>(index);
        return reinterpret_cast<U32>(_mm_set_epi32(static_cast<int>(table[_mm_extract_epi16(lanes, 6)]),
                                                   static_cast<int>(table[_mm_extract_epi16(lanes, 4)]),
                                                   static_cast<int>(table[_mm_extract_epi16(lanes, 2)]),
                                                   static_cast<int>(table[_mm_extract_epi16(lanes, 0)])));
#elif defined(__wasm_simd128__)
        const v128_t lanes = reinterpret_cast<v128_t>(index);
        return reinterpret_cast<U32>(wasm_u32x4_make(table[wasm_i32x4_extract_lane(lanes, 0)], table[wasm_i32x4_extract_lane(lanes, 1)],
                                                     table[wasm_i32x4_extract_lane(lanes, 2)], table[wasm_i32x4_extract_lane(lanes, 3)]));
#endif
    }
    U32 words{};
    for (int k = 0; k < Vectors<Bytes>::words; ++k) {
        words[k] = table[index[k]];
    }
    return words;
}

}  // namespace
}  // namespace lanes
