#include "engine/resources/grp_file.h"

#include "host/sys/file.h"

#include <sys/types.h>

int ReadGrpBytes(FILE* file, i64 offset, i64 size, std::vector<u8>* out) {
    if (!out) return 0;
    out->clear();
    if (!file || offset < 0 || size < -1) return 0;
    if (size == -1) {
        if (fseeko(file, 0, SEEK_END) != 0) return 0;
        const off_t end = ftello(file);
        if (end < 0 || end < offset) return 0;
        size = i64(end) - offset;
    }
    if (u64(size) > kGrpMaxFileBytes) return 0;
    if (fseeko(file, off_t(offset), SEEK_SET) != 0) return 0;
    out->resize(size_t(size));
    if (size > 0 && fread(out->data(), 1, size_t(size), file) != size_t(size)) {
        out->clear();
        return 0;
    }
    return 1;
}

int ReadGrpBytes(const char* path, i64 offset, i64 size, std::vector<u8>* out) {
    if (out) out->clear();
    if (!path) return 0;
    FILE* file = host::sys::OpenFile(path, "rb");
    if (!file) return 0;
    const int ok = ReadGrpBytes(file, offset, size, out);
    fclose(file);
    return ok;
}
