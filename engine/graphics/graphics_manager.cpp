/*
 * Gives the engine numbered slots for textures, text textures, render targets and movies on one
 * device, checking the slot number before it passes a call on. CheckDevice ties the parts together
 * when the device is lost: it copies pixels, fonts and movie settings to memory, releases the
 * device's resources, resets, runs Init again and refills the same slots. The backup tables
 * outlive a failed reset, so a later call can still restore from them. The quad renderer is handed
 * plain device and sprite pointers and is therefore reset before those go away.
 */
#include "engine/graphics/graphics_manager.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "host/gpu/pixel_format.h"
#include "host/sys/clock.h"

using host::gpu::BytesPerPixel;
using host::gpu::ERR_DEVICELOST;
using host::gpu::ERR_DEVICENOTRESET;
using host::gpu::Failed;
using host::gpu::LockedRect;
using host::gpu::Result;
using host::gpu::SurfaceDesc;

namespace {

// Slots run from 0 to count - 1; a negative number is refused as well. It has to come before any
// indexing.
bool InRange(int slot, int count) { return slot >= 0 && slot < count; }

// False also for an empty texture or one whose description cannot be read. Code that copies width
// x 4 bytes per row depends on this test.
bool Is32Bit(const Texture& t) {
    SurfaceDesc desc;
    return t.texture && !Failed(t.texture->GetDesc(&desc)) && BytesPerPixel(desc.format) == 4;
}

}  // namespace

GraphicsManager::GraphicsManager() = default;

// The backup tables do not free the pixel blocks their records point to, so a backup still waiting
// for its restore is freed by hand.
GraphicsManager::~GraphicsManager() { FreeBackup(); }

// The quad renderer gets plain pointers, so it must be told again after each creation of the
// device; rebuilding the device elsewhere would leave it with stale ones.
int GraphicsManager::InitDevice(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height,
                                u32 fullscreen) {
    if (!device.Create(window, instance, width, height, fullscreen)) return 0;
    quadRenderer.SetDevice(device.device.get(), device.sprite.get());
    for (MovieSlot& m : movieSlots) m.ClearFields();
    windowedMovie.ClearFields();
    return 1;
}

int GraphicsManager::Init(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height,
                          u32 fullscreen) {
    if (!InitDevice(window, instance, width, height, fullscreen)) return 0;
    // A new render target has undefined content, hence the clear. After a reset these two come
    // back through here; a target with another number has to be created again by its user.
    for (int target : {0, 1}) {
        CreateRenderTarget(target, width, height, TEXTURE_FORMAT_A8R8G8B8);
        ClearRenderTarget(target);
    }
    return 1;
}

// With all 0 the textures and render targets stay in their slots, but the device is released in
// either case. A waiting reset backup is not touched.
int GraphicsManager::Release(int all) {
    windowedMovie.Stop();
    for (MovieSlot& m : movieSlots) m.Release();
    if (all) {
        imageTextures.ForEachBuilt([](Texture& t) { t.Release(); });
        textTextures.ForEachBuilt([](TextTexture& t) { t.Release(); });
        for (RenderTarget& r : renderTargets) r.Release();
    }
    // The renderer lets go of its pointers before the device and sprite they came from are
    // released.
    quadRenderer.Reset();
    device.Release();
    return 1;
}

// The same as Release(1) except that the device stays, because ResetDevice still needs it.
// Direct3D 9 refuses a reset while resources such as render targets are alive.
int GraphicsManager::ReleaseAll() {
    windowedMovie.Stop();
    for (MovieSlot& m : movieSlots) m.Release();
    imageTextures.ForEachBuilt([](Texture& t) { t.Release(); });
    textTextures.ForEachBuilt([](TextTexture& t) { t.Release(); });
    for (RenderTarget& r : renderTargets) r.Release();
    quadRenderer.Reset();
    return 1;
}

// Checks the slot and hands the other arguments on unchanged. The three draw functions after it
// work alike on their own tables.
int GraphicsManager::DrawTexture(int slot, float x, float y, float z, int tw, int th, float sx, float sy, float sw,
                                 float sh, float alpha, float scx, float scy, float rx, float ry, float rz, float cx,
                                 float cy) {
    if (!InRange(slot, kImageTextureCount)) return 0;
    return quadRenderer.Draw(imageTextures[slot].texture, x, y, z, tw, th, sx, sy, sw, sh, alpha, scx, scy, rx, ry, rz,
                             cx, cy);
}

