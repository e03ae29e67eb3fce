// The dispatcher of the widgets' events: once a frame it lets the widgets
// react to the mouse, follows a dragged slider knob, plays the hover or click
// sound and carries out the action of the widget clicked.
#include <cstdio>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "game/text/message_window_setup.h"
#include "game/ui/ui_event.h"
#include "host/sys/debug.h"

namespace {

// Leaves 32 bytes beyond the folder for the file name and its terminator.
constexpr size_t kSaveFilePathSize = kSaveFolderSize + 32;
constexpr int kClickSoundChannel = kSystemSoundChannel;
constexpr size_t kLabelSize = 256;
constexpr size_t kSceneNameSize = 128;
constexpr int kResumeSaveSlot = 998;
constexpr int kQuickSaveSlot = 999;
constexpr int kQuickSaveNotice = 6;
constexpr int kRingSlot = SCREEN_SLOT_RING_SELECT;
// Taken when the system data gives no default; it holds one byte for each of the four window
// sliders.
constexpr u32 kWindowStatDefault = 0x11223344;
// Four sound groups; the character rows' values: a toggle, or an on/off pair.
constexpr i32 kSoundGroupCount = 4;
// The third hex digit of a row's value picks the kind and the low byte the character: 0x503
// toggles character 3, 0x603 sets it from the radio button chosen.
constexpr u16 kCharaToggleRow = 0x500;
constexpr u16 kCharaSwitchRow = 0x600;
// The voice channel's output is re-scaled around this offset.
constexpr i32 kVoiceScaleOffset = 5000;
constexpr float kViewerTop = -100.0f;
constexpr int kCharaViewPictureSlot = 2189;
constexpr int kPoseStepLimit = 256;
const char* const kSoundCheckVoices[] = {"sse_990", "sse_991", "sse_992"};

// What the action reads of the clicked widget.
struct UiAction {
    // Place in the widget table; the gallery keeps it to find the music button again.
    int index;
    u32 code;
    u16 value;
    const char* name;
    i32 ordinal;  // -1 for a widget that is no radio button
    // The knob's place along its range, 0 to 1. It is set only during a drag and stays 0
    // otherwise, so readers test dragging first.
    float fraction;
    int dragging;
};

// The widgets the list holds, clamped to the table for a count from outside.
int UsedWidgets(const GameSystem& game) {
    if (game.widgetCount <= 0) return 0;
    return game.widgetCount < kWidgetCount ? game.widgetCount : kWidgetCount;
}

// A "$sys" byte; an index from layout or system data may lie past the bank.
void SetSys(GameSystem& game, i64 index, i32 value) {
    // The 64-bit index keeps a large u32 offset from wrapping round into the bank. Only the low 8
    // bits of the value are stored.
    if (index >= 0 && index < i64(kBankSize)) game.variables.sys[index] = u8(value);
}

// The slot a widget belongs to, null for none or one outside the table.
ScreenSlot* OwnerSlot(GameSystem& game, const Button& w) {
    if (w.ownerSlot < 0 || w.ownerSlot >= kScreenSlotCount) return nullptr;
    return &game.screenSlots[w.ownerSlot];
}

ScreenSlot* CurrentSlot(GameSystem& game) {
    if (game.screenSlotId >= kScreenSlotCount) return nullptr;
    return &game.screenSlots[game.screenSlotId];
}

int SaveExists(GameSystem& game, int slot) {
    char path[kSaveFilePathSize];
    // A slot for which no path can be formed counts as empty.
    if (!SaveFilePath(game.locator.SaveFolder(), slot, path, sizeof path)) return 0;
    return FileExists(path);
}

// Cuts toward zero: 0.5 of 255 gives 127, and nothing short of the slider's end gives 255.
i32 Truncate(float fraction, float scale) { return i32(fraction * scale); }

// Where a quick request goes: the choice menu carries it out in its own
// frame; any other slot resumes its state after a quick save.
ScreenSlot* QuickTarget(GameSystem& game, const Button& w) {
    if (game.screenSlotId == SCREEN_SLOT_SELECT) return &game.screenSlots[SCREEN_SLOT_SELECT];
    ScreenSlot* t = OwnerSlot(game, w);
    // The state has to be copied before the caller writes its request over it, or the slot would
    // have nothing to resume.
    if (t) t->resumeState = t->state;
    return t;
}

// A request that wants the player's yes first is written only when the box
// opened: the box puts the old state back on a no and writes the request again
// on a yes. A box that cannot be shown refuses the action, so nothing is
// deleted, overwritten or loaded without the question the setting asks for.
void Request(GameSystem& game, ScreenSlot* slot, u16 request, int ask, int picture) {
    if (!slot) return;
    // The box is opened before the state is written because it records the current slot's state as
    // the one a no restores. With the order reversed, a request to that slot would itself be
    // recorded as the old state.
    if (ask && !game.OpenConfirmBox(picture, request, 1)) return;
    slot->state = request;
}

// Only the first comma-separated field of the name is the label. Setting runFlag lets the script
// go on from there.
void JumpToNameLabel(GameSystem& game, const char* name) {
    char label[kLabelSize] = {};
    GetToken(name, 0, ',', label, sizeof label);
    game.JumpToScriptLabel(label);
    game.script.runFlag = 1;
}

// Calls a script by name; 1 when it was loaded, the call undone when it could not be.
int CallScript(GameSystem& game, const char* scriptName) {
    // Tested before the push, so a missing script leaves the call stack untouched. A script that
    // exists but fails to load is the case that needs the return below.
    if (!game.ScriptExists(scriptName)) return 0;
    game.script.PushCall();
    if (game.LoadScript(scriptName)) return 1;
    game.ReturnFromCall();
    return 0;
}

// Closes the menu that owns the item, in the way that menu needs, and then jumps to the label in
// its name. The resume point is taken before the jump, so it belongs to the choice and not to its
// outcome.
void ChoiceItem(GameSystem& game, const Button& w) {
    ScreenSlot* current = CurrentSlot(game);
    switch (w.ownerSlot) {
        case SCREEN_SLOT_SELECT: game.SaveResumePoint(0); break;
        case SCREEN_SLOT_SCRIPT_MENU:
            // The value indexes the map bank directly, so it is checked first. The byte is cleared
            // before the resume point is taken, not after.
            if (w.value < kMapBankSize) game.variables.map[w.value] = 0;
            if (current) current->state = SCR_RETURN;
            game.SaveResumePoint(0);
            break;
        case SCREEN_SLOT_EXTRA:
            if (current) current->state = SCR_RETURN;
            break;
        default: break;
    }
    JumpToNameLabel(game, w.name);
}

// FirstLiveWidget reads widgetHitFloor, so it has to be the count from before the new screen adds
// its widgets: with 40 in the list, number 40 is the first that reacts.
void OpenScreenFromWindow(GameSystem& game, u32 code) {
    // Over a screen or the choice menu only the new screen's widgets react
    // until it closes.
    if (game.gameMode != MODE_MESSAGE) game.widgetHitFloor = game.widgetCount;
    switch (code) {
        case UI_WINDOW_SAVE: game.OpenSaveScreen(0); break;
        case UI_WINDOW_LOAD: game.OpenLoadScreen(0); break;
        case UI_WINDOW_BACKLOG: game.OpenBacklog(0); break;
        default: game.OpenSystemScreen(0); break;
    }
}

// Serves both slot screens, which differ in layout, request, setting and picture. The slot is
// selected first, because the file test reads the layout's selectedSlot.
void SlotClick(GameSystem& game, const Button& w, int save) {
    SlotLayout& layout = save ? game.saveLayout : game.loadLayout;
    if (save)
        game.SelectSaveSlot(w.value);
    else
        game.SelectLoadSlot(w.value);
    const int exists = SaveExists(game, int(layout.selectedSlot));
    ScreenSlot* owner = OwnerSlot(game, w);
    // Delete mode ends here whether or not there is a file, so such a click never goes on to save
    // or load. A deletion asks whatever the settings say, and an empty slot is ignored.
    if (layout.deleteMode) {
        if (exists) Request(game, owner, SCR_DELETE, 1, 5);
        return;
    }
    // Only a slot with a file can raise the question. Saving and loading have a setting each: the
    // byte at SYS_MES_CONFIRM for a save, the one after it for a load.
    const int ask = exists && game.variables.sys[SYS_MES_CONFIRM + (save ? 0 : 1)] != 0;
    Request(game, owner, save ? SCR_SAVE : SCR_LOAD, ask, save ? 3 : 4);
}

// The value tells how the name is stored: with 0x300 it is the script name alone, with 0x310 the
// script name is its first comma-separated field. The gallery closes and the scene is recorded
// only after the call succeeded, so a failed call leaves the screen as it was.
void SceneReplay(GameSystem& game, const Button& w) {
    char scriptName[kSceneNameSize] = {};
    if (w.value == 0x300)
        CopyText(scriptName, sizeof scriptName, w.name);
    else if (w.value == 0x310)
        GetToken(w.name, 0, ',', scriptName, sizeof scriptName);
    if (!CallScript(game, scriptName)) return;
    if (ScreenSlot* owner = OwnerSlot(game, w)) owner->state = SCR_RETURN;
    game.script.runFlag = 1;
    game.gallery.SetReplayScene(scriptName);
}

// Shared by the viewer's pairs of arrow buttons: value 0 steps back, 1 steps forward, anything
// else is ignored. The picture is rebuilt only when the step reports a change.
void ViewerStep(GameSystem& game, u16 value, int (CharaViewData::*step)(int)) {
    if (value > 1) return;
    if ((game.charaView.*step)(value == 0 ? -1 : 1)) game.RebuildCharaView();
}

void ViewerPose(GameSystem& game, u16 value) {
    if (value > 1) return;
    const int d = value == 0 ? -1 : 1;
    // Poses without a picture are passed over; a list in which none has one
    // ends the search rather than the frame.
    for (int steps = 0; steps < kPoseStepLimit && game.charaView.StepPose(d); ++steps) {
        // Both tests must pass to end the search, so a pose whose picture exists but cannot be
        // built is passed over as well.
        if (game.CharaViewImageExists() && game.RebuildCharaView()) break;
    }
}

// Only records which way to move. Each kind of movement has its own pair of numbers: base 1 gives
// 1 or 2, base 11 gives 11 or 12, base 21 gives 21 or 22.
void ViewerHeldMove(GameSystem& game, u16 value, u32 base) {
    if (value <= 1) game.charaView.heldMove = base + value;
}

// The sound groups of the settings screen: which channels and outputs each
// switch and volume slider governs.
struct SoundGroup {
    // The second entry counts only when channelCount is 2; the 0 in a one-channel group is filler
    // and does not mean channel 0.
    int channels[2];
    int channelCount;
};
// The row number is also the offset added to SYS_SOUND_ON and SYS_VOLUME_MUSIC, so the rows must
// stay in the order of those bytes.
constexpr SoundGroup kSoundGroups[kSoundGroupCount] = {
    {{kMusicChannel, 0}, 1},
    {{kVoiceChannel, 0}, 1},
    {{2, kSystemSoundChannel}, 2},
    {{3, 4}, 2},
};

// A channel's output at that volume; the category effects are held silent
// while their category is off.
void SetChannelOutput(GameSystem& game, int channel, i32 millibel) {
    // Music has an output of its own; the other channels use the buffer numbered one below the
    // channel.
    if (channel == kMusicChannel) {
        game.soundManager.SetMusicVolume(millibel);
        return;
    }
    if ((channel == 3 || channel == 4) && !game.IsChannelCategoryOn(channel)) return;
    game.soundManager.SetBufferVolume(channel - 1, millibel);
}

// The voice playing, at the voice channel's base volume as its character scales it.
void RescaleVoice(GameSystem& game) {
    const SoundChannel& voice = game.soundChannels[kVoiceChannel];
    if (!game.characterTable.GetVoiceByName(voice.name, nullptr)) return;
    game.soundManager.SetBufferVolume(0,
                                      game.characterTable.ScaleVolume(voice.name, voice.baseVolume, kVoiceScaleOffset));
}

// Switching off silences the output but leaves baseVolume alone, so switching on again brings back
// the last volume, even one chosen with the slider in the meantime.
void SwitchSoundGroup(GameSystem& game, u32 group, int on) {
    if (group >= u32(kSoundGroupCount)) return;
    SetSys(game, SYS_SOUND_ON + i64(group), on ? 1 : 0);
    const SoundGroup& g = kSoundGroups[group];
    for (int i = 0; i < g.channelCount; ++i) {
        SoundChannel& c = game.soundChannels[g.channels[i]];
        c.enabled = on ? 1 : 0;
        SetChannelOutput(game, g.channels[i], on ? c.baseVolume : kSilentMillibel);
    }
}

// Stores the percentage in the system byte and in the group's channels, then changes what is
// heard. The voice group takes its own way, since its output also depends on the character
// speaking.
void SetSoundGroupVolume(GameSystem& game, u32 group, float fraction) {
    if (group >= u32(kSoundGroupCount)) return;
    const i32 percent = Truncate(fraction, 100.0f);
    SetSys(game, SYS_VOLUME_MUSIC + i64(group), percent);
    const SoundGroup& g = kSoundGroups[group];
    for (int i = 0; i < g.channelCount; ++i) game.soundChannels[g.channels[i]].SetVolumePercent(percent);
    // A group that is switched off keeps the new volume for later but stays silent. The first
    // channel can answer for the group because SwitchSoundGroup sets enabled on all its channels
    // alike.
    if (!game.soundChannels[g.channels[0]].enabled) return;
    if (g.channels[0] == kVoiceChannel) {
        RescaleVoice(game);
        return;
    }
    for (int i = 0; i < g.channelCount; ++i)
        SetChannelOutput(game, g.channels[i], game.soundChannels[g.channels[i]].baseVolume);
}

// Stores the choice first and then adjusts effects already playing: ordinal 1 restores the
// channel's volume, 0 silences it, and any other value changes no output.
void SwitchSeCategory(GameSystem& game, u32 category, i32 ordinal) {
    const i64 index = SYS_SOUND_HSE + i64(category);
    SetSys(game, index, ordinal);
    // With the effects group off both channels are silent already, and restoring a volume here
    // would make them heard.
    if (!game.soundChannels[3].enabled) return;
    for (int channel : {3, 4}) {
        SoundChannel& c = game.soundChannels[channel];
        // A channel notes its category as the index of that category's system byte, so effects of
        // other categories are left alone.
        if (i64(c.seCategory) != index) continue;
        if (ordinal == 1)
            game.soundManager.SetBufferVolume(channel - 1, c.baseVolume);
        else if (ordinal == 0)
            game.soundManager.SetBufferVolume(channel - 1, kSilentMillibel);
    }
}

// The window colour's default and the four knobs that show it.
void ResetWindowStat(GameSystem& game) {
    u32 stat = kWindowStatDefault;
    // The default is set again after a failed read, so the result does not depend on what the read
    // left in stat.
    if (!game.systemConfig.GetHex("SYSTEM", "SYS_DEF_WINDOW_STAT", &stat)) stat = kWindowStatDefault;
    u8* sys = game.variables.sys;
    // The highest byte goes first: 0x11223344 is stored as 0x11, 0x22, 0x33, 0x44.
    for (int k = 0; k < 4; ++k) sys[SYS_WINDOW_STAT + k] = u8(stat >> (24 - 8 * k));
    const int n = UsedWidgets(game);
    for (int k = 0; k < 4; ++k) {
        // The first knob's index comes from the system data.
        const int index = sys[SYS_WINDOW_SLIDER] + k;
        // The four knobs are expected in a row from that index. One outside the list, or a widget
        // that is no slider, is skipped, so wrong data moves nothing else.
        if (index >= n) continue;
        Button& b = game.widgets[index];
        if (b.kind != SW_SLIDE) continue;
        const float v = float(sys[SYS_WINDOW_STAT + k]);
        const i32* r = b.dragRange;
        // The knob goes to the byte's share of its range: 51 of 255 is a fifth, so a knob that
        // runs from x 100 to 200 lands on 120.
        b.sprite.SetPosition(float(r[0]) + float(r[2] - r[0]) * v / 255.0f,
                             float(r[1]) + float(r[3] - r[1]) * v / 255.0f, 0.0f);
    }
}

// A toggle row turns the character's present setting round; a switch row takes it from the radio
// button, where ordinal 0 means off. Other rows do nothing.
void CharaSet(GameSystem& game, const UiAction& a) {
    const int n = a.value & 0xFF;
    if (n >= kCharacterRecordCount) return;
    if ((a.value & 0xF00) == kCharaToggleRow)
        game.characterTable.SetVoiceByIndex(n, game.characterTable.GetVoiceByIndex(n, nullptr) ? 0 : 1);
    else if ((a.value & 0xF00) == kCharaSwitchRow)
        game.characterTable.SetVoiceByIndex(n, a.ordinal != 0 ? 1 : 0);
}

void CharaVolume(GameSystem& game, const UiAction& a) {
    const int n = a.value & 0xFF;
    if (!a.dragging || n >= kCharacterRecordCount) return;
    game.characterTable.SetVolumeByIndex(n, Truncate(a.fraction, 100.0f));
    const SoundChannel& voice = game.soundChannels[kVoiceChannel];
    // The new volume is applied at once only if the voice on the channel belongs to this
    // character; otherwise it is just kept in the table.
    if (voice.enabled && game.characterTable.FindOrDefault(voice.name) == n) RescaleVoice(game);
}

// Carries out the settings codes, most of which store the ordinal in a system byte. Where the
// value selects one of several like settings, its low byte or low digit is the offset. Slider
// settings act only during a drag, because the fraction is 0 on a plain click.
void Settings(GameSystem& game, const UiAction& a) {
    const i32 o = a.ordinal;
    const u32 low = a.value & 0xFF;
    switch (a.code) {
        case UI_SET_SCREEN:
            game.SetScreenMode(u32(o), 0, 0);
            SetSys(game, SYS_SCREEN, o);
            // The window size buttons are usable only while ordinal 0 is chosen here.
            game.SetRadioWidgetsEnabled(UI_SET_WINDOW_SIZE, o == 0 ? 1 : 0);
            break;
        case UI_SET_GRAPHIC:
        case UI_SET_FINISH_EFFECT:
        case UI_SET_ECSTACY_NAVI:
        // The byte is found from the distance between the codes, so these four codes and their
        // system bytes must run in the same order.
        case UI_SET_ECSTACY_NAVI_COUNT: SetSys(game, SYS_GRAPHIC + i64(a.code - UI_SET_GRAPHIC), o); break;
        case UI_SET_WINDOW_SIZE: {
            const i32 length = game.windowSizes.listLength;
            // The buttons run through two lists on end. With a listLength of 5, ordinals 0 to 4
            // are entries of the first list and ordinal 6 is entry 1 of the second.
            if (o < length)
                game.ChangeResolution(0, o);
            else
                game.ChangeResolution(1, o - length);
            break;
        }
        case UI_SET_CLOTHES:
            SetSys(game, SYS_CLOTHES, o);
            // The layers and the face on show are loaded again, so the choice is seen without
            // waiting for the next picture.
            game.ReloadFrontLayers(0);
            game.LoadFaceImage(game.messageText.page.face, " ");
            break;
        case UI_SET_TEST_GRAPHIC: SetSys(game, SYS_TEST_GRAPHIC, o); break;
        case UI_SET_RCLICK: SetSys(game, SYS_RCLICK, o); break;
        case UI_SET_BWHEEL: SetSys(game, SYS_BWHEEL, o); break;
        case UI_SET_TEXTSPEED:
            SetSys(game, SYS_TEXTSPEED, o);
            game.messageText.SetTextSpeed(o);
            break;
        case UI_SET_READ_TEXT_COLOR:
            SetSys(game, SYS_READ_TEXT_COLOR, o);
            // The page already on screen is drawn again so that it follows the new setting.
            game.RenderMessagePage(1);
            break;
        case UI_SET_FONT: game.ChooseMessageFont(); break;
        case UI_SET_VULGAR_WORD:
            SetSys(game, SYS_VULGAR_WORD, o);
            game.RenderMessagePage(1);
            game.ColourVulgarWords();
            break;
        case UI_SET_WINDOW_STAT:
            if (a.dragging) SetSys(game, SYS_WINDOW_STAT + i64(low), Truncate(a.fraction, 255.0f));
            break;
        case UI_SET_WINDOW_STAT_DEFAULT: ResetWindowStat(game); break;
        case UI_SET_WINDOW_BASE_DRAW: SetSys(game, SYS_WINDOW_BASE_DRAW, o); break;
        case UI_SET_AUTOSPEED:
            SetSys(game, SYS_AUTOSPEED, o);
            game.messageText.SetAutoSpeed(o);
            break;
        case UI_SET_AUTO_VOICE_CUT: SetSys(game, SYS_AUTO_VOICE_CUT, o); break;
        case UI_SET_SKIP:
        case UI_SET_SKIP_S_STOP:
        case UI_SET_SKIP_E_STOP:
        case UI_SET_SKIP_H_STOP:
        // As with the graphic settings, the five skip codes and their bytes must keep the same
        // order.
        case UI_SET_SKIP_V_STOP: SetSys(game, SYS_SKIP + i64(a.code - UI_SET_SKIP), o); break;
        case UI_SET_SELECT_EFFECT: SetSys(game, SYS_SELECT_EFFECT, o); break;
        case UI_SET_SOUND: SwitchSoundGroup(game, low, o != 0); break;
        case UI_SET_SOUND_VOLUME:
            if (a.dragging) SetSoundGroupVolume(game, low, a.fraction);
            break;
        case UI_SET_SOUND_HSE: SwitchSeCategory(game, low, o); break;
        case UI_SET_SOUND_CHECK:
            // Three sample voices exist, so a low digit of 3 or more plays nothing.
            if ((a.value & 0xF) < 3) game.PlayVoice(kSoundCheckVoices[a.value & 0xF], 1, 0);
            break;
        case UI_SET_VOICE_CUT: SetSys(game, SYS_VOICE_CUT, o); break;
        case UI_SET_VP_SOUND_DOWN:
            if ((a.value & 0xF) < kVoiceDuckCount) game.voiceDucks[a.value & 0xF].SetEnabled(o != 0 ? 1 : 0);
            break;
        case UI_SET_VP_SOUND_DOWN_VOLUME:
            if (a.dragging && (a.value & 0xF) < kVoiceDuckCount)
                game.voiceDucks[a.value & 0xF].SetVolumePercent(Truncate(a.fraction, 100.0f));
            break;
        case UI_SET_E_SPOT: SetSys(game, SYS_E_SPOT_I + i64(low), o); break;
        case UI_SET_MES_CONFIRM: SetSys(game, SYS_MES_CONFIRM + i64(low), o); break;
        case UI_SET_CHARASET: CharaSet(game, a); break;
        case UI_SET_CHARA_VOLUME: CharaVolume(game, a); break;
        default: break;
    }
}

// Carries out one action by the widget's event code. Requests that belong to a screen are written
// into the owner's state and not performed here; a widget without an owner gives null, which is
// why owner is tested before use.
void Act(GameSystem& game, Button& w, const UiAction& a) {
    ScreenSlot* owner = OwnerSlot(game, w);
    ScreenSlot& extra = game.screenSlots[SCREEN_SLOT_EXTRA];
    switch (a.code) {
        case UI_CHOICE_ITEM: ChoiceItem(game, w); break;
        case UI_WINDOW_SKIP:
            game.messageText.skipMode = 1;
            game.SetWidgetCheckedByCode(UI_WINDOW_SKIP, 1);
            break;
        case UI_WINDOW_AUTO:
            // The button works as a toggle: a click while auto mode runs ends it through
            // CancelAutoAdvance, otherwise the mode starts and the button is shown checked.
            if (game.messageText.autoMode) {
                game.CancelAutoAdvance(1);
            } else {
                game.messageText.autoMode = 1;
                game.SetWidgetCheckedByCode(UI_WINDOW_AUTO, 1);
            }
            break;
        case UI_WINDOW_JUMP: host::sys::DebugOutput("_BCW_JUMP\n"); break;
        case UI_WINDOW_MENU: host::sys::DebugOutput("_BCW_MENU\n"); break;
        case UI_WINDOW_RETURN:
            // The resume always asks, whatever the confirmation settings.
            if (SaveExists(game, kResumeSaveSlot)) Request(game, QuickTarget(game, w), SCR_RESUME, 1, 4);
            break;
        case UI_WINDOW_VOICE:
            if (game.messageText.page.voice[0]) game.PlayVoice(game.messageText.page.voice, 0, 0);
            break;
        case UI_WINDOW_QSAVE:
            // The save itself is left to the slot's new state. The notice depends only on its
            // setting and shows no question.
            if (ScreenSlot* t = QuickTarget(game, w)) t->state = SCR_QSAVE;
            if (game.variables.sys[SYS_MES_CONFIRM + 2]) game.ShowNotice(kQuickSaveNotice);
            break;
        case UI_WINDOW_QLOAD:
            if (SaveExists(game, kQuickSaveSlot))
                Request(game, QuickTarget(game, w), SCR_QLOAD, game.variables.sys[SYS_MES_CONFIRM + 3] != 0, 4);
            break;
        case UI_WINDOW_CLOSE: game.ShowMessageWindow(0, 0); break;
        case UI_WINDOW_SHOTCAMERA: game.TakePhoto(); break;
        case UI_WINDOW_SCENE_BACK:
            // The name is read while the replayed scene is still the running script, so this has
            // to come before the return to the caller.
            game.gallery.ClearReplayScene(game.script.frame.name);
            game.ReturnFromCall();
            game.script.runFlag = 1;
            break;
        case UI_SCREEN_PAGE:
            // A click on the page already shown changes nothing, which spares the refresh.
            if (owner && a.ordinal != owner->page) {
                owner->page = a.ordinal;
                owner->state = SCR_REFRESH;
            }
            break;
        case UI_SCREEN_CLOSE:
            if (owner) owner->state = SCR_RETURN;
            break;
        // The box is opened directly and no state is written here: ConfirmBoxFrame writes the
        // request into the current slot on a yes and the old state on a no.
        case UI_WINDOW_TITLE: game.OpenConfirmBox(2, SCR_TITLE, 1); break;
        case UI_WINDOW_EXIT: game.OpenConfirmBox(1, SCR_EXIT, 1); break;
        case UI_WINDOW_SAVE:
        case UI_WINDOW_LOAD:
        case UI_WINDOW_BACKLOG:
        case UI_WINDOW_SYSTEM: OpenScreenFromWindow(game, a.code); break;
        case UI_BACKLOG_SCROLL:
            // The value is read as signed, so 0xFFFF scrolls by -1. When nothing scrolled, neither
            // the refresh nor the knob is needed.
            if (!game.backlog.Scroll(i16(a.value))) break;
            if (owner) owner->state = SCR_REFRESH;
            game.backlog.UpdateSliderKnob();
            // The knob must follow a scroll made with the buttons. The widget number is checked
            // because a backlog may have no slider or the list may be shorter now.
            if (game.backlog.sliderWidget >= 0 && game.backlog.sliderWidget < UsedWidgets(game))
                game.widgets[game.backlog.sliderWidget].sprite.SetPosition(float(game.backlog.knobX),
                                                                           float(game.backlog.knobY), 0.0f);
            break;
        case UI_BACKLOG_SLIDER:
            // The refresh is asked for only when the drag really moved the list, not for each
            // small movement of the knob.
            if (a.dragging && game.backlog.ScrollToFraction(a.fraction) && owner) owner->state = SCR_REFRESH;
            break;
        case UI_BACKLOG_VOICE:
            if (w.name[0]) game.PlayVoice(w.name, 0, 0);
            break;
        case UI_SAVE_SLOT: SlotClick(game, w, 1); break;
        case UI_LOAD_SLOT: SlotClick(game, w, 0); break;
        case UI_SAVE_DELETE: game.saveLayout.deleteMode = w.checked ? 1 : 0; break;
        case UI_LOAD_DELETE: game.loadLayout.deleteMode = w.checked ? 1 : 0; break;
        // A viewerState other than 0 makes DispatchUiEvent return early, so the gallery's widgets
        // are inert while the picture is open.
        case UI_GALLERY_CG: game.gallery.viewerState = 1; break;
        case UI_GALLERY_SCENE: SceneReplay(game, w); break;
        case UI_GALLERY_MUSIC:
            game.PlayBgm(w.name, 0, 100);
            // Kept so that the stop button can release this button later.
            game.gallery.musicButton = a.index;
            break;
        case UI_GALLERY_MUSIC_STOP: {
            game.StopBgm();
            const i32 m = game.gallery.musicButton;
            // The remembered number is tested against the list as it is now, since it was stored
            // by an earlier click.
            if (m >= 0 && m < UsedWidgets(game)) {
                Button& b = game.widgets[m];
                b.checked = 0;
                b.state = kButtonNormal;
                b.previousState = i32(kButtonPressed);
            }
            break;
        }
        case UI_VIEWER_BACKGROUND: ViewerStep(game, a.value, &CharaViewData::StepBackground); break;
        case UI_VIEWER_CHARACTER: ViewerStep(game, a.value, &CharaViewData::StepCharacter); break;
        case UI_VIEWER_COSTUME: ViewerStep(game, a.value, &CharaViewData::StepCostume); break;
        case UI_VIEWER_CHARA_UP: ViewerStep(game, a.value, &CharaViewData::StepCharaUp); break;
        case UI_VIEWER_EXPRESSION: ViewerStep(game, a.value, &CharaViewData::StepExpression); break;
        case UI_VIEWER_POSE: ViewerPose(game, a.value); break;
        case UI_VIEWER_HIDE:
            extra.buttonsDrawn = 0;
            extra.textDrawn[0] = 0;
            // While hidden is set DispatchUiEvent handles no widget, so no button can bring the
            // display back; something outside the dispatcher has to clear it.
            game.charaView.hidden = 1;
            break;
        case UI_VIEWER_END:
            extra.state = extra.closeState;
            game.charaView.hidden = 0;
            break;
        case UI_VIEWER_MOVE_X: ViewerHeldMove(game, a.value, 1); break;
        case UI_VIEWER_MOVE_Y: ViewerHeldMove(game, a.value, 11); break;
        case UI_VIEWER_SCALE: ViewerHeldMove(game, a.value, 21); break;
        case UI_VIEWER_RESET: {
            game.MoveCharaView(0.0f, 0.0f, 0.01f, 1);
            const Texture* picture = game.graphicsManager.GetTexture(kCharaViewPictureSlot);
            const i32 width = picture ? i32(picture->imageWidth) : 0;
            // Centres the picture across the design width: 1280 wide with an 800 wide picture
            // gives x 240. Without a picture the width counts as 0 and x is the middle itself.
            extra.parts[0].SetPosition(float((i32(game.windowSizes.designWidth) - width) / 2), kViewerTop, 0.0f);
            break;
        }
        case UI_ALBUM_RETURN: extra.state = extra.closeState; break;
        case UI_ALBUM_NEXT: game.StepAlbumPhoto(1); break;
        case UI_ALBUM_PREVIOUS: game.StepAlbumPhoto(-1); break;
        case UI_ALBUM_PHOTOFRAME: SetSys(game, SYS_PHOTOFRAME, a.ordinal); break;
        case UI_RING_END:
            game.CloseScreen(kRingSlot);
            JumpToNameLabel(game, w.name);
            break;
        case UI_RING_LEAF:
            // The ring closes only when the script was loaded; after a failed call it stays open.
            if (CallScript(game, w.name)) {
                game.CloseScreen(kRingSlot);
                game.script.runFlag = 1;
            }
            break;
        case UI_RING_RIGHT: game.RotateRingRight(); break;
        case UI_RING_LEFT: game.RotateRingLeft(); break;
        case UI_RING_NODE: game.EnterRingEntry(w.name); break;
        case UI_RING_RETURN: game.RingSelectBack(); break;
        case UI_MG_SET01: SetSys(game, SYS_MG_SET01, a.ordinal); break;
        case UI_MG_STR01: game.OnMiniGameSettings(0); break;
        default:
            // The upper half of the code marks the settings family: 0x700012 goes to Settings,
            // while an unknown code from another family is ignored.
            if ((a.code & 0xFFFF0000u) == 0x700000u) Settings(game, a);
            break;
    }
}

// The first widget that may react this frame.
int FirstLiveWidget(const GameSystem& game, int count) {
    // The window and bar buttons are inert while the window is hidden.
    u32 start = game.messageText.windowShown ? 0 : game.messageText.windowButtonCount;
    // So are the choice items under a screen opened from the window.
    const ScreenSlot& choice = game.screenSlots[SCREEN_SLOT_SELECT];
    // While a choice is waiting under another mode, its own buttons and those before them are
    // passed over.
    if (choice.state != SCR_FREE && game.gameMode != MODE_SELECT) start = choice.buttonsEnd;
    // This rule comes last and replaces the start found so far; it does not take the larger of the
    // two.
    if (game.widgetHitFloor > 0) start = u32(game.widgetHitFloor);
    // A start past the end becomes count, which leaves the caller's loops with nothing to do.
    return start < u32(count) ? int(start) : count;
}

}  // namespace

