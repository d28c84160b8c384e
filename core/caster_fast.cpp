// CastFrame: the cells of the plain column-by-column cast (CastFramePlain), bit for bit,
// with less work per column.
//
// Every value that decides a cell is computed with the same operations in the same order
// as in the plain cast; what changes is the work around them:
// - The relative angles, and their cosines, are the same in every frame: they are kept in
//   a table, computed the plain way, and recomputed only when the field of view changes.
// - The map test of the grid walks and the floors that only pick a cell are done without
//   library calls: floor(v) lies in 0..15 exactly when 0 <= v < 16.
// - A slice's pattern row, trunc((j - top) * (1 / H) * 64) >> 2, equals
//   (int)((j - top) * (16 / H)) whenever the slice is less than 2^30 rows high (scaling by
//   a power of two commutes with the rounding, and no clamp applies). The rays only
//   describe each column's slice; a painter then writes the cells, row by row with wide
//   vectors where the processor has them. Taller slices are worked out row by row with
//   the plain steps.

// First, so that it governs how everything below is compiled.
#include "core/exact_arithmetic.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/caster_fast_internal.h"
#include "core/correctly_rounded_trig.h"
#include "core/fast_kernels.h"
#include "core/fast_path.h"
#include "core/ray_walk.h"
#include "core/raycaster.h"

namespace {

// floor(x) for the values the caster floors (exact for every double; the sign of a zero
// result may differ, which no caller can observe).
inline double Floor(double x)
{
    if (std::fabs(x) < 4503599627370496.0) {
        const double whole = static_cast<double>(static_cast<std::int64_t>(x));
        return whole > x ? whole - 1.0 : whole;
    }
    return x;  // already whole, infinite or NaN
}

// IsBlocked, without the floors: floor(x / 64) lies in 0..15 exactly when 0 <= x / 64 < 16
// (and a NaN fails both tests).
inline bool Blocked(const WorldMap& map, double x, double y)
{
    const double cx = x * 0.015625;
    const double cy = y * 0.015625;
    if (!(cx >= 0.0 && cy >= 0.0 && cx < 16.0 && cy < 16.0)) {
        return true;
    }
    return (map[static_cast<int>(cy)] >> static_cast<int>(cx) & 1u) != 0;
}

// Bit 31 - r set when pattern row r of pattern p leaves the cells of pattern column k
// empty.
struct EmptyPatternRows {
    std::uint32_t rows[2][16];
};

const EmptyPatternRows& PatternRows()
{
    static const EmptyPatternRows table = [] {
        EmptyPatternRows masks{};
        for (int pattern = 0; pattern < 2; ++pattern) {
            for (int column = 0; column < 16; ++column) {
                for (int r = 0; r < 16; ++r) {
                    if ((wallPatterns[pattern][15 - r] >> column & 1u) != 0) {
                        masks.rows[pattern][column] |= 0x80000000u >> r;
                    }
                }
            }
        }
        return masks;
    }();
    return table;
}

// Row-reversed masks of the rows j with j % period == phase, for rows 0..31 and 32..63.
struct StippleMasks {
    std::uint32_t rows[5][4][2];
};

constexpr StippleMasks MakeStippleMasks()
{
    StippleMasks masks{};
    for (int period = 2; period <= 4; ++period) {
        for (int phase = 0; phase < period; ++phase) {
            for (int j = phase; j < fastcast::viewMaskRows; j += period) {
                masks.rows[period][phase][j / 32] |= 0x80000000u >> (j % 32);
            }
        }
    }
    return masks;
}

constexpr StippleMasks stippleMasks = MakeStippleMasks();

// Sets the cells of column i in the rows of a row-reversed mask half to `value` (or to
// the template's cell).
template <typename CellValue>
void SetRows(std::uint32_t rows, int half, int i, std::int32_t* cells, CellValue value)
{
    for (; rows != 0; rows &= rows - 1) {
        const int j = half * 32 + 31 - std::countr_zero(rows);
        const std::size_t index = static_cast<std::size_t>(j) * frameColumns + i;
        cells[index] = value(index);
    }
}

void PaintSlicesPortable(const fastcast::Slices& slices, const std::int32_t* templateCells, std::int32_t* cells)
{
    std::memcpy(cells, templateCells, frameCells * sizeof(std::int32_t));
    for (int i = 0; i < frameColumns; ++i) {
        const std::uint32_t emptyRows = slices.emptyPatternRows[i];
        const double scaled = slices.scaled[i];
        const int topRow = slices.topRow[i];
        std::int32_t* cell = &cells[static_cast<std::size_t>(slices.first[i]) * frameColumns + i];
        for (int j = slices.first[i]; j <= slices.lastRow[i]; ++j, cell += frameColumns) {
            const int r = static_cast<int>(static_cast<double>(j - topRow) * scaled);
            const std::int32_t old = *cell;
            *cell = (emptyRows << r) >> 31 != 0 ? old : cellWall;
        }
        // The stipple's rows keep the template; the rows of a slice too tall for the
        // formula are painted as worked out.
        for (int half = 0; half < 2; ++half) {
            SetRows(slices.stippleRows[half][i], half, i, cells,
                    [&](std::size_t index) { return templateCells[index]; });
            SetRows(slices.paintedRows[half][i], half, i, cells, [](std::size_t) { return std::int32_t{cellWall}; });
        }
    }
}

fastcast::PaintSlices ActivePainter()
{
    const VectorKernels* vector = ActiveVectorKernels();
    return vector != nullptr ? vector->paint : PaintSlicesPortable;
}

}  // namespace

