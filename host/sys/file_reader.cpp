/*
 * Reads a whole file, a region of one or a block of memory through one stdio stream. The open
 * calls close what was open before and set the new fields only on success, so a failed open leaves
 * the reader closed. position_ counts from the region's start and moves with the stream, which
 * stands at base_ + position_; a read that moved one without the other would break the bounds
 * checks.
 */
#include "host/sys/file_reader.h"

#include "host/sys/file.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace host::sys {

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    base_ = size_ = position_ = 0;
}

bool FileReader::Open(const char* path) { return OpenRegion(path, 0, 0, true); }

bool FileReader::Open(const char* path, u64 offset, u64 size) { return OpenRegion(path, offset, size, false); }

bool FileReader::OpenBytes(const u8* data, size_t size) {
    Close();
    if (!data && size) return false;
    // A stream needs a byte to stand on even over nothing.
    static u8 nothing[1];
    // The cast is harmless because mode "rb" never writes to the bytes. With no data size_ stays
    // 0, so the placeholder byte is not handed out.
    FILE* f = fmemopen(size ? const_cast<u8*>(data) : nothing, size ? size : 1, "rb");
    if (!f) return false;
    file_ = f;
    size_ = size;
    return true;
}

bool FileReader::OpenRegion(const char* path, u64 offset, u64 size, bool whole) {
    Close();
    FILE* f = OpenFile(path, "rb");
    if (!f) return false;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size < 0) {
        std::fclose(f);
        return false;
    }
    const u64 fileSize = static_cast<u64>(st.st_size);
    if (whole) size = fileSize;
    // Comparing with fileSize - offset avoids the sum offset + size, which could wrap. In a
    // 100-byte file, offset 90 with size 20 fails as 20 > 10; offset 100 with size 0 passes as an
    // empty region.
    if (offset > fileSize || size > fileSize - offset || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    file_ = f;
    base_ = offset;
    size_ = size;
    position_ = 0;
    return true;
}

bool FileReader::Seek(u64 position) {
    if (!file_ || position > size_) return false;
    if (fseeko(file_, static_cast<off_t>(base_ + position), SEEK_SET) != 0) return false;
    position_ = position;
    return true;
}

size_t FileReader::Read(void* out, size_t n) {
    if (!file_ || !out) return 0;
    if (n > Remaining()) n = static_cast<size_t>(Remaining());
    if (n == 0) return 0;
    const size_t got = std::fread(out, 1, n, file_);
    position_ += got;
    return got;
}

bool FileReader::ReadExact(void* out, size_t n) {
    if (n > Remaining()) return false;
    return Read(out, n) == n;
}

bool FileReader::ReadAll(std::vector<u8>* out, u64 maxBytes) {
    if (!out) return false;
    out->clear();
    // The size is checked before the resize, so an oversized region costs no memory.
    if (!file_ || size_ > maxBytes || !Seek(0)) return false;
    out->resize(static_cast<size_t>(size_));
    if (!ReadExact(out->data(), out->size())) {
        out->clear();
        return false;
    }
    return true;
}

char* FileReader::ReadTextLine(char* buf, int size) {
    if (!buf || size <= 0) return nullptr;
    buf[0] = '\0';
    // A size of 1 has room only for the terminator.
    if (!file_ || size < 2 || position_ >= size_) return nullptr;
    constexpr int kEndOfText = 0x1A;

    // One lock for the whole line lets the loop use the unlocked getc.
    flockfile(file_);
    int n = 0;
    while (n < size - 1 && position_ < size_) {
        int c = getc_unlocked(file_);
        if (c == EOF) break;
        if (c == kEndOfText) {
            // position_ has not counted this byte yet, so pushing it back keeps both in step.
            ungetc(c, file_);  // stays the end for the next call too
            break;
        }
        ++position_;
        // A '\r' as the region's last byte is kept as it is, without peeking at the byte beyond.
        // Any other '\r' is dropped only before '\n': "a\r\n" gives "a\n", while "a\rb" stays
        // whole.
        if (c == '\r' && position_ < size_) {
            int next = getc_unlocked(file_);
            if (next == '\n') {
                ++position_;
                buf[n++] = '\n';
                break;
            }
            if (next != EOF) ungetc(next, file_);
        }
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    funlockfile(file_);
    buf[n] = '\0';
    return n > 0 ? buf : nullptr;
}

}  // namespace host::sys
