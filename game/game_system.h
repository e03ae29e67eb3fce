// The one game object: owns every part of the game as a member, in the order
// they are built, and carries the start-up, the frame, the interpreter and the
// shutdown. Members are destroyed in the reverse order.
#pragma once
#include <vector>

#include "engine/graphics/graphics_manager.h"
#include "engine/graphics/layer_set.h"
#include "engine/graphics/lazy_array.h"
#include "engine/graphics/rule_mask.h"
#include "engine/graphics/screen_effects.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/transition_effect.h"
#include "engine/media/sound_manager.h"
#include "engine/media/windowed_movie_player.h"
#include "engine/platform/frame_timer.h"
#include "engine/platform/game_window.h"
#include "engine/platform/input_manager.h"
#include "engine/resources/config_file.h"
#include "engine/resources/resource_locator.h"
#include "game/game_modes.h"
#include "game/save/save_bookkeeping.h"
#include "game/script/script_command.h"
#include "game/script/script_program.h"
#include "game/script/system_args.h"
#include "game/script/variable_store.h"
#include "game/sound/sound_channel.h"
#include "game/stage/costume_codes.h"
#include "game/stage/file_macro_table.h"
#include "game/text/message_text.h"
#include "game/ui/button.h"
#include "game/ui/character_table.h"
#include "game/ui/choice_menu.h"
#include "game/ui/confirm_box.h"
#include "game/ui/wait_manager.h"
#include "game/ui/widget_table.h"
#include "host/sys/types.h"
#include "screens/backlog_store.h"
#include "screens/calendar_overlay.h"
#include "screens/chara_view_data.h"
#include "screens/gallery_state.h"
#include "screens/name_dialog.h"
#include "screens/navi_gauge.h"
#include "screens/photo_list.h"
#include "screens/ring_select.h"
#include "screens/screen_slot.h"
#include "screens/slot_layout.h"

class MiniGame;

constexpr int kSystemTextSize = 256;
constexpr u16 kDefaultDesignWidth = 800;
constexpr u16 kDefaultDesignHeight = 600;
// Largest design side taken from the configuration: the back buffer and the
// scene targets are made at the design size.
constexpr u16 kMaxDesignSide = 4096;
constexpr int kFrameTicksPerSecond = 30;
// A quiet page is looked at again this often all the same, so that a state
// QuietMs misses costs at most this delay.
constexpr u32 kQuietWaitCapMs = 250;
constexpr int kCatchphraseSlots = 10;
constexpr int kCatchphraseSize = 256;
constexpr int kWindowSizeCount = 5;
constexpr int kSaveFolderNameSize = 128;
// System data: the only file accepted as slot 0.
constexpr u64 kSystemDataSize = 1036382;
// What one batch of the script may cost before it is cut and goes on in the
// next frame: a script that never stops, or that jumps between scripts or to a
// missing label in a loop, would otherwise hold the frame. Work counts each
// record stepped as 1, each script looked up as kScriptLoadWork and each
// record read as 1 more, and each label search by the records it may pass; the
// clock bounds it too (a headless clock does not move inside a batch).
constexpr u32 kBatchWorkLimit = 100000;
constexpr u32 kScriptLoadWork = 1000;
constexpr u32 kLabelSearchRecordsPerWork = 64;
constexpr u32 kBatchTimeLimitMs = 10;
// An image name as the loaders copy it, terminator included.
constexpr size_t kImageNameSize = 1024;
// File macros inside file macros nest at most this deep; composite level k
// blends its later parts through image slot kCompositeScratchFirstSlot + k.
// These slots sit at the top of the table, where nothing else loads.
constexpr int kCompositeDepthLimit = 8;
constexpr int kCompositeScratchFirstSlot = kImageTextureCount - kCompositeDepthLimit;

// The interpreter's own account of the batch that runs (or ran last).
struct ScriptBatch {
    u32 steps = 0;  // records stepped
    u32 loads = 0;  // scripts looked up and read
    u32 work = 0;
    u32 running = 0;  // inside RunScript's loop
    // Cut by its bound: the next frame goes on with the same batch.
    u32 cut = 0;
    // The script ran off its end: reported once, it stays stopped until a
    // script is loaded (a saved game, a menu, back to the title).
    u32 halted = 0;
};

struct WindowSize {
    u16 width, height;
};

struct FullscreenMode {
    u32 found;
    u16 width, height;
};

