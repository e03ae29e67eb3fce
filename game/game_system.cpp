/*
 * Takes the game object from its built-in defaults to the values set in the "_system" script, and
 * builds the paths of save files. The constructor runs LoadSystemConfig, which resets the running
 * state, the variables and the locator, then reads the configuration section by section, and ends
 * with steps that run whether or not "_system" was found. The reset has to come first, because the
 * later steps write into the variable store and look files up through the locator. The two path
 * functions stand apart and work on their arguments alone.
 */
#include "game/game_system.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/text_utils.h"
#include "host/sys/file.h"

namespace {

const char kSystemSection[] = "GAMESYSTEM";
const char kCharacterSection[] = "CHARACTER";
const char kAlbumSection[] = "ALBUM";
const char kClassNameFormat[] = "-ADV GAME ENGINE SYSTEM- GN[ %s ] BN[ %s ]";

constexpr size_t kConfigNameSize = 128;   // save folder names: 127 bytes
constexpr size_t kConfigPlayerSize = 32;  // player names are read up to 31 bytes
constexpr size_t kConfigKeySize = 32;

// The hero's two built-in catchphrase lines.
// "いつでも君のそばにいるよ"
const char kDefaultCatchphrase0[] =
    "\x82\xa2\x82\xc2\x82\xc5\x82\xe0\x8c\x4e\x82\xcc\x82\xbb\x82\xce\x82\xc9\x82\xa2\x82\xe9\x82\xe6";
// "明日もきっと晴れるはず"
const char kDefaultCatchphrase1[] =
    "\x96\xbe\x93\xfa\x82\xe0\x82\xab\x82\xc1\x82\xc6\x90\xb0\x82\xea\x82\xe9\x82\xcd\x82\xb8";
// The terminator is not counted: the first line is 24 bytes, exactly at the limit, and the second
// 22.
static_assert(sizeof kDefaultCatchphrase0 - 1 <= 24 && sizeof kDefaultCatchphrase1 - 1 <= 24,
              "a catchphrase line holds at most 24 bytes");

// "w,h" into a size; a missing key keeps it.
void ReadSize(ConfigFile& config, const char* key, WindowSize* size) {
    char value[kConfigValueSize];
    if (!config.ReadValue(kSystemSection, key, value, sizeof value)) return;
    // Token 0 is the width and token 1 the height, so "1024,576" gives 1024 by 576.
    GetTokenU16(value, 0, ',', &size->width);
    GetTokenU16(value, 1, ',', &size->height);
}

// A side of 0, or one no device could hold, keeps the built-in value.
void ReadDesignSide(ConfigFile& config, const char* key, u16* side) {
    // Read into a local first, so that a rejected number such as 0 or 5000 never reaches *side.
    u16 value = 0;
    if (config.GetU16(kSystemSection, key, &value) && value >= 1 && value <= kMaxDesignSide) *side = value;
}

// When no display mode is found the record is not touched, so found keeps the value it had, 0 from
// the initialiser.
void StoreFullscreenMode(const WindowSize& size, int aspect, FullscreenMode* mode) {
    int width = 0, height = 0;
    if (FindDisplayMode(size.width, size.height, &width, &height, aspect)) {
        mode->found = 1;
        mode->width = static_cast<u16>(width);
        mode->height = static_cast<u16>(height);
    }
}

}  // namespace

GameSystem::GameSystem() {
    // The transition is given the address of a sibling member, so the link holds only for this
    // object; copying is deleted in the class.
    transition.SetMask(&transitionMask);
    LoadSystemConfig();
}

GameSystem::~GameSystem() = default;

