// Stands in for the write-and-replace the engine and the update tool do on their
// files: the new bytes go to a fresh temporary beside the target, which takes the
// target's place in one step only once every byte is on the disk. A crash, a full
// disk or any failed step leaves the old file as it was.
//
// The temporary is "<target>.tmp-<suffix>", made exclusively and never through a
// link. Temporaries of the same target that a killed run left behind are removed
// by the next write of that target. Headless: suffixes count 1, 2, ... from
// UseHeadless(), so a test knows the names; faults are in headless.h.
#pragma once
#include "host/sys/types.h"

#include <string>
#include <vector>

namespace host::sys {

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    // An open write that was not committed is abandoned.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Makes the temporary for the target (a Shift-JIS path). False when it cannot
    // be made; nothing is then open.
    bool Open(const char* path);
    bool IsOpen() const { return fd_ >= 0; }
    // Buffered. After a failed write every later one fails, and so does Commit.
    bool Write(const void* data, size_t size);
    // Permission bits the new file gets (otherwise those of a new file).
    bool SetMode(u32 mode);
    // Writes out, syncs the file, renames it over the target and syncs the folder.
    // False when any step failed (an earlier Write included); the temporary is then
    // gone and, unless only the folder sync failed, the old file stays. Closes the
    // writer either way.
    bool Commit();
    // Removes the temporary; the target is left alone.
    void Abandon();

private:
    bool Flush();
    void Fail(const char* step, int error);

    int fd_ = -1;
    bool failed_ = false;
    std::string target_;  // native paths
    std::string temp_;
    std::vector<u8> buffer_;
};

}  // namespace host::sys