struct WindowSizeTable {
    // The coordinate space of all layouts.
    u16 designWidth = kDefaultDesignWidth;
    u16 designHeight = kDefaultDesignHeight;
    // Content size of the 4:3 and of the wide layout.
    WindowSize normalDefault = {800, 600};
    WindowSize wideDefault = {960, 540};
    WindowSize normalSizes[kWindowSizeCount] = {{800, 600}, {1024, 768}, {1280, 960}, {0, 0}, {0, 0}};
    WindowSize wideSizes[kWindowSizeCount] = {{960, 540}, {1024, 576}, {1280, 720}, {0, 0}, {0, 0}};
    FullscreenMode fullscreenNormal = {0, 0, 0};
    FullscreenMode fullscreenWide = {0, 0, 0};
    // DEF_WINDOW_N_STAT keys present; the length of both lists.
    u16 listLength = 0;
    u32 wideMode = 0;
    u32 resetDisplay = 0;
    // Centring offset in design units added when layers are drawn.
    i32 screenOffsetX = 0, screenOffsetY = 0;
};

class GameSystem {
public:
    GameSystem();
    virtual ~GameSystem();
    GameSystem(const GameSystem&) = delete;
    GameSystem& operator=(const GameSystem&) = delete;

    // Configuration and the object itself.
    int LoadSystemConfig();
    int SetDefaultCatchphrases();
    int OnMiniGameSettings(u32 value);

    // Start-up, the frame and shutdown.
    int Init(InstanceHandle instance);
    // 1 when a frame ran, 0 when the pass was idle.
    int Frame();
    // How long from now no frame can show or do anything new unless a message
    // comes first: on a page that waits for a click with all else still, until
    // the click-wait cell's next step or a shown layer's next frame cell, at
    // most kQuietWaitCapMs. 0 in any other state, where the next tick is due
    // as always.
    u32 QuietMs(u32 now);
    int GameModeFrame();
    int Update();
    int AnimateStage(int click);
    int Draw();
    int RenderSceneCapture(int renderTarget);
    int Shutdown();
    int CreateTextTexture(int index, const char* face, int size, int spacing, u32 width, u32 height);
    // The Yes/No question of Escape; clears the running flag on Yes. The answer.
    int AskQuit();

    // The interpreter.
    int StartScript();
    int UnloadScript();
    int ScriptExists(const char* name);
    int LoadScript(const char* name);
    // ScriptProgram::JumpToLabel, with the search counted as the batch's work.
    int JumpToScriptLabel(const char* label);
    int ReturnFromCall();
    int ReturnToTitle();
    int RunScript();
    int StepScript();
    int RunDeferredCommands(u32 now, int click);
    int RunDeferredCommand(u32 layerSet, const DeferredCommand& command, int instant);
    int ExecTextCommand(ScriptCommand command);
    int ExecFlowCommand(ScriptCommand command);
    int ExecGraphicsCommand(ScriptCommand command);
    int ExecSoundCommand(ScriptCommand command);
    int ExecScreenCommand(ScriptCommand command);
    int ExecSystemCommand(ScriptCommand command);