// Returns 1 even when "_system" cannot be found; the game then goes on with the built-in sizes,
// save type 0 and empty save folder names.
int GameSystem::LoadSystemConfig() {
    running = 1;
    exitRequest = 0;
    systemMode = SYSTEM_GAME;
    frameTime = 0;
    presentFlag = 1;
    gameMode = MODE_MESSAGE;
    gameModeCompanion = kGameModeCompanion;
    screenSlotId = SCREEN_SLOT_MESSAGE;
    screenSlotCompanion = kScreenSlotCompanion;
    drawType = thumbnailType = scalingType = 0;
    widgetCount = 0;
    widgetHitFloor = -1;
    clickedWidget = -1;
    uiEventHandled = 0;

    // Must precede the WINDOW_MODE step, whose results are stored in variables.sys and would be
    // wiped by a later Clear.
    variables.Clear();
    locator.Reset();

    // Declared outside the block because SetupSaveFolder needs them even without a configuration.
    i32 saveType = 0;
    char saveBrand[kConfigNameSize] = {};
    char saveGame[kConfigNameSize] = {};
    ResourceRef ref;
    if (locator.Find("_system", RES_SCRIPT, 1, &ref)) {
        // Opened in the member, not in a local, and not closed here, so the configuration outlives
        // this call.
        ConfigFile& config = systemConfig;
        config.Open(ref);

        config.GetString(kSystemSection, "GAME_TITLE", gameTitle, sizeof gameTitle);
        config.GetString(kSystemSection, "BRAND_NAME", brandName, sizeof brandName);
        ReadDesignSide(config, "DEF_WINDOW_WIDTH", &windowSizes.designWidth);
        ReadDesignSide(config, "DEF_WINDOW_HEIGHT", &windowSizes.designHeight);
        config.GetBool(kSystemSection, "WINDOW_WIDE_MODE", &windowSizes.wideMode);
        if (windowSizes.wideMode) {
            char value[kConfigValueSize];
            if (config.ReadValue(kSystemSection, "WINDOW_MODE", value, sizeof value)) {
                // Both start from the current settings and are limited before they are stored:
                // "3,9" ends as list 1 and size 4.
                u8 list = variables.sys[SYS_WINDOW_ASPECT], index = variables.sys[SYS_WINDOW_SIZE];
                GetTokenU8(value, 0, ',', &list);
                GetTokenU8(value, 1, ',', &index);
                // The display settings index the two five-entry lists with these.
                variables.sys[SYS_WINDOW_ASPECT] = list > 1 ? 1 : list;
                variables.sys[SYS_WINDOW_SIZE] = index >= kWindowSizeCount ? kWindowSizeCount - 1 : index;
            }
        }
        ReadSize(config, "DEF_WINDOW_N_DEF_STAT", &windowSizes.normalDefault);
        ReadSize(config, "DEF_WINDOW_W_DEF_STAT", &windowSizes.wideDefault);

        // Starts from 0 so that a repeated load does not add to the old count. The built-in sizes
        // stay in the arrays, but without any N key the length is 0.
        windowSizes.listLength = 0;
        for (int n = 0; n < kWindowSizeCount; ++n) {
            char key[kConfigKeySize], value[kConfigValueSize];
            std::snprintf(key, sizeof key, "DEF_WINDOW_N_STAT%02d", n);
            if (config.ReadValue(kSystemSection, key, value, sizeof value)) {
                ReadSize(config, key, &windowSizes.normalSizes[n]);
                // Only the N keys count, and by number found, not by highest index: keys 00, 01
                // and 02 give 3. A W key fills its entry without changing the length.
                ++windowSizes.listLength;
            }
            std::snprintf(key, sizeof key, "DEF_WINDOW_W_STAT%02d", n);
            ReadSize(config, key, &windowSizes.wideSizes[n]);
        }

        // Has to follow the two default sizes read above, since the display mode is searched for
        // with them. Aspect 1 goes with the normal layout and 2 with the wide one.
        StoreFullscreenMode(windowSizes.normalDefault, 1, &windowSizes.fullscreenNormal);
        StoreFullscreenMode(windowSizes.wideDefault, 2, &windowSizes.fullscreenWide);

        config.GetBool(kSystemSection, "WINODW_RESET_DISPLAY", &windowSizes.resetDisplay);
        // Title and brand may fill their fields: the class name is cut to its own.
        if (std::snprintf(windowClassName, sizeof windowClassName, kClassNameFormat, gameTitle, brandName) < 0)
            windowClassName[0] = '\0';

        config.GetInt(kSystemSection, "SAVE_TYPE", &saveType);
        config.GetString(kSystemSection, "SAVE_FOLDER_BRAND", saveBrand, sizeof saveBrand);
        config.GetString(kSystemSection, "SAVE_FOLDER_GAME", saveGame, sizeof saveGame);
        for (int i = 0; i < kPlayerNameSlots; ++i) {
            char key[kConfigKeySize], name[kConfigPlayerSize];
            // Keys count from 1 and slots from 0: PLAYER_NAME01 sets slot 0.
            std::snprintf(key, sizeof key, "PLAYER_NAME%02d", i + 1);
            if (config.GetString(kSystemSection, key, name, sizeof name)) messageText.SetDefaultPlayerName(i, name, 1);
        }

        LoadSaveLayout();
        LoadGalleryLayout();

        i32 mediaRead = 0;
        config.GetInt(kSystemSection, "MEDIA_READ", &mediaRead);
        if (mediaRead) {
            char volume[kConfigValueSize] = {}, folder[kConfigValueSize] = {};
            config.GetString(kSystemSection, "MEDIA_VOLUME", volume, sizeof volume);
            config.GetString(kSystemSection, "MEDIA_GAME_FOLDER", folder, sizeof folder);
            locator.SetMedia(volume, folder);
        }
        // Any non-zero MEDIA_READ becomes 1. The volume and folder are handed over before the
        // switch is set.
        locator.SetMediaRead(mediaRead ? 1 : 0);

        LoadCalendarConfig();
        LoadNaviGaugeConfig();
        char clothes[kConfigValueSize];
        if (config.ReadValue(kCharacterSection, "CHR_CLOTHES_CHANGE", clothes, sizeof clothes)) costume.Parse(clothes);
        config.GetInt(kSystemSection, "CHARA_SPR_LEFT", &script.charaPositions[1].x);
        config.GetInt(kSystemSection, "CHARA_SPR_RIGHT", &script.charaPositions[2].x);
        u32 photoFolder = 0;
        if (config.GetBool(kAlbumSection, "CREATE_PHOTO_FOLDER", &photoFolder) && photoFolder) {
            // The 8 extra bytes hold "photo" and its terminator, so even the longest folder is not
            // cut.
            char program[kFoundPathSize] = {}, folder[kFoundPathSize] = {}, photo[kFoundPathSize + 8];
            if (host::sys::GetProgramPath(program, sizeof program) &&
                SplitPath(program, folder, sizeof folder, 0, nullptr, 0, nullptr, 0)) {
                // No separator is added, so the folder has to end with one: "game/" gives
                // "game/photo".
                std::snprintf(photo, sizeof photo, "%sphoto", folder);
                // The result is not checked, so start-up continues when the directory cannot be
                // made.
                host::sys::MakeDirectory(photo);
            }
        }
    }

    // Taken from the monitor, not from the configuration, and set after Clear so that it survives.
    variables.sys[SYS_FULLSCREEN_TYPE] = static_cast<u8>(ClassifyMonitorAspect());
    locator.SetupSaveFolder(static_cast<u32>(saveType), saveBrand, saveGame);
    variables.LoadNameLists();
    if (locator.Find("_filemacro", RES_SCRIPT, 1, &ref)) fileMacros.Load(ref);
    LoadCharacterTable();
    SetDefaultCatchphrases();
    return 1;
}

