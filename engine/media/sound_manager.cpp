#include "engine/media/sound_manager.h"

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

int SoundManager::Init(host::window::WindowHandle) { return 1; }
void SoundManager::Release() {}