    // Operations of other parts of the game that the frame and the interpreter call.
    int LoadSystemDefaults();
    // The message text's text and auto speeds from "$sys" 20 and 30; saving
    // allowed again.
    int ApplyTextSpeedSettings();
    // SYS_DEF_SOUND_VOLUME into "$sys" 155-158, the channels and the ducks.
    void ApplyDefaultVolumes(ConfigFile& config);
    int ApplyDisplaySettings();
    int SetScreenMode(u32 fullscreen, int create, int reset);
    int DisplaySetupFrame();
    int ReadSaveFile(int slot, int widgetCount);
    int WriteSaveFile(int slot);
    int SaveResumePoint(int deleteFlag);
    int AutoSave(int check);
    // The sound channels (game/sound): music on channel 0, the voice on 1,
    // effects on 2-4 and system sounds on 5. A volume is a percent of the
    // channel's base, 100 and 9999 the base itself.
    int InitSoundChannels(int volumeFlag);
    int UpdateSoundFades();
    // 1 when UpdateSoundFades has nothing to do until something is played: no
    // fade runs, no random repeat waits for its sound to end, no voice speaks.
    int SoundsSettled();
    int PlayBgm(const char* name, u32 fadeMs, i32 volumePercent);
    int StopBgm();
    int FadeOutBgm(u32 milliseconds);
    int PlayVoice(const char* name, int systemVoice, int loop);
    int StopVoice();
    // The message window's voice cut: stopped and its sound released.
    int CutVoice();
    int PlaySoundChannel(int channel, const char* name, u32 fadeMs, i32 volumePercent, u16 mode, int systemSound);
    // With newList the three comma-separated names of `names` become the
    // channel's list; then one of the list plays in random-repeat mode.
    int PlayRandomSound(int channel, const char* names, int newList);
    int StopSoundChannel(int channel);
    // 0 only for a name whose category switch is off; *index gets the
    // category's "$sys" index or 0.
    int IsSeCategoryOn(const char* name, u32* index);
    int IsChannelCategoryOn(int channel);
    // After a game save's channel records were read into `saved`: every sound
    // stopped, then the looping, random-repeat and music sounds started again
    // by name (a voice is not repeated).
    int RestartSavedSounds(const SoundChannel saved[kSoundChannelCount]);
    // The message window from "_system": number 0 the default set, N the
    // numbered images and section MESSAGEWINDOW%02d. Each returns 1.
    int LoadMessageWindow(int number, int readConfig);
    int LoadMessageWindowConfig(int number);
    // Empties the widget list and adds the window buttons, those on the window
    // first.
    int LoadWindowButtons(int number);
    // The sprite alpha of every window button whose value is `value`.
    int SetWindowButtonAlpha(u16 value, float alpha);
    // The message window's y moved for the wide layout's 4:3 list.
    float AdjustLayoutY(float y);
    int MessageModeFrame(int click);
    int DrawMessageWindow();
    int DrawScreenFrame(int pass);
    int HideMessageWindow();
    int LoadFaceImage(const char* face, const char* keep);
    // What the text commands reach of the message display: one page shown
    // (message mode follows), and the face the next page shows.
    int ShowMessage(const char* text, const char* name, const char* voice);
    int SetMessageFaceKey(const char* key);
    // The player-name dialog for name slots 0..last; the names entered become
    // the current player names. 0 when the dialog did not run.
    int RunPlayerNameDialog(int last);
    int ClearFace();
    // The choice menu: its layout and picture at start-up; the items of a
    // CHOICE (field 0 unused, then per item one character, the text, a comma and
    // the label, fields split at spaces), with filter only those whose "$map"
    // byte is set: 0 when the menu opened (the script waits), 1 when nothing
    // is offered. The frame closes it once an item was clicked.
    int LoadChoiceMenu();
    int BuildChoice(u16 unused, int count, const char* items, int filter);
    int ChoiceFrame(int click);
    // The widget list. The next-widget operations act on widgets[widgetCount]:
    // 0 without effect when the list is full, else 1, and a non-zero advance
    // then commits the widget (give it on the last call for a widget only).
    int ResetNextWidget();
    // ownerSlot 0xFFFF: no owner; parent may be null.
    int AddButton(i32 x, i32 y, i32 sourceX, i32 sourceY, i32 width, i32 height, u16 kind, u8 cellLayout, u8 hitMode,
                  u32 imageSlot, u16 value, u32 eventCode, u16 ownerSlot, Sprite* parent, int advance);
    // kind 0 keeps the kind.
    int SetWidgetRange(i32 xMin, i32 yMin, i32 xMax, i32 yMax, u16 kind, int advance);
    int SetWidgetCaption(u16 captionId, i32 x, i32 y, i32 width, i32 height, int advance);
    // A plain copy, never a format.
    int SetWidgetName(const char* name, int advance);
    int SetWidgetCellStep(u16 stepX, u16 stepY, int advance);
    // Set 99 takes the two names; any other set ignores them.
    int SetWidgetSound(int set, const char* hoverName, const char* clickName, int advance);
    // Whole-list operations over widgets 0 .. widgetCount - 1. Lit: checked 1
    // and state 2; unlit: checked 0 and state 0; the cell follows on the next
    // update. 1, also for an empty list.
    int SetWidgetCheckedByCode(u32 code, int on);
    // Alpha 1 or 0, which also makes the widgets react or not. The index of
    // the last widget with that code, -1 when none.
    int ShowWidgetsByCode(u32 code, int show);
    // The value of the last widget with that code, -1 when none.
    int GetWidgetValueByCode(u32 code);
    // Radio groups: widgets of kind SW_GROUP sharing one code and one value
    // (the group number). Each returns 0 (-1 for the ordinals) when the list is
    // empty or kind is not SW_GROUP.
    // Unchecks every member but the widget at keepIndex; states follow on the next update.
    int UncheckRadioGroup(u16 kind, u16 value, u32 code, int keepIndex);
    // Lights the member of that ordinal and unchecks the others; refresh
    // applies the lit cell at once.
    int SelectRadioButton(u16 kind, u16 value, u32 code, int ordinal, int refresh);
    // The position of widget index among the members, from 0; for a widget
    // that is no member, the number of members - 1.
    int GetRadioOrdinal(u16 kind, u16 value, u32 code, int index);
    // The same counting every SW_GROUP widget of that code whatever its value.
    int GetRadioOrdinalByCode(u16 kind, u32 code, int index);
    // Every widget of that code becomes SW_GROUP (enable) or KIND_NONE (inert,
    // still drawn). -1 for an empty list, else 0.
    int SetRadioWidgetsEnabled(u32 code, int enable);
    // The HIT_RECT_CENTRED screen size of every widget.
    void SetButtonScreenSize(i32 width, i32 height);
    u32 DispatchUiEvent();
    int WaitFrame(u32 now, int click);
    // Movie slot 0, the one of layer set 0's movie, is playing.
    int MoviePlaying();
    // The yes/no box with picture "sys_message_base_NN": 1 when it opened, 0
    // when one is open already or a picture is missing (nothing changes then).
    // In screen mode a yes writes yesRequest into the current screen slot (the
    // quit request 0xFFFF ends the program); in script mode a yes ends the
    // program and a no lets the script go on.
    // Virtual so that a test can stand in for the box.
    virtual int OpenConfirmBox(int picture, u32 yesRequest, int screenMode);
    // The frame while the box is open; 0 when none is.
    int ConfirmBoxFrame();
    // The notice and the open box; 1 when the box was drawn.
    int DrawConfirmBox();
    // Picture "sys_message_base_NN" slides in, stays and slides out (1400 ms);
    // 0 when it cannot be loaded.
    virtual int ShowNotice(int picture);
    int UpdateNotice(u32 now);
    int MovieModeFrame(int click);
    int LoadCharacterTable();
    int LoadSaveLayout();
    int LoadGalleryLayout();
    int LoadCalendarConfig();
    int LoadNaviGaugeConfig();
    int UpdateCalendar(u32 now);
    int UpdateNaviGauge(u32 now);
    int DrawCalendar();
    int UpdateScreen(int slot, int click, u32 now);
    int DrawScreens();
    int CloseScreen(int slot);
    int UpdateModeMenuHover(int slot);
    int OpenRingSelect(const char* section);
    int RingSelectFrame();
    // The mini-game with the argument the script stored; 0 when it cannot start.
    int StartMiniGame();
    int MiniGameFrame(int update);
    int EndMiniGame();
    int OpenMapMenu(int count, const char* background, const char* picture1, const char* picture2, const char* picture3,
                    int withModeMenu);
    int AddMapButton(i16 x, i16 y, i16 width, i16 height, const char* name);
    int OpenEntryMenu(int count, const char* background, const char* sheet, const char* overlay);
    int AddEntryRecord(u16 kind, const u8* record);
    int StartWait(u32 kind, u32 parameter);
    // The auto mode's two waits: the page's transition (and voice, with the
    // setting) and then its delay; 1 when the page may go on.
    int RunAutoAdvance(u32 now, int click);
    // Ends an auto-advance wait; with leaveAuto the auto mode too.
    int CancelAutoAdvance(int leaveAuto);
    int BlankMessageTextures();