void Raycaster::CastFrame()
{
    // A frame row holds 128 columns and the view at most 64 rows: other shapes of the
    // view take the plain cast.
    if (columns != frameColumns || viewRows < 1 || viewRows > fastcast::viewMaskRows + 1) {
        CastFramePlain(nullptr);
        return;
    }

    const double* relativeCosines = RelativeCosines();
    const EmptyPatternRows& patternRows = PatternRows();
    fastcast::Slices slices;

    // The rays' sines and cosines all at once, two by two.
    double rayAngles[frameColumns];
    double sines[frameColumns];
    double cosines[frameColumns];
    rayAngles[0] = -halfFov + heading;
    for (int i = 1; i < frameColumns; ++i) {
        rayAngles[i] = rayAngles[i - 1] + angleStep;
    }
    correctly_rounded::SinCos(rayAngles, frameColumns, sines, cosines);

    double a = -halfFov + heading;
    double prevSide = -1.0;
    double prevDist = 0.0;
    const auto blocked = [this](double x, double y) { return Blocked(map, x, y); };
    const auto floor = [](double x) { return Floor(x); };

    for (int i = 0; i < frameColumns; ++i) {
        slices.first[i] = 0;
        slices.lastRow[i] = -1;
        slices.topRow[i] = 0;
        slices.scaled[i] = 0.0;
        slices.sliceRowAtZero[i] = 0.0;
        slices.emptyPatternRows[i] = 0;
        slices.stippleRows[0][i] = 0;
        slices.stippleRows[1][i] = 0;
        slices.paintedRows[0][i] = 0;
        slices.paintedRows[1][i] = 0;

        const caster::RayHit ray = caster::WalkRay(*this, a, sines[i], cosines[i], floor, blocked);
        const double perp = ray.dist * relativeCosines[i];
        const bool edge = caster::IsEdge(i, ray.side, perp, prevSide, prevDist);
        prevSide = ray.side;
        prevDist = perp;
        a = a + angleStep;
        if (edge) {
            continue;
        }

        const caster::SliceRows slice = caster::SliceOf(*this, perp, floor);
        if (!(slice.rowStart < slice.rowLimit)) {
            continue;
        }
        const double height = slice.height;
        const double top = slice.top;

        // floor(h / 64) < 0 or > 15 exactly when h / 64 < 0 or >= 16; fmod(cell row, 2)
        // is nonzero for an odd row and for a row with no finite value.
        const double cellX = ray.hitX * 0.015625;
        const bool besideMap = cellX < 0.0 || cellX >= 16.0;
        const int pattern = besideMap && std::fmod(Floor(ray.hitY * 0.015625), 2.0) != 0.0 ? 1 : 0;
        const std::uint32_t emptyRows = patternRows.rows[pattern][(ray.tex / 4) & 15];
        const int period = caster::StipplePeriod(perp);
        const int first = static_cast<int>(slice.rowStart);
        const int limit = static_cast<int>(slice.rowLimit);

        if (height >= 1.0 && height < 1073741824.0) {
            // The slice's top row is a whole number above -2^30, and row j lies j - top
            // rows into the slice.
            slices.first[i] = first;
            slices.lastRow[i] = limit - 1;
            slices.topRow[i] = static_cast<int>(top);
            slices.sliceRowAtZero[i] = -top;
            slices.scaled[i] = (1.0 / height) * 16.0;
            slices.emptyPatternRows[i] = emptyRows;
            if (period != 0) {
                slices.stippleRows[0][i] = stippleMasks.rows[period][i % period][0];
                slices.stippleRows[1][i] = stippleMasks.rows[period][i % period][1];
            }
        } else {
            for (int j = first; j < limit; ++j) {
                const int r = caster::PatternRow(j - top, height);
                if ((emptyRows << r) >> 31 == 0 && !caster::StippledInPeriod(period, j, i)) {
                    slices.paintedRows[j / 32][i] |= 0x80000000u >> (j % 32);
                }
            }
        }
    }

    ActivePainter()(slices, templateFrame.data(), frame.data());
}

const double* Raycaster::RelativeCosines()
{
    RelativeCosineTable& table = relativeCosineTable;
    if (!table.valid || std::memcmp(&table.halfFov, &halfFov, sizeof(double)) != 0 ||
        std::memcmp(&table.angleStep, &angleStep, sizeof(double)) != 0) {
        double rel = -halfFov;
        for (int i = 0; i < frameColumns; ++i) {
            table.cosine[i] = correctly_rounded::Cos(rel);
            rel = rel + angleStep;
        }
        table.halfFov = halfFov;
        table.angleStep = angleStep;
        table.valid = true;
    }
    return table.cosine;
}
