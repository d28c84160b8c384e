/*
 * Collects a walk in a temporary file and renames it over the target once everything is written.
 * Open must succeed first; while no file is open, Line, Discard and End do nothing, so a second
 * End is harmless. Line reports no errors: End finds them and leaves the reason in problem.
 */
#include "platform/portable/drivers/walk/recording_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace walk {

std::string RecordingFile::Open(const std::string& path)
{
    const auto fail = [&](const std::string& why) { return "cannot record the walk into " + path + ": " + why; };
    if (path.empty()) {
        return "cannot record a walk into a file with an empty name";
    }
    target = path;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return fail("it is a folder");
        }
        if (!S_ISREG(existing.st_mode)) {
            // A device or a FIFO takes the walk as it comes; nothing there to keep.
            file = std::fopen(path.c_str(), "w");
            if (file == nullptr) {
                return fail(std::strerror(errno));
            }
            // With temporary left empty, End and Discard skip the sync, the rename and the
            // removal.
            return {};
        }
        // The walk replaces the file a link points to, not the link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            target = resolved;
        }
    }
    // The same folder keeps both names on one file system, which rename needs: "out/a.txt" is
    // written as "out/.raycast-walk." plus six characters chosen by mkstemp.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    std::string name = (slash == std::string::npos ? std::string() : folder) + ".raycast-walk.XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    ::fchmod(fd, 0644);
    file = ::fdopen(fd, "w");
    if (file == nullptr) {
        // Kept now, since close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(name.c_str());
        return fail(std::strerror(error));
    }
    temporary = name;
    return {};
}

void RecordingFile::Line(const std::string& line)
{
    if (file == nullptr) {
        return;
    }
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
}

void RecordingFile::Discard()
{
    if (file == nullptr) {
        return;
    }
    std::fclose(file);
    file = nullptr;
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
    }
}

void RecordingFile::End(long frames)
{
    if (file == nullptr) {
        return;
    }
    Line(FormatEnd(frames));
    // The stream's error flag also remembers a write that failed in an earlier Line.
    bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
    int error = errno;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (written && !temporary.empty() && ::fsync(::fileno(file)) != 0) {
        written = false;
        error = errno;
    }
    // Closed even after a failure, but the first error is the one reported.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    file = nullptr;
    if (written && !temporary.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        problem = "cannot write the walk into " + target + ": " + std::strerror(error);
        if (!temporary.empty()) {
            ::unlink(temporary.c_str());
        }
    }
}

}  // namespace walk
