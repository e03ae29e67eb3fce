/*
 * Empties resource references and opens a reader on the bytes that one describes, refusing an
 * empty reference or an entry outside its archive.
 */
#include "engine/resources/resource_ref.h"

#include "host/sys/debug.h"
#include "host/sys/file_reader.h"

#include <cstdio>
#include <cstring>

void ClearResourceRef(ResourceRef* ref) {
    if (!ref) return;
    ref->path[0] = '\0';
    ref->name[0] = '\0';
    ref->offset = 0;
    ref->size = 0;
    ref->candidate = 0;
    ref->inside = 0;
}

bool OpenResource(const ResourceRef& ref, host::sys::FileReader* reader) {
    if (!reader) return false;
    // Closed before the checks, so that a refused reference does not leave the reader on the
    // previous resource.
    reader->Close();
    if (!ref.path[0]) return false;
    if (!ref.inside) {
        char line[kFoundPathSize + kResourceNameSize + 64];
        std::snprintf(line, sizeof line, "%s: the data of entry \"%s\" lies outside the archive\n", ref.path, ref.name);
        host::sys::DebugOutput(line);
        return false;
    }
    return reader->Open(ref.path, ref.offset, ref.size);
}
