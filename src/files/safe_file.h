#pragma once
// Every file the program writes (the configuration, the high scores, recordings, screenshots) is
// written one way and is never left half written: the new contents go to a temporary file of
// this save alone beside the old one, are flushed to the disk, and only then take the old file's
// name in one step. The temporary file is made anew (never an old one taken over, never a link
// followed), so a link planted at its name by someone else leads nowhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/places.h"

namespace zulan {

// A file written piece by piece (a recording, which grows while the game runs). A name that is a
// symbolic link is saved through it: the file it points to gets the new bytes and the link stays.
// The new file keeps the old one's permissions. Every failure is said on standard error once, as
// one line naming the file, and leaves nothing behind but the old file.
class SafeWriter {
public:
    SafeWriter() = default;
    ~SafeWriter();
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    // Makes the temporary file. A target that is there but no regular file (a directory, a device,
    // a FIFO) is refused. `temporarySuffix` gives the temporary file a name of its own, the
    // target's with the suffix (a recording's "FILE.part", which a run killed half-way leaves for
    // the player); by default it is one no other process can have. `quiet` leaves the line to the
    // caller (`Error`).
    bool Open(const std::string& name, const char* temporarySuffix = nullptr, bool quiet = false);
    // Appends bytes; false once any write has failed (said at the first failure).
    bool Write(const uint8_t* data, size_t size);
    // Flushes the temporary file and renames it over the target.
    bool Commit();
    // Removes the temporary file; the old file stays as it was.
    void Abandon();
    // Closes the temporary file and leaves it where it is (a program failing on its way out keeps
    // what it had written).
    void Leave();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& TemporaryName() const { return temp_; }
    // The last failure, as said on standard error (without "zulan: ").
    const std::string& Error() const { return error_; }

private:
    bool Fail(const char* what, int error);

    std::string name_, target_, temp_, error_;
    int fd_ = -1;
    bool oldFileThere_ = false;
    bool failed_ = false;
    bool quiet_ = false;
    unsigned oldMode_ = 0, oldUid_ = 0, oldGid_ = 0;
};

// The line the last failed save said (without "zulan: "), for a window to show it again.
const std::string& LastSaveFailure();

// True when `name` now holds exactly the `size` bytes, written as SafeWriter writes.
bool WriteFileSafely(const std::string& name, const uint8_t* data, size_t size);

// Saves a file the game names in its places: a memory file when the places hold one of that name
// (or keep every file in memory), else WriteFileSafely in the player's folder.
bool SaveFile(const Places& places, const std::string& name, const uint8_t* data, size_t size);

// The file a save of `name` writes: `name` with every symbolic link on its last component
// followed. Empty for a loop of links.
std::string SaveTarget(const std::string& name);

// Empty when `name` may be written (missing, or a regular file, through its links); else why not.
std::string SaveTargetProblem(const std::string& name);

}  // namespace zulan
