// CastFrame: the cells of the plain column-by-column cast (CastFramePlain), bit for bit,
// with less work per column.
//
// Every value that decides a cell is computed with the same operations in the same order
// as in the plain cast; what changes is the work around them:
// - The relative angles, and their cosines, are the same in every frame: they are kept in
//   a table, computed the plain way, and recomputed only when the field of view changes.
// - The map test of the grid walks and the floors that only pick a cell are done without
//   library calls: floor(v) lies in 0..15 exactly when 0 <= v < 16.
// - Where the processor has vectors, the rays of neighbouring columns walk side by side
//   in their lanes, and their slices are described there too (ray_walk_lanes.h); the
//   columns the lanes cannot describe take the steps below one by one.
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

#include "core/fast/caster_fast_internal.h"
#include "core/trig/correctly_rounded_trig.h"
#include "core/fast/fast_kernels.h"
#include "core/fast/fast_path.h"
#include "core/plain/ray_walk.h"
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

// The same masks column by column, for the vector kernels: [period 4, 3, 2][half][column].
struct StippleByColumn {
    std::uint32_t rows[3][2][frameColumns];
};

constexpr StippleByColumn MakeStippleByColumn()
{
    StippleByColumn masks{};
    for (int band = 0; band < 3; ++band) {
        const int period = 4 - band;
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i < frameColumns; ++i) {
                masks.rows[band][half][i] = stippleMasks.rows[period][i % period][half];
            }
        }
    }
    return masks;
}

constexpr StippleByColumn stippleByColumn = MakeStippleByColumn();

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

// Describes column i's slice from its hit (the column's slice stays empty for an edge or
// a slice with no rows in the view).
void DescribeColumn(const Raycaster& world, int i, const caster::RayHit& ray, double perp, bool edge,
                    fastcast::Slices& slices)
{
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
    if (edge) {
        return;
    }

    const caster::SliceRows slice = caster::SliceOf(world, perp, [](double x) { return Floor(x); });
    if (!(slice.rowStart < slice.rowLimit)) {
        return;
    }
    const double height = slice.height;
    const double top = slice.top;

    // floor(h / 64) < 0 or > 15 exactly when h / 64 < 0 or >= 16; fmod(cell row, 2)
    // is nonzero for an odd row and for a row with no finite value.
    const double cellX = ray.hitX * 0.015625;
    const bool besideMap = cellX < 0.0 || cellX >= 16.0;
    const int pattern = besideMap && std::fmod(Floor(ray.hitY * 0.015625), 2.0) != 0.0 ? 1 : 0;
    const std::uint32_t emptyRows = PatternRows().rows[pattern][(ray.tex / 4) & 15];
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

// The rays one at a time, for processors with no vector kernels.
void CastRaysOneByOne(const Raycaster& world, const double* rayAngles, const double* sines, const double* cosines,
                      const double* relativeCosines, fastcast::Slices& slices)
{
    double prevSide = -1.0;
    double prevDist = 0.0;
    const auto blocked = [&world](double x, double y) { return Blocked(world.map, x, y); };
    const auto floor = [](double x) { return Floor(x); };
    for (int i = 0; i < frameColumns; ++i) {
        const caster::RayHit ray = caster::WalkRay(world, rayAngles[i], sines[i], cosines[i], floor, blocked);
        const double perp = ray.dist * relativeCosines[i];
        const bool edge = caster::IsEdge(i, ray.side, perp, prevSide, prevDist);
        prevSide = ray.side;
        prevDist = perp;
        DescribeColumn(world, i, ray, perp, edge, slices);
    }
}

// The rays side by side in the vector kernels' lanes; the columns they leave over are
// described one by one from their hits.
void CastRaysInLanes(const Raycaster& world, const VectorKernels& kernels, fastcast::Rays& rays,
                     fastcast::Slices& slices)
{
    const auto floor = [](double x) { return Floor(x); };
    rays.posX = world.posX;
    rays.posY = world.posY;
    rays.halfTurn = world.halfTurn;
    rays.quarterTurn = world.quarterTurn;
    rays.threeQuarterTurn = world.threeQuarterTurn;
    rays.farDistance = world.farDistance;
    rays.projDist = world.projDist;
    rays.centreRow = world.centreRow;
    rays.viewRows = world.viewRows;
    rays.lineBelow = caster::FirstGridLine(world.posY, false, floor);
    rays.lineAbove = caster::FirstGridLine(world.posY, true, floor);
    rays.lineLeft = caster::FirstGridLine(world.posX, false, floor);
    rays.lineRight = caster::FirstGridLine(world.posX, true, floor);
    for (int c = 0; c < mapSize; ++c) {
        rays.mapColumns[c] = 0;
    }
    for (int r = 0; r < mapSize; ++r) {
        rays.map[r] = world.map[r];
        for (int c = 0; c < mapSize; ++c) {
            rays.mapColumns[c] |= (world.map[r] >> c & 1u) << r;
        }
    }
    rays.emptyPatternRows = PatternRows().rows;
    rays.stippleByColumn = stippleByColumn.rows;

    fastcast::ColumnHits hits;
    std::uint32_t leftOver[frameColumns / 32];
    kernels.cast(rays, slices, hits, leftOver);
    for (int word = 0; word < frameColumns / 32; ++word) {
        for (std::uint32_t bits = leftOver[word]; bits != 0; bits &= bits - 1) {
            const int i = word * 32 + std::countr_zero(bits);
            caster::RayHit ray;
            ray.side = hits.side[i] == 0.0 ? 0 : 1;
            ray.hitX = hits.hitX[i];
            ray.hitY = hits.hitY[i];
            ray.tex = caster::FaceOffset(ray.side, ray.hitX, ray.hitY, rays.sine[i], rays.cosine[i]);
            // The kernels leave over only columns they have found to be no edge.
            DescribeColumn(world, i, ray, hits.perp[i], false, slices);
        }
    }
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

    fastcast::Rays rays;
    rays.relativeCosine = RelativeCosines();
    // The rays' angles by repeated addition, and their sines and cosines all at once.
    rays.angle[0] = -halfFov + heading;
    for (int i = 1; i < frameColumns; ++i) {
        rays.angle[i] = rays.angle[i - 1] + angleStep;
    }
    correctly_rounded::SinCos(rays.angle, frameColumns, rays.sine, rays.cosine);

    fastcast::Slices slices;
    const VectorKernels* vector = ActiveVectorKernels();
    if (vector != nullptr && vector->cast != nullptr) {
        CastRaysInLanes(*this, *vector, rays, slices);
    } else {
        CastRaysOneByOne(*this, rays.angle, rays.sine, rays.cosine, rays.relativeCosine, slices);
    }
    if (vector != nullptr) {
        vector->paint(slices, templateFrame.data(), frame.data());
    } else {
        PaintSlicesPortable(slices, templateFrame.data(), frame.data());
    }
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