int GraphicsManager::DrawTextTexture(int slot, float x, float y, float z, int tw, int th, float sx, float sy, float sw,
                                     float sh, float alpha, float scx, float scy, float rx, float ry, float rz,
                                     float cx, float cy) {
    if (!InRange(slot, kTextTextureCount)) return 0;
    return quadRenderer.Draw(textTextures[slot].texture, x, y, z, tw, th, sx, sy, sw, sh, alpha, scx, scy, rx, ry, rz,
                             cx, cy);
}

int GraphicsManager::DrawRenderTarget(int target, float x, float y, float z, int tw, int th, float sx, float sy,
                                      float sw, float sh, float alpha, float scx, float scy, float rx, float ry,
                                      float rz, float cx, float cy) {
    if (!InRange(target, kRenderTargetCount)) return 0;
    return quadRenderer.Draw(renderTargets[target].texture, x, y, z, tw, th, sx, sy, sw, sh, alpha, scx, scy, rx, ry,
                             rz, cx, cy);
}

int GraphicsManager::DrawMovie(int slot, float x, float y, float z, int tw, int th, float sx, float sy, float sw,
                               float sh, float alpha, float scx, float scy, float rx, float ry, float rz, float cx,
                               float cy) {
    if (!InRange(slot, kMovieSlotCount)) return 0;
    // The texture is asked for at each draw, not remembered, so the picture comes from whatever
    // the slot offers at that moment.
    return quadRenderer.Draw(movieSlots[slot].GetTexture(), x, y, z, tw, th, sx, sy, sw, sh, alpha, scx, scy, rx, ry,
                             rz, cx, cy);
}

int GraphicsManager::CreateTexture(int slot, u32 width, u32 height, u32 format, u32 pool) {
    if (!InRange(slot, kImageTextureCount) || !device.HasDevice()) return 0;
    return imageTextures[slot].Create(Device3D(), width, height, format, pool);
}

int GraphicsManager::LoadTexture(int slot, const ResourceRef& ref, u32 pool) {
    if (!InRange(slot, kImageTextureCount) || !device.HasDevice()) return 0;
    return imageTextures[slot].LoadFile(Device3D(), ref, pool);
}

// Copies pixels only; the source's hit mask is not taken along. Equal slot numbers are refused, as
// the same texture would have to be locked twice.
int GraphicsManager::CopyTexture(int source, int destination) {
    if (!InRange(source, kImageTextureCount) || !InRange(destination, kImageTextureCount)) return 0;
    if (source == destination || !device.HasDevice()) return 0;
    Texture& src = imageTextures[source];
    Texture& dst = imageTextures[destination];
    if (!src.texture) return 0;
    // Both are walked as 32-bit rows.
    if (!Is32Bit(src)) return 0;
    // A destination of the same texture size with 32-bit pixels is reused. Otherwise it is created
    // anew in the managed pool, which allows the lock below.
    if (!dst.texture || dst.textureWidth != src.textureWidth || dst.textureHeight != src.textureHeight ||
        !Is32Bit(dst)) {
        if (!CreateTexture(destination, src.textureWidth, src.textureHeight, TEXTURE_FORMAT_A8R8G8B8,
                           TEXTURE_POOL_MANAGED))
            return 0;
    }
    LockedRect from, to;
    if (!src.Lock(&from)) return 0;
    // The source is already locked at this point and must be unlocked before leaving.
    if (!dst.Lock(&to)) {
        src.Unlock();
        return 0;
    }
    // Row by row, because the two pitches may differ. A texture 100 wide copies 400 bytes per row
    // even where the rows lie 512 bytes apart.
    for (u32 row = 0; row < src.textureHeight; ++row)
        std::memcpy(static_cast<u8*>(to.bits) + size_t(row) * size_t(to.pitch),
                    static_cast<const u8*>(from.bits) + size_t(row) * size_t(from.pitch), size_t(src.textureWidth) * 4);
    dst.Unlock();
    src.Unlock();
    return 1;
}

int GraphicsManager::CreateTextTexture(int slot, u32 width, u32 height, u32 format, u32 pool) {
    if (!InRange(slot, kTextTextureCount) || !device.HasDevice()) return 0;
    // Texture::Create alone: the font description is the text texture's own.
    return textTextures[slot].Texture::Create(Device3D(), width, height, format, pool);
}

int GraphicsManager::CreateRenderTarget(int target, u32 width, u32 height, u32 format) {
    if (!InRange(target, kRenderTargetCount) || !device.HasDevice()) return 0;
    return renderTargets[target].Create(Device3D(), width, height, format);
}

