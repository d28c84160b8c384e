#include "tools/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

#ifdef O_PATH
constexpr int directoryOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int directoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Links followed before giving up, as the system does.
constexpr int maxLinkHops = 40;

std::string Problem(const std::string& name, const std::string& reason)
{
    return "cannot write " + name + ": " + reason;
}

std::string Problem(const std::string& name, int error)
{
    return Problem(name, std::strerror(error));
}

// Short on purpose: the final name may already be as long as a name can be.
std::string TemporaryName()
{
    static std::mt19937 generator{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = ".raycast-";
    for (int i = 0; i < 6; ++i) {
        name += letters[pick(generator)];
    }
    return name;
}

bool WriteEverything(int fd, const FileBytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            if (wrote == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Writes the bytes of an opened output (synced to the disk when asked) unless it has failed
// already, then closes it: some file systems only report a failed write when the file is
// closed. Returns whether all went well; `error` is the errno of the first failure.
bool WriteAndClose(int fd, const FileBytes& bytes, bool sync, bool written, int& error)
{
    written = written && WriteEverything(fd, bytes) && (!sync || fsync(fd) == 0);
    error = written ? 0 : errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    return written;
}

void SplitPath(const std::string& path, std::string& directory, std::string& leaf)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory = ".";
        leaf = path;
    } else {
        directory = slash == 0 ? "/" : path.substr(0, slash);
        leaf = path.substr(slash + 1);
    }
}

bool ReadLink(const std::string& path, std::string& target)
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

OutputFiles::~OutputFiles()
{
    RemoveTemporaries();
    for (const Output& output : outputs) {
        if (output.directory >= 0) {
            close(output.directory);
        }
    }
}

std::string OutputFiles::Add(const std::string& name)
{
    Output output;
    output.name = name;
    if (name.empty()) {
        return Problem("''", ENOENT);
    }

    std::string path = name;
    struct stat status;
    if (stat(name.c_str(), &status) == 0) {
        if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
            output.inPlace = true;
            output.device = status.st_dev;
            output.inode = status.st_ino;
            outputs.push_back(std::move(output));
            return {};
        }
        if (S_ISDIR(status.st_mode)) {
            return Problem(name, EISDIR);
        }
        if (!S_ISREG(status.st_mode)) {
            return Problem(name, "not a regular file, a character device or a FIFO");
        }
        // The file is replaced where it really is, so a link to it stays a link.
        char* real = realpath(name.c_str(), nullptr);
        if (real == nullptr) {
            return Problem(name, errno);
        }
        path = real;
        std::free(real);
        output.existed = true;
        output.device = status.st_dev;
        output.inode = status.st_ino;
        output.mode = status.st_mode & 0777;
    } else if (errno != ENOENT) {
        return Problem(name, errno);
    } else {
        // Nothing there yet, or a link to nothing: the file is made where the links lead.
        for (int hops = 0;; ++hops) {
            struct stat link;
            if (lstat(path.c_str(), &link) != 0) {
                if (errno == ENOENT) {
                    break;
                }
                return Problem(name, errno);
            }
            if (!S_ISLNK(link.st_mode)) {
                return Problem(name, "it appeared while being checked");
            }
            std::string target;
            if (hops == maxLinkHops) {
                return Problem(name, ELOOP);
            }
            if (!ReadLink(path, target)) {
                return Problem(name, errno);
            }
            if (!target.empty() && target.front() == '/') {
                path = target;
            } else {
                std::string directory;
                std::string leaf;
                SplitPath(path, directory, leaf);
                path = directory + "/" + target;
            }
        }
    }

    std::string directory;
    SplitPath(path, directory, output.leaf);
    if (output.leaf.empty() || output.leaf == "." || output.leaf == "..") {
        return Problem(name, EISDIR);
    }
    output.directory = open(directory.c_str(), directoryOpenFlags);
    if (output.directory < 0) {
        return Problem(name, errno);
    }
    if (!output.existed) {
        struct stat folder;
        if (fstat(output.directory, &folder) != 0) {
            const int error = errno;
            close(output.directory);
            return Problem(name, error);
        }
        output.device = folder.st_dev;
        output.inode = folder.st_ino;
    }
    outputs.push_back(std::move(output));
    return {};
}

bool OutputFiles::SameFile(std::size_t a, std::size_t b) const
{
    const Output& first = outputs.at(a);
    const Output& second = outputs.at(b);
    const bool firstExists = first.inPlace || first.existed;
    const bool secondExists = second.inPlace || second.existed;
    if (firstExists != secondExists || first.device != second.device || first.inode != second.inode) {
        return false;
    }
    return firstExists || first.leaf == second.leaf;
}

