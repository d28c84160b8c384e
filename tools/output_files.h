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
// Regular files (and names that do not exist yet) are written to short-named temporary
// files in the directory that holds them and renamed into place only once every output
// has been written; a symbolic link is followed, so the file it points to gets the new
// contents and the link stays. When a run fails, every file it was asked to write is left
// as it was before the run.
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

    // Writes the contents of every output (one per output, in the order added): regular
    // files to temporaries, then devices and FIFOs in place. Nothing the user has is
    // changed when a regular file cannot be written. Returns an empty string or the error.
    std::string Stage(const std::vector<FileBytes>& contents);

    // Renames the staged temporaries into place. Should one rename fail, the files
    // already renamed get their earlier contents back (a file that did not exist is
    // removed again) and the error is returned.
    std::string Commit();

    // Stage, then Commit.
    std::string Write(const std::vector<FileBytes>& contents);

private:
    struct Output {
        std::string name;          // as the user gave it, for messages
        bool inPlace = false;      // a character device or a FIFO
        bool existed = false;      // a regular file was there when it was added
        int directory = -1;        // the directory that holds the file (regular files only)
        std::string leaf;          // its name in that directory
        dev_t device = 0;          // the file's identity, or the directory's for a new file
        ino_t inode = 0;
        mode_t mode = 0;           // permissions of the file that was there
        std::string temporary;     // in `directory`, while staged
        dev_t temporaryDevice = 0;
        ino_t temporaryInode = 0;
        std::string backup;        // a second link to the earlier file, while committing
    };

    void RemoveTemporaries();

    std::vector<Output> outputs;
};
