#include "tools/program_run.h"

// Built when the program itself is not part of the build yet.
std::string RunProgramHeadless(const RenderOptions&, ProgramFrame&)
{
    return "--program is not available in this build";
}