    // Screen slots: their textures freed, the wheel's page turn (0 without
    // pages), the save-slot check and the player told of a failed save or
    // delete, the closing fades of the system screens.
    int FreeScreenTextures(ScreenSlot* slot);
    int PageScreen(ScreenSlot& slot, int step);
    int CheckedSaveSlot(u32 slot) const;
    int ReportSaveFailure(const char* text);
    int FadeOutScreen(int slot, int withPart1, const char* sound);
    int FadeOutBacklog();
    int FadeOutSaveScreen();
    int FadeOutLoadScreen();
    int FadeOutSystemScreen();
    // The message states of slot 1: the text revealed, then the click or the
    // auto advance that lets the script go on.
    int RunMessageStates(ScreenSlot& slot, int advance, u32 now);
    // The page with the pictures of layer set 0 into the backlog.
    int AddBacklogEntry(TextPage page, int lineCount);

    // The message display: the page rendered into text textures 0 and 1, its
    // lines, edges and coloured words, the window and bar slides, the face.
    int RenderMessagePage(int noVoice);
    int DrawTextLine(int slot, int align, int x, int y, int width, int fontSize, const char* text);
    int DrawTextLines(int slot, int x, int y, int lineStep, int count, const char (*lines)[kTextLineSize]);
    int BuildTextEdge(int slot, int kind);
    int DrawTextEdge(int slot, float x, float y, float sourceX, float sourceY, float width, float height, float alpha);
    int ColourVulgarWords();
    int ShowMessageWindow(int show, int atOnce);
    // Moves a sliding window on; 1 while it is still sliding.
    int SettleMessageWindow();
    int ShowWindowButtonBar(int show, int atOnce);
    int UpdateWindowButtonBar(int always);
    int UpdateSaveButtons();
    int UpdateSceneBackButton();
    int UpdateReturnButton();
    int UpdateVoiceButton();
    int FindSpeakerFace(const char* voice);

