// The settings defaults of section SYSTEM: the player's settings in "$sys" as
// the game ships them, before the system data replaces them, and the four
// sound volumes applied to the channels.
#include "engine/platform/text_utils.h"
#include "game/game_system.h"

namespace {

const char kSettingsSection[] = "SYSTEM";
constexpr u32 kDefaultWindowStat = 0x11223344;
constexpr int kMesConfirmSwitches = 4;
constexpr int kSoundCategorySwitches = 6;
constexpr int kVolumeFields = 4;
// The second and third ducking controls as the game ships them.
constexpr i32 kSecondDuckPercent = 30;
constexpr i32 kThirdDuckPercent = 0;

struct ByteDefault {
    const char* key;
    int index;
};

// In the order they are read.
const ByteDefault kByteDefaults[] = {
    {"SYS_DEF_GRAPHIC", SYS_GRAPHIC},
    {"SYS_DEF_R_CLICK", SYS_RCLICK},
    {"SYS_DEF_BWHEEL", SYS_BWHEEL},
    {"SYS_DEF_TEXTSPEED", SYS_TEXTSPEED},
    {"SYS_DEF_AUTOSPEED", SYS_AUTOSPEED},
    {"SYS_DEF_VULGAR_WORD", SYS_VULGAR_WORD},
    {"SYS_DEF_SKIP", SYS_SKIP},
    {"SYS_DEF_S_SKIP", SYS_SKIP_S_STOP},
    {"SYS_DEF_E_SKIP", SYS_SKIP_E_STOP},
    {"SYS_DEF_H_SKIP", SYS_SKIP_H_STOP},
    {"SYS_DEF_V_SKIP", SYS_SKIP_V_STOP},
    {"SYS_DEF_FINISH_EFFECT", SYS_FINISH_EFFECT},
    {"SYS_DEF_VOICE_CUT", SYS_VOICE_CUT},
    {"SYS_DEF_AUTO_VOICE_CUT", SYS_AUTO_VOICE_CUT},
    {"SYS_DEF_READ_TEXT_COLOR", SYS_READ_TEXT_COLOR},
    {"SYS_DEF_SELECT_EFFECT", SYS_SELECT_EFFECT},
};

}  // namespace

int GameSystem::LoadSystemDefaults() {
    u8* sys = variables.sys;
    sys[SYS_AUTOSPEED] = messageText.autoSpeed;
    sys[SYS_TEXTSPEED] = messageText.textSpeed;
    sys[SYS_SAVE_ALLOWED] = 1;
    ResourceRef ref;
    if (!locator.Find("_system", RES_SCRIPT, 1, &ref)) return 1;
    ConfigFile config;
    config.Open(ref);
    for (const ByteDefault& d : kByteDefaults) config.GetU8(kSettingsSection, d.key, &sys[d.index]);
    ApplyDefaultVolumes(config);
    for (int i = 0; i < kSoundCategorySwitches; ++i) sys[SYS_SOUND_HSE + i] = 1;

    u32 stat = kDefaultWindowStat;
    config.GetHex(kSettingsSection, "SYS_DEF_WINDOW_STAT", &stat);
    for (int i = 0; i < 4; ++i) sys[SYS_WINDOW_STAT + i] = u8(stat >> (24 - 8 * i));
    config.GetU8(kSettingsSection, "SYS_DEF_WINDOW_BASE_DRAW", &sys[SYS_WINDOW_BASE_DRAW]);

    char confirm[kConfigValueSize] = {};
    config.ReadValue(kSettingsSection, "SYS_DEF_MES_CONFIRM", confirm, sizeof confirm);
    // Field 0 is always taken, 0 when empty; a missing later field keeps its byte.
    sys[SYS_MES_CONFIRM] = 0;
    for (int i = 0; i < kMesConfirmSwitches; ++i) GetTokenU8(confirm, i, ',', &sys[SYS_MES_CONFIRM + i]);
    // The configured speeds hold from the first start, not only once the
    // system data has kept them.
    ApplyTextSpeedSettings();
    return 1;
}

int GameSystem::ApplyTextSpeedSettings() {
    messageText.SetTextSpeed(variables.sys[SYS_TEXTSPEED]);
    messageText.SetAutoSpeed(variables.sys[SYS_AUTOSPEED]);
    variables.sys[SYS_SAVE_ALLOWED] = 1;
    return 1;
}

// Music, voice and the two effect groups, in percent; a missing field keeps
// the one before it.
void GameSystem::ApplyDefaultVolumes(ConfigFile& config) {
    char text[kConfigValueSize] = {};
    config.ReadValue(kSettingsSection, "SYS_DEF_SOUND_VOLUME", text, sizeof text);
    u8* sys = variables.sys;
    i32 percent = 0;
    for (int field = 0; field < kVolumeFields; ++field) {
        GetTokenInt(text, field, ',', &percent);
        const i32 clamped = percent < 0 ? 0 : percent > 100 ? 100 : percent;
        sys[SYS_VOLUME_MUSIC + field] = u8(clamped);
        switch (field) {
            case 0:
                soundChannels[kMusicChannel].SetVolumePercent(clamped);
                soundManager.SetMusicVolume(soundChannels[kMusicChannel].baseVolume);
                break;
            case 1:
                soundChannels[kVoiceChannel].SetVolumePercent(clamped);
                soundManager.SetBufferVolume(0, soundChannels[kVoiceChannel].baseVolume);
                break;
            case 2:
                for (int channel : {2, kSystemSoundChannel}) soundChannels[channel].SetVolumePercent(clamped);
                soundManager.SetBufferVolume(1, soundChannels[2].baseVolume);
                soundManager.SetBufferVolume(4, soundChannels[kSystemSoundChannel].baseVolume);
                voiceDucks[0].SetEnabled(0);
                voiceDucks[0].SetVolumePercent(clamped);
                break;
            default:
                for (int channel : {3, 4}) soundChannels[channel].SetVolumePercent(clamped);
                soundManager.SetBufferVolume(2, soundChannels[3].baseVolume);
                soundManager.SetBufferVolume(3, soundChannels[4].baseVolume);
                voiceDucks[1].SetEnabled(1);
                voiceDucks[1].SetVolumePercent(kSecondDuckPercent);
                voiceDucks[2].SetEnabled(1);
                voiceDucks[2].SetVolumePercent(kThirdDuckPercent);
                break;
        }
    }
}
