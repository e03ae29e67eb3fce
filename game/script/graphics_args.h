// The argument bytes of the graphics commands, decoded into what each command
// hands on to the stage. Every reader looks only at the record's own argument
// bytes (its length field): a record too short for the fixed fields of its
// command is refused (0), and so is a command the reader is not for. A text
// runs from its offset to the first zero byte or the end of the arguments.
#pragma once
#include "engine/graphics/layer_record.h"
#include "engine/graphics/layer_set.h"
#include "engine/graphics/sprite.h"
#include "engine/platform/text_utils.h"
#include "game/script/graphics_commands.h"
#include "game/script/script_command.h"
#include "game/script/script_program.h"
#include "host/sys/types.h"

// The transition number that plays the rule mask.
constexpr u16 kRuleMaskTransition = 65535;
// What BG_FRAMES animates: cells 1-20, looping over all of them.
constexpr i32 kBackgroundFrameCount = 20;

// The argument bytes a record carries, at most the fetched buffer's.
size_t ScriptArgumentSize(const ScriptCommand& command);

// The transition a command prepares: the rule-mask one only when its mask is
// there (loaded by the command, or earlier), else the plain fade.
int ResolveTransition(u16 number, int maskReady);

// How the background and front-layer commands place their picture.
enum PictureMotion : u8 {
    PICTURE_STILL,       // where showing the picture leaves it
    PICTURE_AT_ENTRY,    // at the front layer's default position
    PICTURE_AT,          // at (x0, y0)
    PICTURE_MOVE,        // from (x0, y0) to (x1, y1)
    PICTURE_FADE_IN,     // moving, alpha 0 to 1
    PICTURE_FADE_OUT,    // moving, alpha 1 to 0
    PICTURE_ZOOM,        // position and scale
    PICTURE_FULL,        // position, scale and alpha
    PICTURE_IMAGE_ONLY,  // the sprite keeps its state
};

// BG_CLEAR .. BG_ZOOM_EX and LAYER_CLEAR .. LAYER_FULL.
struct PictureCommand {
    u16 transition;
    u8 colourEffect;
    u8 clearFront;   // the *_CLEAR forms hide every front layer first
    u8 show;         // LAYER_CLEAR's show byte; 1 for the others
    u8 background;   // layer 0 with a RES_GRP picture, else a front layer's RES_CHR one
    i32 frontLayer;  // 0-9; -1 for the background
    i32 layer;       // the stage layer: 0, or kFirstFrontLayer + frontLayer
    PictureMotion motion;
    // u16 for PICTURE_AT (65535 stays 65535), i16 for the movements.
    i32 x0, y0, x1, y1;
    u16 scaleX0, scaleY0, scaleX1, scaleY1;  // percent
    u16 alpha0, alpha1;                      // per mille
    u16 duration;                            // milliseconds
    // Empty when the text is longer than a layer entry keeps: no picture loads.
    char name[kLayerImageNameSize];
    // Split off the name at "#" for the rule-mask transition.
    char mask[kTokenBufferSize];
};

// Also 0 for a front layer above 9: its pictures would land outside the ten
// front layers and their position table.
int ReadPictureCommand(const ScriptCommand& command, PictureCommand* out);

// BG_FRAMES.
struct FramesCommand {
    u16 cellTime;  // milliseconds per cell
    char pattern[kTokenBufferSize];
};

// Also 0 for a pattern whose cell names a sprite would refuse (anything but one
// integer conversion, as FormatCellName has it) or could not keep whole.
int ReadFramesCommand(const ScriptCommand& command, FramesCommand* out);

enum MultiImageFieldKind : u8 {
    MULTI_FIELD_NONE,    // beyond the count, or empty: the layer is left alone
    MULTI_FIELD_NAME,    // a picture only
    MULTI_FIELD_VALUES,  // a picture with y and scales ("name/y/scale x/scale y")
    MULTI_FIELD_KEEP,    // MULTI_IMAGE_EX "-": the layer's picture and values kept
};

struct MultiImageField {
    MultiImageFieldKind kind;
    char name[kLayerImageNameSize];  // empty when too long for a layer entry
    u8 yGiven;                       // else the entry's y
    i32 y;
    float scaleX, scaleY;  // 1.0 when not given
};

// MULTI_IMAGE, MULTI_IMAGE_POS and MULTI_IMAGE_EX: fields 1..count by the front
// layer they go to (the first is 1 for two pictures, else 0). Fields that would
// go past front layer 9 are dropped.
struct MultiImageCommand {
    u16 transition;
    u8 count;
    MultiImageField fields[kFrontLayerCount];
};

int ReadMultiImageCommand(const ScriptCommand& command, MultiImageCommand* out);
// The front layer of field k (1-based) of count, or -1 past front layer 9.
int MultiImageLayer(int count, int field);

// What a MULTI_IMAGE_EX field sets on its layer's sprite. kept: that sprite
// when it was shown before the command hid the front layers, else null; "-"
// then starts from the entry's y, scale 1 and alpha 1.
struct MultiImageValues {
    float y, scaleX, scaleY, alpha;
};
MultiImageValues MultiImageExValues(const MultiImageField& field, const Sprite* kept, const CharaPosition& entry);

// DEFERRED: the argument bytes are the whole record.
int ReadDeferredArgs(const ScriptCommand& command, DeferredCommand* out);

// MOVIE_PLAY.
struct MovieCommand {
    u8 bank;  // the variable that decides whether the player may skip
    u16 index;
    char name[kTokenBufferSize];
};
int ReadMovieCommand(const ScriptCommand& command, MovieCommand* out);

// LAYER_MOVIE: field 0 of the text is the file.
struct LayerMovieCommand {
    u16 x, y;
    u8 loop;
    char name[kTokenBufferSize];
};
int ReadLayerMovieCommand(const ScriptCommand& command, LayerMovieCommand* out);

// FLASH and FLASH_OPTIONAL.
struct FlashCommand {
    u8 red, green, blue;
    u8 blend;
    u16 time1, time2, time3;
};
int ReadFlashCommand(const ScriptCommand& command, FlashCommand* out);

// QUAKE.
struct QuakeCommand {
    u8 direction;
    u8 count;
};
int ReadQuakeCommand(const ScriptCommand& command, QuakeCommand* out);

// CALENDAR_IMAGE, CALENDAR_SHOW and NAVI_GAUGE_IMAGE: a flag byte (show, on;
// 1 for CALENDAR_IMAGE, which has none) and the picture.
struct OverlayCommand {
    u8 flag;
    char name[kTokenBufferSize];
};
int ReadOverlayCommand(const ScriptCommand& command, OverlayCommand* out);

// PARAM_TABLE: the layer drawn at each front position, as the script gives it.
struct FrontOrderCommand {
    u8 layers[kFrontLayerCount];
};
int ReadFrontOrderCommand(const ScriptCommand& command, FrontOrderCommand* out);
// The order with every in-range value taken over; a value above 9 leaves its
// position drawing what it drew.
void MergeFrontOrder(const FrontOrderCommand& command, i32 order[kFrontLayerCount]);

// MASK_PARAM and MASK_STEP.
int ReadMaskTimeCommand(const ScriptCommand& command, u32* milliseconds);