    // Operations of parts not built yet that the message mode and the screen
    // slots reach; stand-ins in game/text/message_stand_ins.cpp.
    int BuildSaveSlots(int page);
    int BuildLoadSlots(int page);
    int LayoutBacklog();
    int BuildSystemPage(int page);
    int ShowBacklogEntry(int step);
    int GalleryViewerStep(ScreenSlot& slot, int advance, u32 now);
    int CharaViewStep(ScreenSlot& slot, int advance);
    int AlbumStep(ScreenSlot& slot, int advance);
    int OpenBacklog(int style);
    int OpenSystemScreen(int page);
    int DeleteSaveFile(int slot);
    // 1 when the window button of this event code sits on the bar.
    int WindowButtonOnBar(u32 code);
    int ReplayingGalleryScene();
    int ResumeSaveExists();
    int ChooseMessageFont();
    // Save and load screens, album, display settings, character viewer and
    // ring select: the operations their buttons reach (game/screens stubs
    // until each screen is built).
    int OpenSaveScreen(int fromScript);
    int OpenLoadScreen(int fromScript);
    int SelectSaveSlot(int slot);
    int SelectLoadSlot(int slot);
    int TakePhoto();
    int StepAlbumPhoto(int step);
    int ChangeResolution(int wide, int index);
    int MoveCharaView(float dx, float dy, float scale, int absolute);
    int RebuildCharaView();
    int CharaViewImageExists();
    int RotateRingRight();
    int RotateRingLeft();
    int EnterRingEntry(const char* name);
    int RingSelectBack();

