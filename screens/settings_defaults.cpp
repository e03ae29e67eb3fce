// The settings defaults of section SYSTEM: the player's settings in "$sys" as
// the game ships them, before the system data replaces them. The text and auto
// speeds and the sound volumes are placeholders until the message text and the
// sound channels they go to are built.
#include "engine/platform/text_utils.h"
#include "game/game_system.h"

namespace {

const char kSettingsSection[] = "SYSTEM";
constexpr u32 kDefaultWindowStat = 0x11223344;
constexpr int kMesConfirmSwitches = 4;
constexpr int kSoundCategorySwitches = 6;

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
    sys[SYS_SAVE_ALLOWED] = 1;
    ResourceRef ref;
    if (!locator.Find("_system", RES_SCRIPT, 1, &ref)) return 1;
    ConfigFile config;
    config.Open(ref);
    for (const ByteDefault& d : kByteDefaults) config.GetU8(kSettingsSection, d.key, &sys[d.index]);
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
    return 1;
}
