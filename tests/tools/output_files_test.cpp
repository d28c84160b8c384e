#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/program_runner.h"
#include "tools/output_files.h"

namespace {

FileBytes Bytes(const std::string& text)
{
    return FileBytes(text.begin(), text.end());
}

TEST(OutputFiles, FailedCommitPutsEarlierFilesBack)
{
    // Both outputs are staged; then, before the renames, the second name turns into a
    // directory that holds something, so its rename must fail. The first output has been
    // renamed into place by then: it must get back what it held before (or go again, when
    // there was nothing), and no temporary file may stay.
    struct Case {
        const char* what;
        bool firstExisted;
    };
    const Case cases[] = {
        {"the first file existed", true},
        {"the first file is new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory directory;
        const std::string first = directory.File("first");
        const std::string second = directory.File("second");
        if (c.firstExisted) {
            WriteWholeFile(first, "earlier first");
            chmod(first.c_str(), 0600);
        }
        WriteWholeFile(second, "earlier second");

        OutputFiles outputs;
        ASSERT_EQ(outputs.Add(first), "");
        ASSERT_EQ(outputs.Add(second), "");
        ASSERT_EQ(outputs.Stage({Bytes("new first"), Bytes("new second")}), "");

        std::filesystem::remove(second);
        std::filesystem::create_directory(second);
        WriteWholeFile(second + "/inside", "x");

        const std::string error = outputs.Commit();
        EXPECT_EQ(error.rfind("cannot write " + second + ": ", 0), 0u) << error;
        if (c.firstExisted) {
            EXPECT_EQ(ReadWholeFile(first), "earlier first");
            struct stat status;
            ASSERT_EQ(stat(first.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0600u);
            EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"first", "second"}));
        } else {
            EXPECT_EQ(directory.Entries(), std::vector<std::string>{"second"});
        }
        EXPECT_EQ(ReadWholeFile(second + "/inside"), "x");
    }
}

TEST(OutputFiles, CommittedFilesHoldTheNewContents)
{
    // The other side of the case above: with nothing in the way, both files are replaced and
    // the links kept for the earlier contents are gone.
    ScratchDirectory directory;
    WriteWholeFile(directory.File("first"), "earlier first");
    OutputFiles outputs;
    ASSERT_EQ(outputs.Add(directory.File("first")), "");
    ASSERT_EQ(outputs.Add(directory.File("second")), "");
    EXPECT_FALSE(outputs.SameFile(0, 1));
    ASSERT_EQ(outputs.Write({Bytes("new first"), Bytes("new second")}), "");
    EXPECT_EQ(ReadWholeFile(directory.File("first")), "new first");
    EXPECT_EQ(ReadWholeFile(directory.File("second")), "new second");
    EXPECT_EQ(directory.Entries(), (std::vector<std::string>{"first", "second"}));
}

}  // namespace
