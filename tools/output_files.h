#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tools/image_files.h"

// The files one run writes, written all or none.
//
// A name that exists and is not a regular file is never replaced: a character device or a
// FIFO is written in place, as a shell redirection would, and anything else is refused.
// Devices and FIFOs are opened first, without waiting, so a FIFO that nothing reads fails
// the run at once. Regular files (and names that do not exist yet) are written to
// short-named temporary files in the directory that holds them and renamed into place
// only once every output has been written; a symbolic link is followed, so the file it
// points to gets the new contents and the link stays. A replaced file keeps its owner, group
// and permissions; where the system does not let the new file have the owner and group of
// the earlier one, the run fails instead, as it does for a file that may not be written.
// When a run fails, every file it was asked to write is left as it was before the run.
//
// The renames are made while holding a lock (flock) on every directory they happen in, so
// runs that write the same files at the same time leave the files of one run, not a mix.
// That holds among writers that take the same locks: other instances of this class.
class OutputFiles {
public:
    OutputFiles() = default;
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // Checks that `name` can be an output and adds it. Returns an empty string, or a
    // one-line description naming the file (the name is then not added).
    std::string Add(const std::string& name);

    // Whether outputs `a` and `b` (in the order added) are one file, however they are
    // spelt: the same device and inode for a file that exists, the same directory and
    // name for one that does not.
    bool SameFile(std::size_t a, std::size_t b) const;

    // Opens the devices and FIFOs among the outputs, without waiting for a reader; the
    // other outputs are untouched. Returns an empty string or the error. Stage does it
    // first when it has not been done.
    std::string OpenInPlace();

    // Writes the contents of every output (one per output, in the order added): regular
    // files to temporaries, then devices and FIFOs in place. Nothing the user has is
    // changed when a regular file cannot be written. Returns an empty string or the error.
    std::string Stage(const std::vector<FileBytes>& contents);

    // Renames the staged temporaries into place, holding the locks of their directories.
    // Should one rename fail, the files already renamed get their earlier contents back (a
    // file that did not exist is removed again) and the error is returned. The signals of
    // RemoveTemporariesOnSignals wait until the renames are over.
    std::string Commit();

    // Stage, then Commit.
    std::string Write(const std::vector<FileBytes>& contents);

    // From now on, a signal that would end the process (an interrupt, a hang-up, a request
    // to terminate, a timer, a user signal, ...) first removes the temporaries of every
    // OutputFiles and then ends the process as it would have; one it was started with
    // ignored stays ignored. A file that grows past the process's size limit fails its
    // write instead of ending the process. Call once, before anything is staged.
    static void RemoveTemporariesOnSignals();

private:
    struct Output {
        std::string name;      // as the user gave it, for messages
        bool inPlace = false;  // a character device or a FIFO
        bool existed = false;  // a regular file was there when it was added
        int directory = -1;    // the directory that holds the file (regular files only)
        std::string leaf;      // its name in that directory
        dev_t device = 0;      // the file's identity, or the directory's for a new file
        ino_t inode = 0;
        mode_t mode = 0;  // permissions of the file that was there
        uid_t owner = 0;  // and its owner and group
        gid_t group = 0;
        int fd = -1;             // a device or FIFO, once opened
        std::string temporary;   // in `directory`, while staged
        int temporarySlot = -1;  // where the signal handler finds it
        dev_t temporaryDevice = 0;
        ino_t temporaryInode = 0;
        std::string backup;  // a second link to the earlier file, while committing
    };

    void RemoveTemporaries();
    void ForgetTemporary(Output& output);
    std::string LockDirectories(std::vector<int>& locks) const;

    std::vector<Output> outputs;
};