    // The stage: transitions, flash and quake, layer pictures and drawing.
    // PrepareTransition always gives 0; with effects off it prepares number 0.
    int PrepareTransition(int number, int parameter);
    int StartTransition();
    int DrawTransition();
    int LoadTransitionMask(const char* name);
    // 1 when the record after this graphics command may run in the same batch.
    // Until it returns 1 the frame resumes the script once the transition and
    // the stage have come to rest.
    int CanChainGraphicsCommand(u16 command);
    // 0 while skipping or when the colour cannot be made.
    int StartFlash(u16 blendKind, u8 red, u8 green, u8 blue, u32 t1, u32 t2, u32 t3);
    int StartQuake(i32 direction, i32 count);
    // 1 when a rule mask has been loaded for the mask transition.
    int TransitionMaskLoaded();
    // The time of the next rule-mask transition, and the milliseconds between
    // the starts of two of its levels.
    int SetTransitionMaskDuration(u32 milliseconds);
    int SetTransitionMaskStep(u32 milliseconds);
    // Movies: 1 when the full-screen one started; a layer movie plays on the
    // extra sprite of a layer set.
    int PlayFullScreenMovie(const char* name, u8 bank, u16 index);
    int PlayLayerMovie(int layerSet, const char* name, int loop, int x, int y);
    int StopLayerMovie(int layerSet);
    // The calendar and gauge overlays.
    int SetCalendarImage(const char* name);
    int ShowCalendar();
    int HideCalendar();
    int SetNaviGauge(int on, const char* name);
    int UpdateScreenEffects(u32 now, int click);
    int DrawScreenEffects();
    // A named picture into an image slot: a solid colour, a file macro, the
    // costume variant of a character picture, or a file the locator finds. The
    // given name is left as it is; `loaded` (when given) receives the name after
    // the costume rule, the one that was looked up.
    int LoadImage(const char* name, int slot, u32 kind, char* loaded = nullptr, size_t loadedSize = 0);
    // The "/"-separated pictures blended into one, the first as the base: 0 when
    // the first cannot be loaded; a later one that cannot is left out.
    int LoadCompositeImage(int slot, const char* text);
    int ApplyLayerColourEffect(int layerSet, int layer, int index, u32 effect);
    // Index 0-9 of a layer: the picture into its image slot and its entry (the
    // name as given, "-" loading the entry's name again), then the sprite set
    // up. 0, with nothing changed, when the name is empty or cannot be loaded.
    int ShowLayerImage(const char* name, int layerSet, int layer, int index, u32 kind, int colourEffect, int keepState,
                       int shown, int leaveShown);
    Sprite* GetLayerSprite(int layerSet, int layer, int index, int setShown, int shownValue, int onlyIfShown);
    // Every front layer of a set whose sprite 0 is shown loads its entry's
    // picture again, as the costume setting now resolves it.
    int ReloadFrontLayers(int layerSet);
    // Layer set 0: hide (saving the shown flags) or restore all front layers, or one.
    int ShowFrontLayers(int show);
    int ShowFrontLayer(int frontLayer, int show);
    // The sprite operations act on main sprites 0-4: 0 for an address outside
    // the tables, else 1, doing nothing when the sprite is hidden and only a
    // shown one counts (always so where no onlyIfShown is passed).
    int SetLayerSpritePosition(int layerSet, int layer, int index, float x, float y, float z, int onlyIfShown);
    int SetLayerSpriteRotation(int layerSet, int layer, int index, float x, float y, float z, int onlyIfShown);
    int SetLayerSpriteScale(int layerSet, int layer, int index, float x, float y, float z, int onlyIfShown);
    int SetLayerSpriteAlpha(int layerSet, int layer, int index, float alpha, int onlyIfShown);
    int ClearLayerSpriteKeys(int layerSet, int layer, int index);
    int FinishLayerSprite(int layerSet, int layer, int index, int clearKeys);
    int BeginLayerSpriteKey(int layerSet, int layer, int index, int commit);
    int KeyLayerSpritePosition(int layerSet, int layer, int index, int modeX, float x, int modeY, float y, int commit);
    int KeyLayerSpriteRotation(int layerSet, int layer, int index, int modeX, float x, int modeY, float y, int modeZ,
                               float z, int commit);
    int KeyLayerSpriteScale(int layerSet, int layer, int index, int modeX, float x, int modeY, float y, int commit);
    int KeyLayerSpriteAlpha(int layerSet, int layer, int index, float alpha, int mode, int commit);
    int KeyLayerSpriteDuration(int layerSet, int layer, int index, u32 milliseconds);
    int CommitLayerSpriteKey(int layerSet, int layer, int index);
    int StartLayerSpriteAt(int layerSet, int layer, int index, u32 time);
    int SetLayerSpriteFrames(int layerSet, int layer, int index, const char* pattern, i32 firstNumber, i32 lastNumber,
                             i32 cellCount, i32 loopStart, i32 loopEnd, u32 cellMs);
    // The frames start at the frame time; the last argument is not used.
    int StartLayerSpriteFrames(int layerSet, int layer, int index, int unused);
    int DrawLayerSet(int layerSet);
    int DrawLayer(int firstSlot, const LayerBank& bank, const LayerImageEntry* entries);
    int DrawImageSprite(int slot, const SpriteState& state);
    int DrawMovieSprite(int slot, const SpriteState& state);
    int DrawTextSprite(int slot, const SpriteState& state);
    int DrawTargetSprite(int renderTarget, const SpriteState& state, float centreX = kDrawCentreMiddle,
                         float centreY = kDrawCentreMiddle);
    // Widgets first .. end - 1; 0 when first >= end.
    int DrawButtons(int first, int end);
    // Where the game picture lies in the back buffer now.
    ScreenOffset StageOffset() const { return ScreenOffset{windowSizes.screenOffsetX, windowSizes.screenOffsetY}; }

    // The program's instance, as the entry point handed it over.
    InstanceHandle instance = nullptr;
    // The engine's runtime: window, device and pictures, sound, clock, input, layers.
    GameWindow gameWindow;
    GraphicsManager graphicsManager;
    SoundManager soundManager;
    FrameTimer frameTimer;
    InputManager input;
    // Built on first use: a game may never reach sets 1-3.
    LazyArray<LayerSet, kLayerSetCount> layerSets;

