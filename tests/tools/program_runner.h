#pragma once

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// What a finished child process left: its exit status (or -1 when it did not exit normally,
// with the signal in `signal`) and everything it wrote to stdout and stderr.
struct ProgramResult {
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

// Where a child runs and where its stdout goes.
struct RunSettings {
    std::string workingDirectory;  // empty: the caller's
    std::string standardOutput;    // a file to open for stdout instead of capturing it
    bool closeStandardOutput = false;
    std::vector<int> ignoredSignals;  // ignored from the start, as nohup leaves SIGHUP
};

// Runs `program` with `arguments` (argv[1] onwards), waits for it and captures both output
// streams (stdout only when the settings do not send it elsewhere).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const RunSettings& settings = {});

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::string File(const std::string& name) const { return (path / name).string(); }
    // Names of the entries in the directory, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path path;
};

// A child started as RunProgram starts it (with every signal at its default action), for a
// test to act on while it runs. One that is still running when the object goes is killed.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const RunSettings& settings = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t Id() const { return child; }
    // Whether it has ended, waiting up to `seconds` for it to.
    bool EndsWithin(double seconds);
    // Waits for it to end (kills it first after `seconds`, which the result then shows as
    // SIGKILL) and collects what it left.
    ProgramResult Finish(double seconds = 120.0);

private:
    std::unique_ptr<ScratchDirectory> streams;
    pid_t child = -1;
    bool ended = false;
    int status = 0;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& contents);

// ---- Arguments

// "{dir}" in an argument stands for a test's directory.
std::vector<std::string> InDirectory(const std::vector<std::string>& arguments, const std::string& directory);
// The program's name and its arguments, each quoted, for a test's trace.
std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments);
// A pose as --pose takes it: X,Y,HEADING with every digit a double holds.
std::string PoseText(const std::array<double, 3>& pose);
