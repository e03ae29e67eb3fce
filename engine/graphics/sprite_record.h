// Byte records of sprites for saves and the backlog. Written field by field in
// the little-endian layout of the original 32-bit program, never as raw memory.
#pragma once
#include <cstddef>

#include "engine/graphics/sprite.h"
#include "host/sys/types.h"

constexpr std::size_t kSpriteStateRecordSize = 128;
// A 4-byte type word, then the sprite's fields in order.
constexpr std::size_t kSpriteRecordSize = 3852;

// The records' byte layouts (host/sys/byte_codec.h), so that larger records
// (saves, the backlog) can hold them as fields of their own.
template <class Io>
void Fields(Io& io, SpriteState& state);
template <class Io>
void Fields(Io& io, Sprite& sprite);

// Writers return 0 (and write nothing) when the buffer is too small.
int WriteSpriteState(const SpriteState& state, u8* out, std::size_t size);
int ReadSpriteState(const u8* in, std::size_t size, SpriteState* out);

// The type word is written as 0 and skipped on read. Reading clamps the key count
// and cell indexes to their tables and terminates every cell name; the sprite is
// only changed once the whole record has been read.
int WriteSpriteRecord(const Sprite& sprite, u8* out, std::size_t size);
int ReadSpriteRecord(const u8* in, std::size_t size, Sprite* out);