// Must be paired with EndRenderTarget for the same target, as ClearRenderTarget shows.
int GraphicsManager::BeginRenderTarget(int target, int clear) {
    if (!InRange(target, kRenderTargetCount) || !device.HasDevice()) return 0;
    return renderTargets[target].Begin(Device3D(), clear);
}

int GraphicsManager::EndRenderTarget(int target) {
    if (!InRange(target, kRenderTargetCount) || !device.HasDevice()) return 0;
    return renderTargets[target].End(Device3D());
}

// Begins with the clear flag and ends without drawing. The 1 returned means that the number is
// valid and a device exists, not that Begin and End succeeded.
int GraphicsManager::ClearRenderTarget(int target) {
    if (!InRange(target, kRenderTargetCount) || !device.HasDevice()) return 0;
    BeginRenderTarget(target, 1);
    EndRenderTarget(target);
    return 1;
}

int GraphicsManager::OpenMovie(int slot, const char* path) {
    if (!InRange(slot, kMovieSlotCount) || !device.HasDevice()) return 0;
    return movieSlots[slot].Open(Device3D(), path);
}

// Needs no device check of its own: the slot was given the device when the movie was opened.
int GraphicsManager::PlayMovie(int slot, u32 loop, u32 releaseAtEnd) {
    if (!InRange(slot, kMovieSlotCount)) return 0;
    return movieSlots[slot].Play(loop, releaseAtEnd);
}

int GraphicsManager::StopMovie(int slot) {
    if (!InRange(slot, kMovieSlotCount)) return 0;
    return movieSlots[slot].Stop();
}

int GraphicsManager::UpdateMovies(int releaseRequest) {
    for (MovieSlot& m : movieSlots) m.Update(releaseRequest);
    return 1;
}

// Also copes with tables that are only partly allocated. Slots without a copy are freed too, so a
// new ResetBackupRecord must start with pixels null, for which free does nothing.
void GraphicsManager::FreeBackup() {
    for (auto* table : {&imageBackup, &textBackup}) {
        if (!*table) continue;
        // The tables do not know their length, so the address tells which count applies.
        const int count = table == &imageBackup ? kImageTextureCount : kTextTextureCount;
        for (int i = 0; i < count; ++i) std::free((*table)[i].pixels);
    }
    imageBackup.reset();
    textBackup.reset();
    movieBackup.reset();
}

// Refuses while a backup exists. After a failed reset the textures are already released, and a
// second round would replace the good copies with empty records.
int GraphicsManager::BackupForReset() {
    if (imageBackup) return 0;
    imageBackup.reset(new (std::nothrow) ResetBackupRecord[kImageTextureCount]);
    textBackup.reset(new (std::nothrow) ResetBackupRecord[kTextTextureCount]);
    movieBackup.reset(new (std::nothrow) ResetBackupRecord[kMovieSlotCount]);
    // All three tables or none: RestoreAfterReset tests just imageBackup and then uses the other
    // two as well.
    if (!imageBackup || !textBackup || !movieBackup) {
        FreeBackup();
        return 0;
    }
    for (int i = 0; i < kImageTextureCount; ++i) {
        if (!imageTextures.Built(i)) continue;  // never used: nothing to keep
        Texture& t = imageTextures[i];
        ResetBackupRecord& r = imageBackup[i];
        // Only 32-bit pixels copy out as they are restored.
        r.valid = Is32Bit(t) ? u32(t.CopyPixels(&r.pixels)) : 0;
        if (!r.valid) continue;
        // The size of the image, not of the texture, which can be larger. The restore creates and
        // fills the slot with the same pair.
        r.width = t.imageWidth;
        r.height = t.imageHeight;
        // Only the threshold is kept, since the mask can be built again from the restored pixels.
        if (t.hitMask) {
            r.hitMask = 1;
            r.hitThreshold = u8(t.hitThreshold);
        }
    }
    for (int i = 0; i < kTextTextureCount; ++i) {
        if (!textTextures.Built(i)) continue;
        TextTexture& t = textTextures[i];
        ResetBackupRecord& r = textBackup[i];
        r.valid = Is32Bit(t) ? u32(t.CopyPixels(&r.pixels)) : 0;
        if (!r.valid) continue;
        r.width = t.imageWidth;
        r.height = t.imageHeight;
        r.size = t.size;
        // Kept beside the pixels, so text drawn after the reset looks like the text before it.
        t.GetFontDescription(&r.font);
    }
    for (int i = 0; i < kMovieSlotCount; ++i) {
        MovieSlot& m = movieSlots[i];
        ResetBackupRecord& r = movieBackup[i];
        // Movies that are not playing are left out. No position is saved either: the restore opens
        // the file and plays it anew.
        r.valid = m.IsPlaying();
        if (!r.valid) continue;
        r.loop = m.loop;
        r.releaseAtEnd = m.releaseAtEnd;
        // Copies the full size of fileName, so name in the record must be at least as large. The
        // last byte is then forced to zero to end the string.
        std::memcpy(r.name, m.fileName, sizeof m.fileName);
        r.name[sizeof r.name - 1] = '\0';
    }
    return 1;
}

