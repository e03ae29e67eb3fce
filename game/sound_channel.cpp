/*
 * Gives the sound channel its out-of-line constructor and destructor, both defaulted.
 */
#include "game/sound_channel.h"

// Sets only `type`; Init() has to run before the other fields are read.
SoundChannel::SoundChannel() = default;
SoundChannel::~SoundChannel() = default;