    // What runs: the running flag, the system and game modes, the screen slot,
    // the frame time and the drawing kinds.
    u32 running = 1;
    u32 exitRequest = 0;  // raised by the close request, consumed by Update
    u16 systemMode = SYSTEM_GAME;
    u32 frameTime = 0;  // the time base of every animation
    u32 presentFlag = 1;
    u16 gameMode = MODE_MESSAGE;
    u16 gameModeCompanion = kGameModeCompanion;
    u16 screenSlotId = SCREEN_SLOT_MESSAGE;
    u16 screenSlotCompanion = kScreenSlotCompanion;
    u32 drawType = 0;
    u32 thumbnailType = 0;
    u32 scalingType = 0;

    // The hero's catchphrases: slots 0 and 1 the hero's lines, 2 and 3 their defaults.
    char catchphrases[kCatchphraseSlots][kCatchphraseSize] = {};

    // Resources and the system configuration: locator, "_system", window class,
    // title, brand and the window sizes.
    ResourceLocator locator;
    ConfigFile systemConfig;
    char windowClassName[kSystemTextSize] = {};
    char gameTitle[kSystemTextSize] = {};
    char brandName[kSystemTextSize] = {};
    WindowSizeTable windowSizes;

    // Thumbnails, costumes and the scaled drawing of the design space.
    i32 thumbnailSize = 72;
    float thumbnailScale = 0.13f;
    CostumeCodes costume;
    u32 scaledDrawing = 0;
    float scaleX = 1.0f, scaleY = 1.0f;

    // File macros and the widgets on screen with their hit, click and hover state.
    FileMacroTable fileMacros;
    WidgetTable widgets;
    i32 widgetCount = 0;  // also the index of the next widget to be built
    i32 widgetHitFloor = -1;
    i32 clickedWidget = -1;
    i32 hoveredWidget = -1;
    u32 uiEventHandled = 0;
    // A full list has reported a dropped widget; cleared when it has room again.
    u32 widgetOverflowReported = 0;
    // The click the current mode's handler was given this frame.
    u32 modeClick = 0;

    // Script state: variables, sound channels with the voice ducks, the message
    // text and the running program.
    VariableStore variables;
    SoundChannel soundChannels[kSoundChannelCount];
    VoiceDuck voiceDucks[kVoiceDuckCount] = {};
    MessageText messageText;
    ScriptProgram script;
    ScriptBatch scriptBatch;

    // Stage effects, menus, screens and extras. The transition plays the rule
    // mask loaded here.
    RuleMask transitionMask;
    TransitionEffect transition;
    ScreenEffects screenEffects;
    ChoiceMenu choiceMenu;
    RingSelect ringSelect;
    ScreenSlot screenSlots[kScreenSlotCount];
    BacklogStore backlog;
    SlotLayout saveLayout;
    SlotLayout loadLayout;
    SaveBookkeeping saveBookkeeping;
    GalleryState gallery;
    CharaViewData charaView;
    PhotoList photoList;
    WaitManager waitManager;
    ConfirmBox confirmBox;
    CharacterTable characterTable;
    CalendarOverlay calendar;
    NaviGauge naviGauge;
    WindowedMoviePlayer windowedMovie;
    NameDialog nameDialog;

    // The running mini-game, null when none, and the argument its script
    // command gave.
    MiniGame* miniGame = nullptr;
    char miniGameArgument[kMiniGameArgumentSize] = {};

    // Non-zero while a frame or a draw is under way: a paint arriving then (from
    // a box shown mid-frame) only presents the last finished image.
    u32 frameBusy = 0;

private:
    // The auto-advance voice wait may move on to its delay.
    bool AutoVoiceDone();
    // The frame's left click after the dispatcher, for the per-mode handler.
    int RunModeHandler(int click);
};

// 1 with the colour's bytes for the names of the solid colours ("bl", "wh",
// "rd", "gr", "bu", ignoring case), else 0.
int ParseColourName(const char* name, u8* red, u8* green, u8* blue);

// The file of a save slot in a save folder ("%ssavedata.%03d"); slot 0 is the
// system data.
int SaveFilePath(const char* saveFolder, int slot, char* out, size_t outSize);
int SystemDataPath(const char* saveFolder, char* out, size_t outSize);
