// The demo's sounds, synthesised here and packed where the game looks for
// them: the theme as looping music PCM in mus.pac, the voice as Ogg Vorbis in
// vic.pac, one effect as Ogg Vorbis in se.pac and one as a loose WAV file.
#pragma once
#include <filesystem>

// False, with a line on stderr, when a file cannot be made or written.
bool WriteDemoSounds(const std::filesystem::path& gameFolder);