// Needs the new device that Init has made. Contents return under their old slot numbers, so
// callers can keep using theirs. With no backup there is nothing to do and the result is 1.
int GraphicsManager::RestoreAfterReset(host::window::WindowHandle window) {
    if (!imageBackup) return 1;
    for (int i = 0; i < kImageTextureCount; ++i) {
        ResetBackupRecord& r = imageBackup[i];
        if (!r.valid) continue;
        if (CreateTexture(i, r.width, r.height, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED)) {
            imageTextures[i].Blit(0, 0, int(r.width), int(r.height), r.pixels, BLIT_RAW);
            // Comes after the Blit, because the mask is built from the texture's pixels.
            if (r.hitMask) imageTextures[i].BuildHitMask(r.hitThreshold);
        }
        // Freed even when the texture could not be created; that slot is then not tried again. The
        // null keeps FreeBackup from freeing the block a second time.
        std::free(r.pixels);
        r.pixels = nullptr;
    }
    for (int i = 0; i < kTextTextureCount; ++i) {
        ResetBackupRecord& r = textBackup[i];
        if (!r.valid) continue;
        // The whole font comes back, not just face and size: later text keeps
        // its weight, colour and antialiasing.
        textTextures[i].SetFontDescription(window, r.font);
        if (CreateTextTexture(i, r.width, r.height, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED))
            textTextures[i].Blit(0, 0, int(r.width), int(r.height), r.pixels, BLIT_RAW);
        std::free(r.pixels);
        r.pixels = nullptr;
    }
    for (int i = 0; i < kMovieSlotCount; ++i) {
        const ResetBackupRecord& r = movieBackup[i];
        if (r.valid && OpenMovie(i, r.name)) PlayMovie(i, r.loop, r.releaseAtEnd);
    }
    // Dropping the tables also tells BackupForReset that it may take a new copy at the next loss.
    FreeBackup();
    return 1;
}

// Returns 1 only after a rebuild. A working device gives 0 just as a lost one does, so 0 must not
// be read as an error.
int GraphicsManager::CheckDevice(host::window::WindowHandle window, InstanceHandle instance, u32 width, u32 height,
                                 u32 fullscreen) {
    if (!device.device) return 0;
    const Result state = device.device->TestCooperativeLevel();
    // A lost device cannot be reset yet. The short sleep keeps a caller that polls from spinning.
    if (state == ERR_DEVICELOST) {
        host::sys::SleepMs(kLostDeviceWaitMs);
        return 0;
    }
    if (state != ERR_DEVICENOTRESET) return 0;
    // The copy comes first because ReleaseAll destroys what it reads. Its result is not needed: 0
    // may simply mean that a backup from an earlier try is waiting.
    BackupForReset();
    ReleaseAll();
    // On failure the slots stay empty and the backup stays in memory. The next call that finds the
    // device ready for a reset tries again from here.
    if (!device.ResetDevice()) return 0;
    if (!Init(window, instance, width, height, fullscreen)) return 0;
    RestoreAfterReset(window);
    return 1;
}

// Null only for a number out of range. A pointer says nothing about whether the slot holds a
// texture, so the caller still has to check its contents. The three getters below follow the same
// rule.
Texture* GraphicsManager::GetTexture(int slot) {
    return InRange(slot, kImageTextureCount) ? &imageTextures[slot] : nullptr;
}

TextTexture* GraphicsManager::GetTextTexture(int slot) {
    return InRange(slot, kTextTextureCount) ? &textTextures[slot] : nullptr;
}

RenderTarget* GraphicsManager::GetRenderTarget(int target) {
    return InRange(target, kRenderTargetCount) ? &renderTargets[target] : nullptr;
}

MovieSlot* GraphicsManager::GetMovieSlot(int slot) {
    return InRange(slot, kMovieSlotCount) ? &movieSlots[slot] : nullptr;
}
