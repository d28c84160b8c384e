// Casts the cross-system stream of poses (poses.h) and prints digests of the
// frames, one line per block of poses, for comparing one build of the core with another
// (tests/wine/compare-cast-digests runs it natively and as the 32-bit Windows build).
//
//   raycast-cast-digests [--first N] [--count N] [--every N] [--seed N]
//
// Each line: the block's first pose, its last, and an FNV-1a digest of the block's frames
// and of where a step forward from each pose lands. With --every 1 a line shows one pose
// instead: the bits of its heading, x and y, its frame's digest and the bits of where the
// step lands, to name a pose that differs and what differs.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/raycaster.h"
#include "tests/core/poses.h"
#include "tests/core/frame_helpers.h"

namespace {

std::uint64_t Bits(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void Mix(std::uint64_t& hash, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= 0x100000001b3ull;
    }
}

// The frame, two cells to a 64-bit word.
void MixFrame(std::uint64_t& hash, const CellFrame& frame)
{
    for (std::size_t i = 0; i + 1 < frame.size(); i += 2) {
        const std::uint64_t pair = static_cast<std::uint32_t>(frame[i]) | std::uint64_t{static_cast<std::uint32_t>(frame[i + 1])} << 32;
        hash = (hash ^ pair) * 0x100000001b3ull;
    }
}

bool Option(int argc, char** argv, int& i, const char* name, std::uint64_t& value)
{
    if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) {
        return false;
    }
    value = std::strtoull(argv[++i], nullptr, 0);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t first = 0;
    std::uint64_t count = cross_system::defaultPoses;
    std::uint64_t every = 1000;
    std::uint64_t seed = cross_system::defaultSeed;
    for (int i = 1; i < argc; ++i) {
        if (!Option(argc, argv, i, "--first", first) && !Option(argc, argv, i, "--count", count) &&
            !Option(argc, argv, i, "--every", every) && !Option(argc, argv, i, "--seed", seed)) {
            std::fprintf(stderr, "usage: %s [--first N] [--count N] [--every N] [--seed N]\n", argv[0]);
            return 2;
        }
    }
    if (every == 0) {
        every = 1;
    }

    const cross_system::PoseStream stream(seed);
    auto world = MakeWorld();
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint64_t index = first; index < first + count; ++index) {
        const cross_system::Pose pose = stream.At(index);
        SetPose(*world, pose.x, pose.y, pose.heading);
        world->CastFrame();
        std::uint64_t frameHash = 0xcbf29ce484222325ull;
        MixFrame(frameHash, world->frame);
        world->Move(Raycaster::moveForward);
        Mix(hash, frameHash);
        Mix(hash, Bits(world->posX));
        Mix(hash, Bits(world->posY));

        const bool last = index + 1 == first + count;
        if ((index - first + 1) % every == 0 || last) {
            const std::uint64_t blockFirst = index - (index - first) % every;
            if (every == 1) {
                std::printf("%" PRIu64 " heading %016" PRIx64 " x %016" PRIx64 " y %016" PRIx64 " frame %016" PRIx64
                            " step to %016" PRIx64 " %016" PRIx64 "\n",
                            index, Bits(pose.heading), Bits(pose.x), Bits(pose.y), frameHash, Bits(world->posX),
                            Bits(world->posY));
            } else {
                std::printf("%" PRIu64 "-%" PRIu64 " %016" PRIx64 "\n", blockFirst, index, hash);
            }
            hash = 0xcbf29ce484222325ull;
        }
    }
    return 0;
}
