// Sound commands: music, the voice and the three effect channels, each handed
// to the game's sound channels. The arguments are decoded in sound_args.cpp; a
// record that does not decode is passed over. Sounds never end the batch.
#include "game/game_system.h"
#include "game/script/sound_args.h"

int GameSystem::ExecSoundCommand(ScriptCommand command) {
    SoundCommand s;
    if (!ReadSoundCommand(command, &s)) return 1;
    switch (s.action) {
        case SOUND_ACTION_PLAY_BGM: PlayBgm(s.name, s.fadeMs, s.volume); break;
        case SOUND_ACTION_STOP_BGM: StopBgm(); break;
        case SOUND_ACTION_FADE_BGM: FadeOutBgm(s.fadeMs); break;
        case SOUND_ACTION_PLAY_VOICE: PlayVoice(s.name, 0, 0); break;
        case SOUND_ACTION_STOP_VOICE: StopVoice(); break;
        case SOUND_ACTION_PLAY_EFFECT:
            if (s.optional && !variables.sys[SYS_FINISH_EFFECT]) break;
            PlaySoundChannel(s.channel, s.name, s.fadeMs, s.volume, s.mode, 0);
            break;
        case SOUND_ACTION_STOP_EFFECT: StopSoundChannel(s.channel); break;
        case SOUND_ACTION_SET_RANDOM: PlayRandomSound(s.channel, s.name, 1); break;
    }
    return 1;
}
