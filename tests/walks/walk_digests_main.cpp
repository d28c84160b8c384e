// The replay half of raycast-render for the WebAssembly build under node, where the tool
// itself (with its PNG encoder) is not built:
//   walk-digests --replay WALK --digests FILE
// writes one digest line per presented frame, as raycast-render does.

#include <cstdio>
#include <string>
#include <utility>

#include "tools/walk_replay.h"

int main(int argc, char** argv)
{
    if (argc != 5 || std::string(argv[1]) != "--replay" || std::string(argv[3]) != "--digests") {
        std::fprintf(stderr, "usage: walk-digests --replay WALK --digests FILE\n");
        return 2;
    }
    walk::ParseResult read = walk::ReadWalkFile(argv[2]);
    if (!read.error.empty()) {
        std::fprintf(stderr, "walk-digests: %s\n", read.error.c_str());
        return 2;
    }
    WalkReplay replay;
    replay.wantDigests = true;
    if (const std::string error = ReplayWalkHeadless(std::move(read.walk), replay); !error.empty()) {
        std::fprintf(stderr, "walk-digests: walk %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    std::FILE* out = std::fopen(argv[4], "w");
    if (out == nullptr) {
        std::perror(argv[4]);
        return 1;
    }
    for (const std::string& line : replay.digests) std::fprintf(out, "%s\n", line.c_str());
    return std::fclose(out) == 0 ? 0 : 1;
}
