/*
 * Loads a picture's leading bytes in one exact read, checking the size before any memory is set
 * aside for it.
 */
#include "engine/resources/grp_file.h"

#include "host/sys/file_reader.h"

int ReadGrpBytes(host::sys::FileReader* reader, u64 size, std::vector<u8>* out) {
    if (!out) return 0;
    out->clear();
    if (!reader || size > kGrpMaxFileBytes || size > reader->Size() || !reader->Seek(0)) return 0;
    out->resize(size_t(size));
    if (!reader->ReadExact(out->data(), out->size())) {
        out->clear();
        return 0;
    }
    return 1;
}