std::string OutputFiles::Stage(const std::vector<FileBytes>& contents)
{
    // Every regular file first: when one of them cannot be written, no device or FIFO has
    // been written to either.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        Output& output = outputs[i];
        if (output.inPlace) {
            continue;
        }
        int fd = -1;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const std::string temporary = TemporaryName();
            // 0666 less the umask: the permissions a new file gets.
            fd = openat(output.directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
            if (fd >= 0) {
                output.temporary = temporary;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (fd < 0) {
            const std::string error = Problem(output.name, errno);
            RemoveTemporaries();
            return error;
        }
        struct stat status;
        const bool statusRead = fstat(fd, &status) == 0;
        if (statusRead) {
            output.temporaryDevice = status.st_dev;
            output.temporaryInode = status.st_ino;
        }
        if (statusRead && output.existed) {
            // A replaced file keeps its permissions. Some file systems have none to set,
            // and that is no reason to fail.
            (void)fchmod(fd, output.mode);
        }
        int error = 0;
        if (!WriteAndClose(fd, contents.at(i), true, statusRead, error)) {
            RemoveTemporaries();
            return Problem(output.name, error);
        }
    }

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& output = outputs[i];
        if (!output.inPlace) {
            continue;
        }
        const int fd = open(output.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            const std::string problem = Problem(output.name, errno);
            RemoveTemporaries();
            return problem;
        }
        // Written without truncating, so it must still be the device or FIFO that was checked.
        struct stat status;
        if (fstat(fd, &status) != 0 || status.st_dev != output.device || status.st_ino != output.inode ||
            !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
            close(fd);
            RemoveTemporaries();
            return Problem(output.name, "it changed while being written");
        }
        int error = 0;
        if (!WriteAndClose(fd, contents.at(i), false, true, error)) {
            RemoveTemporaries();
            return Problem(output.name, error);
        }
    }
    return {};
}

std::string OutputFiles::Commit()
{
    // A second link to each earlier file keeps it until every rename has been made, so a
    // failed rename can put it back. Files that could not be kept so go last.
    std::vector<std::size_t> order;
    std::vector<std::size_t> unkept;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        Output& output = outputs[i];
        if (output.temporary.empty()) {
            continue;
        }
        bool kept = !output.existed;
        for (int attempt = 0; attempt < 100 && output.existed; ++attempt) {
            const std::string backup = TemporaryName();
            if (linkat(output.directory, output.leaf.c_str(), output.directory, backup.c_str(), 0) == 0) {
                output.backup = backup;
                kept = true;
                break;
            }
            if (errno == ENOENT) {
                // Gone since it was checked: there is nothing to keep.
                output.existed = false;
                kept = true;
                break;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        (kept ? order : unkept).push_back(i);
    }
    order.insert(order.end(), unkept.begin(), unkept.end());

    for (std::size_t done = 0; done < order.size(); ++done) {
        Output& output = outputs[order[done]];
        if (renameat(output.directory, output.temporary.c_str(), output.directory, output.leaf.c_str()) == 0) {
            output.temporary.clear();
            continue;
        }
        std::string error = Problem(output.name, errno);
        for (std::size_t back = done; back-- > 0;) {
            Output& put = outputs[order[back]];
            if (!put.backup.empty()) {
                if (renameat(put.directory, put.backup.c_str(), put.directory, put.leaf.c_str()) == 0) {
                    put.backup.clear();
                } else {
                    // Never lose the earlier file: say where it is.
                    error += "; the earlier " + put.name + " is kept as " + put.backup + " beside it";
                    put.backup.clear();
                }
            } else if (!put.existed) {
                // Only the file this run made goes again, not one that took its place.
                struct stat status;
                if (fstatat(put.directory, put.leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                    status.st_dev == put.temporaryDevice && status.st_ino == put.temporaryInode) {
                    unlinkat(put.directory, put.leaf.c_str(), 0);
                }
            }
        }
        RemoveTemporaries();
        return error;
    }
    RemoveTemporaries();
    return {};
}

std::string OutputFiles::Write(const std::vector<FileBytes>& contents)
{
    std::string error = Stage(contents);
    if (error.empty()) {
        error = Commit();
    }
    return error;
}

void OutputFiles::RemoveTemporaries()
{
    for (Output& output : outputs) {
        if (!output.temporary.empty()) {
            unlinkat(output.directory, output.temporary.c_str(), 0);
            output.temporary.clear();
        }
        if (!output.backup.empty()) {
            unlinkat(output.directory, output.backup.c_str(), 0);
            output.backup.clear();
        }
    }
}