// Fills slots 0 to 3, with the defaults in 2 and 3 matching the hero's lines in 0 and 1; slots 4
// to 9 are not touched. It also sets the mini-game pointer to null without releasing anything.
int GameSystem::SetDefaultCatchphrases() {
    miniGame = nullptr;
    CopyText(catchphrases[0], kCatchphraseSize, kDefaultCatchphrase0);
    CopyText(catchphrases[1], kCatchphraseSize, kDefaultCatchphrase1);
    CopyText(catchphrases[2], kCatchphraseSize, kDefaultCatchphrase0);
    CopyText(catchphrases[3], kCatchphraseSize, kDefaultCatchphrase1);
    return 1;
}

int GameSystem::OnMiniGameSettings(u32) { return 1; }

// Gives 1 only when the whole path fits. Folder "save/" with slot 7 gives "save/savedata.007", 17
// characters that need 18 bytes. The folder must bring its own trailing separator.
int SaveFilePath(const char* saveFolder, int slot, char* out, size_t outSize) {
    if (!saveFolder || !out || outSize == 0) return 0;
    const int n = std::snprintf(out, outSize, "%ssavedata.%03d", saveFolder, slot);
    // snprintf returns the length the full text would have, so a value of outSize or more means it
    // was cut; out then holds the shortened path and must not be used.
    return n > 0 && static_cast<size_t>(n) < outSize;
}

int SystemDataPath(const char* saveFolder, char* out, size_t outSize) {
    // Slot 0 makes the name end in "savedata.000".
    return SaveFilePath(saveFolder, 0, out, outSize);
}
