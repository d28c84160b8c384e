// AVX2 versions of the fast drawing's cell-row kernels: eight screen columns per step.
//
// Only the functions below are compiled for AVX2 (through target attributes, so that the
// rest of the program keeps the baseline instruction set), and they are only called when
// the processor reports AVX2.

#include "core/draw_fast_internal.h"

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))

#include <immintrin.h>

namespace fastdraw {
namespace {

#define RAYCAST_AVX2 __attribute__((target("avx2")))

constexpr int lanes = BandLayout::laneCount;

// Vector constants as memory operands: the jumps to the draws of each row of a group,
// each lane the same. (Every vector access here is an unaligned one: the stack of a
// 32-bit Windows thread is not always aligned the way the compiler assumes.)
struct alignas(32) LaneWords {
    std::uint32_t lane[lanes];
};

struct RowDrawJumps {
    LaneWords multiplier[3];
    LaneWords increment[3];
};

constexpr LaneWords Broadcast(std::uint32_t word)
{
    LaneWords words{};
    for (std::uint32_t& lane : words.lane) {
        lane = word;
    }
    return words;
}

struct alignas(32) GroupDrawJumps {
    RowDrawJumps row[rowGroup];
};

constexpr GroupDrawJumps MakeGroupDrawJumps()
{
    GroupDrawJumps jumps{};
    for (int r = 0; r < rowGroup; ++r) {
        for (int k = 0; k < 3; ++k) {
            jumps.row[r].multiplier[k] = Broadcast(drawsAhead.multiplier[3 * r + k + 1]);
            jumps.row[r].increment[k] = Broadcast(drawsAhead.increment[3 * r + k + 1]);
        }
    }
    return jumps;
}

constexpr GroupDrawJumps groupDrawJumps = MakeGroupDrawJumps();

RAYCAST_AVX2 inline __m256i Load(const LaneWords& words)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words.lane));
}

RAYCAST_AVX2 inline __m256i LoadAt(const std::uint32_t* words)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
}

RAYCAST_AVX2 inline void StoreAt(std::uint32_t* words, __m256i value)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), value);
}

// One word per screen column of the band for the cell row `cells`: each chunk gathers its
// cells with one permutation and turns them into colours (wall cells get `wallColour`).
RAYCAST_AVX2 void CellRowWords(const std::int32_t* cells, std::uint32_t wallColour, const BandLayout& layout,
                               std::uint32_t* words)
{
    const auto colourOf = [](std::int32_t value, std::uint32_t wall) {
        return value == cellEmpty ? 0xFF000000u : value == cellWall ? wall : 0xFFFFFFFFu;
    };
    if (!layout.chunksFitLanes) {
        // Screens narrower than the frame: columns one by one.
        for (int x = 0; x < layout.count; ++x) {
            words[x] = colourOf(cells[layout.cellOf[x]], wallColour);
        }
        return;
    }
    // Cell values 0 and 1 index their colours, every other value (negative ones too, as
    // unsigned) the panel colour at index 2.
    const __m256i colours = _mm256_setr_epi32(static_cast<int>(0xFF000000u), static_cast<int>(wallColour),
                                              static_cast<int>(0xFFFFFFFFu), 0, 0, 0, 0, 0);
    const __m256i panelIndex = _mm256_set1_epi32(2);
    const int chunks = layout.count / lanes;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        const __m256i values = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + layout.chunkFirstCell[chunk])),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layout.laneOffset + chunk * lanes)));
        const __m256i colour = _mm256_permutevar8x32_epi32(colours, _mm256_min_epu32(values, panelIndex));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + chunk * lanes), colour);
    }
    for (int x = chunks * lanes; x < layout.count; ++x) {
        words[x] = colourOf(cells[layout.cellOf[x]], wallColour);
    }
}

RAYCAST_AVX2 void SolidCellRowAvx2(const std::int32_t* cells, std::uint32_t solidColour, const BandLayout& layout,
                                   const CellRowTarget& target, CellRowScratch& scratch, bool sameCells)
{
    if (!sameCells) {
        CellRowWords(cells, solidColour, layout, scratch.words);
    }
    const int whole = layout.count / lanes * lanes;
    for (int r = 0; r < target.rows; ++r) {
        std::uint32_t* row = target.Row(r);
        for (int x = 0; x < whole; x += lanes) {
            StoreAt(row + x, LoadAt(scratch.words + x));
        }
        for (int x = whole; x < layout.count; ++x) {
            row[x] = scratch.words[x];
        }
    }
}

