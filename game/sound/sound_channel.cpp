#include "game/sound/sound_channel.h"

SoundChannel::SoundChannel() = default;
SoundChannel::~SoundChannel() = default;
