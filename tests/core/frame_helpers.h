#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/raycaster.h"

// A world built from a sequence of its own, as the program builds its one world.
inline std::unique_ptr<Raycaster> MakeWorld()
{
    RandomGenerator random;
    return std::make_unique<Raycaster>(random);
}

inline void SetPose(Raycaster& world, double x, double y, double heading)
{
    world.posX = x;
    world.posY = y;
    world.heading = heading;
}

using ColumnHits = std::array<ColumnHit, frameColumns>;

// Casts the world's current pose and returns what each column hit.
inline ColumnHits CastWithHits(Raycaster& world)
{
    ColumnHits hits{};
    world.CastFramePlain(hits.data());
    return hits;
}

// The frame as 72 lines of digits, row 0 first.
inline std::vector<std::string> FrameRows(const CellFrame& frame)
{
    std::vector<std::string> rows;
    for (int row = 0; row < frameRows; ++row) {
        std::string text;
        for (int column = 0; column < frameColumns; ++column) {
            text += static_cast<char>('0' + frame[row * frameColumns + column]);
        }
        rows.push_back(text);
    }
    return rows;
}

// Rows 0..62 of one column as digits.
inline std::string ColumnText(const CellFrame& frame, int column)
{
    std::string text;
    for (int row = 0; row < 63; ++row) {
        text += static_cast<char>('0' + frame[row * frameColumns + column]);
    }
    return text;
}

// FNV-1a over the frame written as digits.
inline std::uint64_t FrameDigest(const CellFrame& frame)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::int32_t cell : frame) {
        hash ^= static_cast<std::uint8_t>('0' + cell);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// What every cast must leave, whatever the pose: rows 0..62 hold only 0 and 1, row 63 is
// empty and the panel band keeps the template's 2. Returns a description of the first
// violation, or an empty string.
inline std::string FrameShapeProblem(const CellFrame& frame)
{
    for (int row = 0; row < frameRows; ++row) {
        for (int column = 0; column < frameColumns; ++column) {
            const std::int32_t cell = frame[row * frameColumns + column];
            const bool fine = row < 63 ? (cell == 0 || cell == 1) : row == 63 ? cell == 0 : cell == 2;
            if (!fine) {
                return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") is " +
                       std::to_string(cell);
            }
        }
    }
    return {};
}