// The colours of eight noise pixels from their three draws.
struct ColourConstants {
    __m256i draw15;
    __m256i greenDraw;
    __m256i byteOnes;
    __m256i modulus;
    __m256i opaque;
    __m256i upperHalfDown;   // byte shuffle: each word's upper 16 bits into its lower, zeros above
    __m256i greenIntoPlace;  // byte shuffle: each word's byte 2 into byte 1, zeros elsewhere

    RAYCAST_AVX2 ColourConstants()
        : draw15(_mm256_set1_epi32(0x7FFF7FFF)),
          greenDraw(_mm256_set1_epi32(0x7FFF0000)),
          byteOnes(_mm256_set1_epi8(1)),
          modulus(_mm256_set1_epi16(255)),
          opaque(_mm256_set1_epi32(static_cast<int>(0xFF000000u))),
          upperHalfDown(_mm256_setr_epi8(2, 3, -1, -1, 6, 7, -1, -1, 10, 11, -1, -1, 14, 15, -1, -1,
                                         2, 3, -1, -1, 6, 7, -1, -1, 10, 11, -1, -1, 14, 15, -1, -1)),
          greenIntoPlace(_mm256_setr_epi8(-1, 2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1,
                                          -1, 2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1))
    {
    }
};

RAYCAST_AVX2 inline __m256i ColoursFromDraws(const ColourConstants& k, __m256i first, __m256i second, __m256i third)
{
    // Each draw is bits 16..30 of its state, and v % 255 is (low byte + high byte) % 255
    // because 256 leaves 1. The red and blue draws share one 16-bit pair per pixel (red in
    // the upper half, where it belongs), green gets the upper half of another. Byte
    // shuffles rather than shifts move the halves, which leaves the multiplier ports to
    // the multiplications.
    const __m256i redBlue = _mm256_and_si256(_mm256_blend_epi16(_mm256_shuffle_epi8(third, k.upperHalfDown), first, 0xAA), k.draw15);
    __m256i redBlueSum = _mm256_maddubs_epi16(redBlue, k.byteOnes);
    // A sum is at most 382: one subtraction of 255 finishes the remainder, and the
    // unsigned minimum picks it exactly when it does not wrap.
    redBlueSum = _mm256_min_epu16(redBlueSum, _mm256_sub_epi16(redBlueSum, k.modulus));
    __m256i greenSum = _mm256_maddubs_epi16(_mm256_and_si256(second, k.greenDraw), k.byteOnes);
    greenSum = _mm256_min_epu16(greenSum, _mm256_sub_epi16(greenSum, k.modulus));
    return _mm256_or_si256(_mm256_or_si256(redBlueSum, _mm256_shuffle_epi8(greenSum, k.greenIntoPlace)), k.opaque);
}

// The draws of one row of a group.
struct RowJumps {
    const RowDrawJumps& jumps;

    // The colours of eight pixels whose columns stood at `state` at the top of the group;
    // `third` gets the state after the pixels' draws.
    RAYCAST_AVX2 __m256i Colours(const ColourConstants& k, __m256i state, __m256i& third) const
    {
        third = _mm256_add_epi32(_mm256_mullo_epi32(state, Load(jumps.multiplier[2])), Load(jumps.increment[2]));
        return ColoursFromDraws(
            k, _mm256_add_epi32(_mm256_mullo_epi32(state, Load(jumps.multiplier[0])), Load(jumps.increment[0])),
            _mm256_add_epi32(_mm256_mullo_epi32(state, Load(jumps.multiplier[1])), Load(jumps.increment[1])), third);
    }
};

