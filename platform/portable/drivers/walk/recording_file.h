#pragma once
// A walk recorded into a file. The walk is written to a new file beside the one named and
// put in its place when the run ends, so that a run that dies leaves what was there
// before; a device or FIFO is written in place, and a link is followed.

#include <cstdio>
#include <string>

#include "platform/portable/drivers/walk/walk_driver.h"

namespace walk {

class RecordingFile final : public Sink {
public:
    // Makes the new file; an empty string, or why it cannot be (one line).
    std::string Open(const std::string& path);
    void Line(const std::string& line) override;
    void End(long frames) override;
    // Forgets the walk: the file named stays as it was (a run that never started).
    void Discard();
    // After End: an empty string once the walk is in place, or what went wrong.
    const std::string& Problem() const { return problem; }

private:
    std::string target;     // where the walk goes
    std::string temporary;  // where it is written until then; empty when written in place
    std::FILE* file = nullptr;
    std::string problem;
};

}  // namespace walk
