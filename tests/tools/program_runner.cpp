/*
 * Starts child programs for the tests, waits for them against a deadline and hands back what they
 * left. A RunningProgram owns a scratch directory that receives the child's streams as files;
 * Finish reaps the child through EndsWithin and then reads those files, while the destructor kills
 * and reaps a child not yet seen to end. RunProgram is construction and Finish in one call. The
 * other helpers manage scratch directories, read and write whole files, and turn arguments and
 * poses into text.
 */
#include "tests/tools/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace {

std::filesystem::path TemporaryRoot()
{
    std::error_code error;
    std::filesystem::path root = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : root;
}

}  // namespace

ScratchDirectory::ScratchDirectory()
{
    std::string pattern = (TemporaryRoot() / "raycast-tool-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and `pattern`
    // holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    }
    path = pattern;
}

ScratchDirectory::~ScratchDirectory()
{
    // With an error_code remove_all reports a failed removal there instead of throwing, which in a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> ScratchDirectory::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator's order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, with no exception.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void WriteWholeFile(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const RunSettings& settings)
    : streams(std::make_unique<ScratchDirectory>())
{
    // The streams go to files of their own, so a chatty child can never block on a pipe.
    const std::string outPath = streams->File("stdout");
    const std::string errPath = streams->File("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (settings.closeStandardOutput) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else if (!settings.standardOutput.empty()) {
        // Opened without O_CREAT, so the name must exist already. No "stdout" file is made in
        // `streams` then, and Finish reports an empty `out`.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, settings.standardOutput.c_str(), O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!settings.workingDirectory.empty()) {
        // Actions run in the order they were added: a relative standardOutput is opened from the
        // caller's directory, before this change.
        posix_spawn_file_actions_addchdir_np(&actions, settings.workingDirectory.c_str());
    }
    // Whatever the test runner was started with (a shell ignores SIGINT in its background
    // jobs), the child starts with every signal at its default action and none blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // An ignored signal stays ignored across exec: ignored here while the child starts.
    std::vector<std::pair<int, struct sigaction>> restore;
    for (const int signal : settings.ignoredSignals) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction previous {};
        sigaction(signal, &ignore, &previous);
        restore.emplace_back(signal, previous);
        // Left in the set, the signal would be put back to its default action in the child,
        // undoing the ignore.
        sigdelset(&all, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    // The result is an error number, not -1 with errno, hence strerror(spawned) below. A program
    // name without a slash is looked up on PATH.
    const int spawned = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Signal actions belong to the whole test process, so they are put back before a failed start
    // throws.
    for (const auto& [signal, previous] : restore) {
        sigaction(signal, &previous, nullptr);
    }
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }
}

RunningProgram::~RunningProgram()
{
    // Once the child is reaped its number may belong to another process, so it must not be
    // signalled again.
    if (!ended) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool RunningProgram::EndsWithin(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ended) {
        // WNOHANG gives 0 while the child runs. The check comes before the deadline, so
        // EndsWithin(0.0) is a plain poll.
        const pid_t waited = waitpid(child, &status, WNOHANG);
        if (waited == child) {
            ended = true;
        } else if (waited < 0 && errno != EINTR) {
            throw std::runtime_error("waitpid failed: " + std::string(std::strerror(errno)));
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return true;
}

ProgramResult RunningProgram::Finish(double seconds)
{
    if (!EndsWithin(seconds)) {
        kill(child, SIGKILL);
        // The killed child still has to be reaped: that is what fills `status` with SIGKILL.
        EndsWithin(60.0);
    }
    ProgramResult result;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    result.out = ReadWholeFile(streams->File("stdout"));
    result.err = ReadWholeFile(streams->File("stderr"));
    return result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const RunSettings& settings)
{
    RunningProgram running(program, arguments, settings);
    return running.Finish();
}

std::vector<std::string> InDirectory(const std::vector<std::string>& arguments, const std::string& directory)
{
    std::vector<std::string> expanded;
    for (std::string argument : arguments) {
        const std::size_t at = argument.find("{dir}");
        if (at != std::string::npos) {
            // Replaces the first "{dir}" of an argument, five characters long: "{dir}//a" with
            // /tmp/t becomes "/tmp/t//a".
            argument.replace(at, 5, directory);
        }
        expanded.push_back(argument);
    }
    return expanded;
}

std::string CommandLine(const std::string& program, const std::vector<std::string>& arguments)
{
    std::string shown = program;
    for (const std::string& argument : arguments) {
        shown += " '" + argument + "'";
    }
    return shown;
}

std::string PoseText(const std::array<double, 3>& pose)
{
    std::ostringstream text;
    // Seventeen significant digits bring any finite double back exactly; 0.1 is written as
    // 0.10000000000000001.
    text.precision(17);
    text << pose[0] << "," << pose[1] << "," << pose[2];
    return text.str();
}
