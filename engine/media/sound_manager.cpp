#include "engine/media/sound_manager.h"

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

int SoundManager::Init(host::window::WindowHandle) { return 0; }
void SoundManager::Release() {}

int SoundManager::OpenMusic(const char*, u64, u32) { return 0; }
int SoundManager::PlayMusic(u32) { return 0; }
int SoundManager::StopMusic() { return 0; }
int SoundManager::SetMusicVolume(i32) { return 0; }
int SoundManager::SetMusicPan(i32) { return 0; }
int SoundManager::SetMusicFrequency(u32) { return 0; }

int SoundManager::LoadBuffer(int, const char*, u64, u64, u32) { return 0; }
int SoundManager::LoadBuffer(int, const ResourceRef&) { return 0; }
int SoundManager::ReleaseBuffer(int) { return 0; }
int SoundManager::PlayBuffer(int, u32) { return 0; }
int SoundManager::StopBuffer(int) { return 0; }
int SoundManager::SetBufferVolume(int, i32) { return 0; }
int SoundManager::SetBufferPan(int, i32) { return 0; }
int SoundManager::SetBufferFrequency(int, u32) { return 0; }
int SoundManager::IsBufferIdle(int) { return 1; }

u32 SoundManager::MusicPlayTime() const { return 0; }
void SoundManager::GetMusicBase(i32* volume, i32* pan, u32* frequency) const {
    if (volume) *volume = 0;
    if (pan) *pan = 0;
    if (frequency) *frequency = 0;
}
