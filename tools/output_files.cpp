#include "tools/output_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

namespace {

#ifdef O_PATH
constexpr int directoryOpenFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// To hold a file while it is looked at, without reading it or waking a device.
constexpr int holdOpenFlags = O_PATH | O_CLOEXEC;
#else
constexpr int directoryOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int holdOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#endif

// Links followed before giving up, as the system does.
constexpr int maxLinkHops = 40;

// Another run holds a directory's lock only while it renames its few files; a lock held
// this long belongs to something else, and waiting on would never end.
constexpr int lockWaitMilliseconds = 10000;

// ---------------------------------------------------------------------------------------
// The temporaries a signal handler removes: a fixed table, since the handler may neither
// allocate nor take a lock. A slot is in use while its directory is not -1; the name is
// written before the directory is published, and the signals are held while a slot
// changes, so the handler never sees half a slot.

constexpr std::size_t temporaryNameLength = 15;  // ".raycast-" and six letters
constexpr std::size_t slotCount = 64;

struct StagedSlot {
    std::atomic<int> directory{-1};
    char name[temporaryNameLength + 1] = {};
};

StagedSlot stagedSlots[slotCount];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

// The signals that end a process by default and that it may catch. SIGPIPE is left to
// the program (a reader that goes away is a failed write), SIGXFSZ is ignored (a file past
// the size limit is a failed write too), and the signals of faults (SIGSEGV and the like)
// come from a program that can no longer be trusted to clean up.
std::vector<int> EndingSignals()
{
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM,
                                SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM, SIGXCPU};
#ifdef SIGPOLL
    signals.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
#endif
    return signals;
}

sigset_t handledSignals;
bool handlersInstalled = false;

extern "C" void RemoveStagedAndEnd(int signal)
{
    for (StagedSlot& slot : stagedSlots) {
        const int directory = slot.directory.load();
        if (directory >= 0) {
            unlinkat(directory, slot.name, 0);
        }
    }
    // The handler was installed to be reset on entry: the signal, raised again, ends the
    // process as it would have, once the handler returns and the signal is unblocked.
    raise(signal);
}