// Sorts a cell row's chunks by their wall pixels. Each chunk goes on every list and only
// its own list grows, so that sorting needs no branch.
RAYCAST_AVX2 void SortChunks(int chunks, CellRowScratch& scratch)
{
    int plainCount = 0;
    int fullCount = 0;
    int mixedCount = 0;
    for (int chunk = 0; chunk < chunks; ++chunk) {
        // The top bit is set for the pixels that are not walls.
        const int plainLanes =
            _mm256_movemask_ps(_mm256_loadu_ps(reinterpret_cast<const float*>(scratch.words + chunk * lanes)));
        const int isPlain = plainLanes == 0xFF;
        const int isFull = plainLanes == 0;
        const auto column = static_cast<std::uint16_t>(chunk * lanes);
        scratch.plainChunks[plainCount] = column;
        scratch.fullChunks[fullCount] = column;
        scratch.mixedChunks[mixedCount] = column;
        plainCount += isPlain;
        fullCount += isFull;
        mixedCount += 1 - isPlain - isFull;
    }
    scratch.plainCount = plainCount;
    scratch.fullCount = fullCount;
    scratch.mixedCount = mixedCount;
}

// One screen row of a group whose columns stood at `states` at the group's top, `jump`
// holding that row's draws: the plain chunks are copied, the wall chunks coloured. In the
// group's last row the states move on past the group.
template <bool lastRow>
RAYCAST_AVX2 inline void NoiseRow(const ColourConstants& k, const CellRowScratch& scratch, const RowJumps& jump,
                                  std::uint32_t* states, std::uint32_t* row)
{
    const int plainCount = scratch.plainCount;
    for (int n = 0; n < plainCount; ++n) {
        const int x = scratch.plainChunks[n];
        StoreAt(row + x, LoadAt(scratch.words + x));
    }
    const int fullCount = scratch.fullCount;
    for (int n = 0; n < fullCount; ++n) {
        const int x = scratch.fullChunks[n];
        __m256i third;
        StoreAt(row + x, jump.Colours(k, LoadAt(states + x), third));
        if (lastRow) {
            StoreAt(states + x, third);
        }
    }
    const int mixedCount = scratch.mixedCount;
    for (int n = 0; n < mixedCount; ++n) {
        const int x = scratch.mixedChunks[n];
        // Blends on the top bit of each word: set where the pixel is no wall.
        const __m256 plain = _mm256_loadu_ps(reinterpret_cast<const float*>(scratch.words + x));
        const __m256i state = LoadAt(states + x);
        __m256i third;
        const __m256 colours = _mm256_castsi256_ps(jump.Colours(k, state, third));
        StoreAt(row + x, _mm256_castps_si256(_mm256_blendv_ps(colours, plain, plain)));
        if (lastRow) {
            StoreAt(states + x, _mm256_castps_si256(
                                    _mm256_blendv_ps(_mm256_castsi256_ps(third), _mm256_castsi256_ps(state), plain)));
        }
    }
}

RAYCAST_AVX2 void NoiseCellRowAvx2(const std::int32_t* cells, const BandLayout& layout, const CellRowTarget& target,
                                   std::uint32_t* states, CellRowScratch& scratch, bool sameCells)
{
    const int chunks = layout.count / lanes;
    if (!sameCells) {
        CellRowWords(cells, wallMarker, layout, scratch.words);
        SortChunks(chunks, scratch);
    }
    const ColourConstants k;
    for (int first = 0; first < target.rows; first += rowGroup) {
        const int groupRows = target.rows - first < rowGroup ? target.rows - first : rowGroup;
        for (int r = 0; r < groupRows; ++r) {
            std::uint32_t* const row = target.Row(first + r);
            const RowJumps jump{groupDrawJumps.row[r]};
            if (r + 1 < groupRows) {
                NoiseRow<false>(k, scratch, jump, states, row);
            } else {
                NoiseRow<true>(k, scratch, jump, states, row);
            }
        }
    }

    const std::uint32_t* words = scratch.words;
    for (int x = chunks * lanes; x < layout.count; ++x) {
        if (words[x] == wallMarker) {
            std::uint32_t state = states[x];
            for (int r = 0; r < target.rows; ++r) {
                target.Row(r)[x] = NoiseColour(state);
            }
            states[x] = state;
        } else {
            for (int r = 0; r < target.rows; ++r) {
                target.Row(r)[x] = words[x];
            }
        }
    }
}

#undef RAYCAST_AVX2

constexpr RowKernels avx2Kernels{SolidCellRowAvx2, NoiseCellRowAvx2};

}  // namespace

const RowKernels* Avx2RowKernels()
{
    return &avx2Kernels;
}

}  // namespace fastdraw

#else

namespace fastdraw {

const RowKernels* Avx2RowKernels()
{
    return nullptr;
}

}  // namespace fastdraw

#endif