// Handles at most one widget per frame: it looks for a dragged knob, otherwise for a click, plays
// one sound, settles the radio group and runs the action. Returns 1 when an action ran; hovering
// alone gives 0.
u32 GameSystem::DispatchUiEvent() {
    // Cleared before the early return, so a blocked frame does not leave an old click or hover to
    // be read.
    clickedWidget = -1;
    hoveredWidget = -1;
    if (widgetCount < 1 || confirmBox.open || messageText.scriptAuto || messageText.scriptAutoReturn ||
        gallery.viewerState != 0 || charaView.hidden || transition.running || ringSelect.animating)
        return 0;

    const int n = UsedWidgets(*this);
    const int start = FirstLiveWidget(*this, n);
    const InputVariables& in = input.Variables();
    const i32 mx = in.mouseX, my = in.mouseY;
    const u32 left = in.buttons[MOUSE_LEFT].state;

    // A knob held and moved wins over every other reaction; a later one in the list wins.
    int dragged = -1;
    float dragX = -1.0f, dragY = -1.0f;
    for (int i = start; i < n; ++i) {
        float fx = -1.0f, fy = -1.0f;
        // DragKnob stands first in the test so that it is called for each live widget, whatever
        // the state of the mouse button.
        if (widgets[i].DragKnob(mx, my, &fx, &fy) && left == INPUT_HELD) {
            dragged = i;
            dragX = fx;
            dragY = fy;
        }
    }

    const char* hoverSound = nullptr;
    const char* clickSound = nullptr;
    if (dragged >= 0) {
        Button& b = widgets[dragged];
        // Only the dragged widget sees the mouse this frame, so the others keep their state and no
        // hover or click sound is chosen. The drag counts as a click, so its action runs again in
        // each frame the knob is moved.
        b.UpdateMouse(mx, my, left, graphicsManager.GetTexture(int(b.imageSlot)));
        clickedWidget = dragged;
    } else {
        for (int i = start; i < n; ++i) {
            Button& b = widgets[i];
            if (b.UpdateMouse(mx, my, left, graphicsManager.GetTexture(int(b.imageSlot)))) {
                // A widget can report a hit without a fresh press. The search still ends there,
                // but no action follows.
                if (left == INPUT_PRESSED) {
                    clickedWidget = i;
                    clickSound = b.clickSound;
                }
                // The first widget hit takes the mouse, so those later in the list are not updated
                // in this frame.
                break;
            }
            if (b.state != kButtonHover) continue;
            // TakeHoverSound decides whether the sound is due now. When several widgets are
            // hovered, the later one supplies the sound and becomes hoveredWidget.
            if (b.TakeHoverSound()) hoverSound = b.hoverSound;
            hoveredWidget = i;
        }
    }

    // A click sound goes before a hover sound. A clicked widget without one falls back to the
    // hover sound found earlier in the same loop, if there is one.
    const char* sound = clickSound && clickSound[0] ? clickSound : hoverSound;
    if (sound && sound[0]) PlaySoundChannel(kClickSoundChannel, sound, 0, kBaseVolumePercent, SOUND_PLAY_ONCE, 0);

    if (clickedWidget < 0) return 0;
    Button& w = widgets[clickedWidget];
    // The rest of the group is settled before the ordinal is asked for and before the action runs,
    // so the action finds the buttons as they will be shown.
    UncheckRadioGroup(w.kind, w.value, w.eventCode, clickedWidget);

    UiAction a{};
    a.index = clickedWidget;
    a.code = w.eventCode;
    a.value = w.value;
    a.name = w.name;
    a.ordinal = GetRadioOrdinal(w.kind, w.value, w.eventCode, clickedWidget);
    a.dragging = dragged >= 0;
    if (a.dragging) {
        // An axis that is not in use stays at -1. With dragY at -1 and dragX at 0.4 the fraction
        // is 0.4; when both are set the vertical one counts. The clamp keeps the percentages and
        // bytes made from it within range.
        const float f = dragY >= 0.0f ? dragY : dragX;
        a.fraction = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    }
    Act(*this, w, a);
    return 1;
}