// Holds the handled signals for as long as it lives (nothing, before they are handled).
class SignalsHeld {
public:
    SignalsHeld()
    {
        if (handlersInstalled) {
            pthread_sigmask(SIG_BLOCK, &handledSignals, &previous);
        }
    }
    ~SignalsHeld()
    {
        if (handlersInstalled) {
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous;
};

// Records a temporary for the handler; call with the signals held. Returns the slot, or -1
// when the table is full (the file is then removed on failure, but not on a signal).
int RecordTemporary(int directory, const std::string& name)
{
    if (name.size() > temporaryNameLength) {
        return -1;
    }
    for (std::size_t i = 0; i < slotCount; ++i) {
        StagedSlot& slot = stagedSlots[i];
        if (slot.directory.load() < 0) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            slot.directory.store(directory);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SleepMilliseconds(long milliseconds)
{
    timespec wait{0, milliseconds * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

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

void OutputFiles::RemoveTemporariesOnSignals()
{
    if (handlersInstalled) {
        return;
    }
    const std::vector<int> signals = EndingSignals();
    sigemptyset(&handledSignals);
    for (const int signal : signals) {
        sigaddset(&handledSignals, signal);
    }
    struct sigaction action {};
    action.sa_handler = RemoveStagedAndEnd;
    // One handler at a time, whichever signals come, and the default action once it ran.
    action.sa_mask = handledSignals;
    action.sa_flags = SA_RESETHAND;
    for (const int signal : signals) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            sigdelset(&handledSignals, signal);
            continue;
        }
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    handlersInstalled = true;
}

OutputFiles::~OutputFiles()
{
    RemoveTemporaries();
    for (const Output& output : outputs) {
        if (output.directory >= 0) {
            close(output.directory);
        }
        if (output.fd >= 0) {
            close(output.fd);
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
        // A file we may not write is not ours to replace either, though its directory would
        // let us: it fails as a shell redirection to it would.
        if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
            return Problem(name, errno);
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
        output.mode = status.st_mode & 07777;
        output.owner = status.st_uid;
        output.group = status.st_gid;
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
    if (!firstExists) {
        return first.leaf == second.leaf;
    }
    // Two names seen at different moments may only have looked like one file: another run
    // replacing the first can free its inode and give it to the file it then renames to
    // the second. Both are looked at again, each held open while the other is looked at,
    // so that neither file's inode can be freed and given to another in between.
    const auto hold = [](const Output& output) {
        return output.directory >= 0 ? openat(output.directory, output.leaf.c_str(), holdOpenFlags)
                                     : open(output.name.c_str(), holdOpenFlags);
    };
    const int firstHeld = hold(first);
    const int secondHeld = firstHeld >= 0 ? hold(second) : -1;
    struct stat firstNow;
    struct stat secondNow;
    const bool same = secondHeld >= 0 && fstat(firstHeld, &firstNow) == 0 && fstat(secondHeld, &secondNow) == 0 &&
                      firstNow.st_dev == secondNow.st_dev && firstNow.st_ino == secondNow.st_ino;
    if (secondHeld >= 0) {
        close(secondHeld);
    }
    if (firstHeld >= 0) {
        close(firstHeld);
    }
    return same;
}

std::string OutputFiles::OpenInPlace()
{
    for (Output& output : outputs) {
        if (!output.inPlace || output.fd >= 0) {
            continue;
        }
        // Without waiting: a FIFO that nothing reads, or a device that is not ready, fails
        // now rather than holding the run forever.
        const int fd = open(output.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            struct stat status;
            if (error == ENXIO && stat(output.name.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
                return Problem(output.name, "nothing is reading from this FIFO");
            }
            return Problem(output.name, error);
        }
        // Written without truncating, so it must still be the device or FIFO that was checked.
        struct stat status;
        if (fstat(fd, &status) != 0 || status.st_dev != output.device || status.st_ino != output.inode ||
            !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
            close(fd);
            return Problem(output.name, "it changed while being checked");
        }
        // Once open, it is written as any writer writes it: a full FIFO waits for its reader.
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int error = errno;
            close(fd);
            return Problem(output.name, error);
        }
        output.fd = fd;
    }
    return {};
}

std::string OutputFiles::Stage(const std::vector<FileBytes>& contents)
{
    // Devices and FIFOs are opened before any temporary is made, so a FIFO without a reader
    // leaves nothing behind.
    std::string problem = OpenInPlace();
    if (!problem.empty()) {
        return problem;
    }

    // Every regular file first: when one of them cannot be written, no device or FIFO has
    // been written to either.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        Output& output = outputs[i];
        if (output.inPlace) {
            continue;
        }
        int fd = -1;
        {
            // Made and recorded in one step, so no signal can come between the two.
            const SignalsHeld held;
            for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
                const std::string temporary = TemporaryName();
                // 0666 less the umask: the permissions a new file gets.
                fd = openat(output.directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0666);
                if (fd >= 0) {
                    output.temporary = temporary;
                    output.temporarySlot = RecordTemporary(output.directory, temporary);
                } else if (errno != EEXIST) {
                    break;
                }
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
        if (statusRead && output.existed && (status.st_uid != output.owner || status.st_gid != output.group)) {
            // A replaced file keeps its owner and group. When the system does not allow that
            // (we are not its owner, or not root), replacing it would take it from its owner:
            // the run fails instead, and the file stays as it is.
            if (fchown(fd, output.owner, output.group) != 0) {
                const int error = errno;
                close(fd);
                RemoveTemporaries();
                return Problem(output.name,
                               "the new file cannot be given the owner and group of the one it would replace (" +
                                   std::to_string(output.owner) + ":" + std::to_string(output.group) +
                                   "): " + std::strerror(error));
            }
        }
        if (statusRead && output.existed) {
            // A replaced file keeps its permissions (after the owner: a change of owner clears
            // the set-user and set-group bits). Some file systems have none to set, and that
            // is no reason to fail.
            (void)fchmod(fd, output.mode);
        }
        int error = 0;
        if (!WriteAndClose(fd, contents.at(i), true, statusRead, error)) {
            RemoveTemporaries();
            return Problem(output.name, error);
        }
    }

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        Output& output = outputs[i];
        if (!output.inPlace) {
            continue;
        }
        int error = 0;
        const int fd = std::exchange(output.fd, -1);
        if (!WriteAndClose(fd, contents.at(i), false, true, error)) {
            RemoveTemporaries();
            return Problem(output.name, error);
        }
    }
    return {};
}

std::string OutputFiles::LockDirectories(std::vector<int>& locks) const
{
    // Each directory once, in one order for every run, so two runs never wait on each other
    // in a circle.
    std::vector<std::pair<std::pair<dev_t, ino_t>, const Output*>> directories;
    for (const Output& output : outputs) {
        struct stat status;
        if (!output.temporary.empty() && fstat(output.directory, &status) == 0) {
            directories.push_back({{status.st_dev, status.st_ino}, &output});
        }
    }
    std::sort(directories.begin(), directories.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    directories.erase(std::unique(directories.begin(), directories.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      directories.end());

    for (const auto& [identity, output] : directories) {
        // A directory we may not read cannot be opened to lock, and a file system without
        // locks has none to take: the renames go ahead there without one.
        const int fd = openat(output->directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        locks.push_back(fd);
        for (int waited = 0;; waited += 10) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                break;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                break;
            }
            if (waited >= lockWaitMilliseconds) {
                return Problem(output->name, "another process has held the lock on its directory for " +
                                                 std::to_string(lockWaitMilliseconds / 1000) + " seconds");
            }
            SleepMilliseconds(10);
        }
    }
    return {};
}

std::string OutputFiles::Commit()
{
    // The locks are taken before the signals are held: waiting for one can be interrupted.
    // Closing a descriptor releases its lock.
    struct Locks {
        std::vector<int> fds;
        ~Locks()
        {
            for (const int fd : fds) {
                close(fd);
            }
        }
    } locks;
    const std::string locked = LockDirectories(locks.fds);
    if (!locked.empty()) {
        RemoveTemporaries();
        return locked;
    }
    // From the first rename to the last, or to the last file put back, a signal waits:
    // the files are all renamed, or none.
    const SignalsHeld held;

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
            ForgetTemporary(output);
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

void OutputFiles::ForgetTemporary(Output& output)
{
    const SignalsHeld held;
    if (output.temporarySlot >= 0) {
        stagedSlots[output.temporarySlot].directory.store(-1);
        output.temporarySlot = -1;
    }
    output.temporary.clear();
}

void OutputFiles::RemoveTemporaries()
{
    for (Output& output : outputs) {
        if (!output.temporary.empty()) {
            const SignalsHeld held;
            unlinkat(output.directory, output.temporary.c_str(), 0);
            ForgetTemporary(output);
        }
        if (!output.backup.empty()) {
            unlinkat(output.directory, output.backup.c_str(), 0);
            output.backup.clear();
        }
    }
}
