#pragma once
// The fixture of the tests that run once per fast path, and how they name the paths.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "core/fast/fast_path.h"

// Test names and messages show a path by its name.
inline void PrintTo(FastPath path, std::ostream* out)
{
    *out << FastPathName(path);
}

// Every test of a fixture of this kind runs once per fast path, pinned; a path this build
// or this processor does not have is skipped, and the choice goes back to the processor
// afterwards. The parameter is the path, or a tuple whose first member is.
template <typename Param = FastPath>
class OnEveryPathOf : public testing::TestWithParam<Param> {
protected:
    static FastPath Path(FastPath path) { return path; }
    template <typename... Rest>
    static FastPath Path(const std::tuple<FastPath, Rest...>& param)
    {
        return std::get<0>(param);
    }

    void SetUp() override
    {
        const FastPath path = Path(this->GetParam());
        if (!UseFastPath(path)) {
            GTEST_SKIP() << "the " << FastPathName(path) << " path is not available here";
        }
    }
    void TearDown() override { UseFastPath(BestFastPath()); }
};

using OnEveryPath = OnEveryPathOf<FastPath>;

// The name of an instance of such a test: the path's.
inline std::string PathParamName(const testing::TestParamInfo<FastPath>& path)
{
    return FastPathName(path.param);
}
