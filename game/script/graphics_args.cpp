/*
 * Turns the argument bytes of one graphics record into a typed struct that the code running the
 * command can use without touching raw bytes. The readers check the group, the sub number and the
 * record length, then fill a local struct through a bounded ByteReader and copy it to out at the
 * end, so a refused record leaves the caller's struct as it was; ReadDeferredArgs instead hands
 * the bytes to ReadDeferredCommand. The background and front-layer commands share one reader
 * driven by a table of offsets, while the multi-image ones split their text into comma fields and
 * those into "/" values. No state is kept between calls.
 */
#include "game/script/graphics_args.h"

#include <cstring>

#include "engine/graphics/sprite.h"
#include "game/text/message_text.h"
#include "host/sys/byte_codec.h"

namespace {

using host::sys::ByteReader;

// Negative because 0 is a usable offset elsewhere in this code; the offset fields below are signed
// for its sake.
constexpr int kNoField = -1;

// Where the fields of one background or front-layer command lie; kNoField for
// those it does not have.
struct PictureLayout {
    u16 sub;
    PictureMotion motion;
    u8 clearFront;
    // Byte offsets into the arguments, where bytes 0-1 hold the transition number for all rows.
    // name is also the length the fixed fields need. For BG_ZOOM, values is 3, so the positions
    // and scales fill bytes 3-18, the duration 19-20, and the name starts at 21; byte 2 is not
    // read.
    i8 colourEffect, layer, show, values, name;
};

// The values block: x0, y0, x1, y1 (PICTURE_AT: x and y alone), then for the
// zooms the four scales, for LAYER_FULL the two alphas, then the duration.
constexpr PictureLayout kPictureLayouts[] = {
    {BG_CLEAR, PICTURE_STILL, 1, kNoField, kNoField, kNoField, kNoField, 2},
    {BG_CLEAR_EX, PICTURE_STILL, 1, 2, kNoField, kNoField, kNoField, 3},
    {BG, PICTURE_STILL, 0, kNoField, kNoField, kNoField, kNoField, 2},
    {BG_EX, PICTURE_STILL, 0, 2, kNoField, kNoField, kNoField, 3},
    {BG_POS_CLEAR, PICTURE_AT, 1, kNoField, kNoField, kNoField, 2, 6},
    {BG_POS_CLEAR_EX, PICTURE_AT, 1, 2, kNoField, kNoField, 3, 7},
    {BG_POS, PICTURE_AT, 0, kNoField, kNoField, kNoField, 2, 6},
    {BG_POS_EX, PICTURE_AT, 0, 2, kNoField, kNoField, 3, 7},
    {BG_MOVE_CLEAR, PICTURE_MOVE, 1, kNoField, kNoField, kNoField, 2, 12},
    {BG_MOVE_CLEAR_EX, PICTURE_MOVE, 1, 2, kNoField, kNoField, 3, 13},
    {BG_MOVE, PICTURE_MOVE, 0, kNoField, kNoField, kNoField, 2, 12},
    {BG_MOVE_EX, PICTURE_MOVE, 0, 2, kNoField, kNoField, 3, 13},
    {BG_ZOOM_CLEAR, PICTURE_ZOOM, 1, kNoField, kNoField, kNoField, 3, 21},
    {BG_ZOOM_CLEAR_EX, PICTURE_ZOOM, 1, 2, kNoField, kNoField, 4, 22},
    {BG_ZOOM, PICTURE_ZOOM, 0, kNoField, kNoField, kNoField, 3, 21},
    {BG_ZOOM_EX, PICTURE_ZOOM, 0, 2, kNoField, kNoField, 4, 22},
    {LAYER_CLEAR, PICTURE_AT_ENTRY, 0, kNoField, 3, 2, kNoField, 4},
    {LAYER, PICTURE_AT_ENTRY, 0, 2, 3, kNoField, kNoField, 4},
    {LAYER_MOVE, PICTURE_MOVE, 0, kNoField, 2, kNoField, 3, 13},
    {LAYER_MOVE_EX, PICTURE_MOVE, 0, 2, 3, kNoField, 4, 14},
    {LAYER_FADE, PICTURE_FADE_IN, 0, kNoField, 2, kNoField, 3, 13},
    {LAYER_FADE_NOWAIT, PICTURE_FADE_OUT, 0, kNoField, 2, kNoField, 3, 13},
    {LAYER_ZOOM, PICTURE_ZOOM, 0, kNoField, 2, kNoField, 4, 22},
    {LAYER_ZOOM_EX, PICTURE_ZOOM, 0, 2, 3, kNoField, 5, 23},
    {LAYER_IMAGE, PICTURE_IMAGE_ONLY, 0, kNoField, 2, kNoField, kNoField, 3},
    {LAYER_FULL, PICTURE_FULL, 0, kNoField, 2, kNoField, 4, 26},
};

// Null for a sub without a row, which is how ReadPictureCommand turns away commands that are not
// picture commands.
const PictureLayout* FindPictureLayout(u16 sub) {
    for (const PictureLayout& layout : kPictureLayouts)
        if (layout.sub == sub) return &layout;
    return nullptr;
}

ByteReader Arguments(const ScriptCommand& c) { return ByteReader(c.args, ScriptArgumentSize(c)); }

// These three helpers read at absolute offsets, so fields can be taken in any order. They report
// no failure themselves: the caller checks in.ok() after its reads and before it uses the values.
u8 U8At(ByteReader& in, size_t at) {
    in.Seek(at);
    return in.U8();
}

u16 U16At(ByteReader& in, size_t at) {
    in.Seek(at);
    return in.U16();
}

// The signed twin of U16At: the bytes FF FF give -1 here and 65535 there, so the choice between
// the two matters for positions.
i16 I16At(ByteReader& in, size_t at) {
    in.Seek(at);
    return in.I16();
}

// The fixed fields end where the text begins: a record must reach that far.
bool Reaches(const ScriptCommand& c, size_t end) { return ScriptArgumentSize(c) >= end; }

// The text at `at`; false, with out empty, when it does not fit out whole.
bool TextAt(const ScriptCommand& c, size_t at, char* out, size_t outSize) {
    // Emptied first because several callers ignore the result and go on with whatever out holds.
    out[0] = '\0';
    const size_t size = ScriptArgumentSize(c);
    // Keeps size - at below from wrapping round. An offset equal to size passes and gives an empty
    // text.
    if (at > size) return false;
    const char* text = reinterpret_cast<const char*>(c.args + at);
    // The text need not have a zero byte; the search stops at the end of the arguments.
    const size_t length = strnlen(text, size - at);
    // A length equal to outSize is refused too, since the terminator needs a byte.
    if (length >= outSize) return false;
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

// A picture name a layer entry can keep, or none.
void TakeLayerName(const char* name, char out[kLayerImageNameSize]) {
    const size_t length = std::strlen(name);
    // A long name is dropped whole, as a shortened one could be the name of a different picture.
    if (length >= kLayerImageNameSize) {
        out[0] = '\0';
        return;
    }
    std::memcpy(out, name, length + 1);
}

// Field `index` of a "/" list when it is there and not blank.
bool ValueField(const char* text, int index, char* out, size_t outSize) {
    // A blank field counts as not given, so the caller's default stands. In "a//1.5" field 1 is
    // blank and field 2 is there.
    return GetToken(text, index, '/', out, outSize) && out[0];
}

// Expects the defaults to be set already, since a blank or absent value leaves its member alone.
// "a//1.5" gives the name a, no y, scaleX 1.5 and scaleY still 1.0.
void ReadValues(const char* text, MultiImageField* field) {
    char part[kTokenBufferSize];
    GetToken(text, 0, '/', part, sizeof part);
    TakeLayerName(part, field->name);
    // yGiven takes the result of GetTokenInt, not the mere presence of the field; while it is 0
    // the users of the field fall back to the entry's y.
    if (ValueField(text, 1, part, sizeof part)) field->yGiven = u8(GetTokenInt(text, 1, '/', &field->y));
    if (ValueField(text, 2, part, sizeof part)) GetTokenFloat(text, 2, '/', &field->scaleX);
    if (ValueField(text, 3, part, sizeof part)) GetTokenFloat(text, 3, '/', &field->scaleY);
}

// The same text means different things by command. "a/10" is one whole name for MULTI_IMAGE, but
// the name a with y 10 for MULTI_IMAGE_POS and MULTI_IMAGE_EX. "-" is special for MULTI_IMAGE_EX
// alone.
MultiImageField ReadMultiImageField(u16 sub, const char* text) {
    MultiImageField field;
    // Zero is also MULTI_FIELD_NONE, so an empty text returns with its layer marked as left alone.
    // The scales need their own default, because zero would be a real scale.
    std::memset(&field, 0, sizeof field);
    field.scaleX = field.scaleY = 1.0f;
    if (!text[0]) return field;
    if (sub == MULTI_IMAGE) {
        field.kind = MULTI_FIELD_NAME;
        // A name too long for an entry becomes empty but the kind stays MULTI_FIELD_NAME, so the
        // layer is still handled, without a picture name.
        TakeLayerName(text, field.name);
    } else if (sub == MULTI_IMAGE_EX && std::strcmp(text, "-") == 0) {
        field.kind = MULTI_FIELD_KEEP;
        // The "-" is kept as the name and is what the running code passes to ShowLayerImage for
        // this layer.
        TakeLayerName(text, field.name);
    } else if (sub == MULTI_IMAGE_EX || std::strchr(text, '/')) {
        // A bare name in MULTI_IMAGE_EX still places the picture, at the defaults.
        field.kind = MULTI_FIELD_VALUES;
        ReadValues(text, &field);
    } else {
        field.kind = MULTI_FIELD_NAME;
        TakeLayerName(text, field.name);
    }
    return field;
}

}  // namespace

size_t ScriptArgumentSize(const ScriptCommand& command) {
    // The record's length counts its head as well. Without this test a shorter length would wrap
    // to a huge size in the subtraction.
    if (command.length < kScriptRecordHead) return 0;
    const size_t size = command.length - kScriptRecordHead;
    // The length comes from the script and may claim more than the args buffer holds, so the
    // smaller of the two is the limit.
    return size < kScriptArgsSize ? size : kScriptArgsSize;
}

// The || binds tighter than the ?:, so a number other than 65535 passes unchanged whatever
// maskReady is. 65535 stays 65535 with a mask and becomes 1 without one.
int ResolveTransition(u16 number, int maskReady) {
    constexpr int kFadeTransition = 1;
    return number != kRuleMaskTransition || maskReady ? number : kFadeTransition;
}

int ReadPictureCommand(const ScriptCommand& command, PictureCommand* out) {
    const PictureLayout* layout = FindPictureLayout(command.sub);
    // layout is tested before layout->name is read. A record that ends exactly where the name
    // begins is accepted and has an empty name.
    if (command.group != SCRIPT_GRAPHICS || !layout || !out || !Reaches(command, size_t(layout->name))) return 0;
    ByteReader in = Arguments(command);
    PictureCommand p;
    // Values that a command's motion does not carry stay 0, and the mask stays empty unless one is
    // split off below.
    std::memset(&p, 0, sizeof p);
    p.transition = U16At(in, 0);
    p.colourEffect = layout->colourEffect == kNoField ? 0 : U8At(in, size_t(layout->colourEffect));
    p.clearFront = layout->clearFront;
    p.show = layout->show == kNoField ? 1 : U8At(in, size_t(layout->show));
    p.motion = layout->motion;
    // Having no layer byte is what makes a command a background one; the table has no separate
    // flag for it.
    p.background = layout->layer == kNoField;
    if (p.background) {
        p.frontLayer = -1;
        p.layer = 0;
    } else {
        p.frontLayer = U8At(in, size_t(layout->layer));
        if (p.frontLayer >= kFrontLayerCount) return 0;
        p.layer = kFirstFrontLayer + p.frontLayer;
    }

    const size_t v = layout->values == kNoField ? 0 : size_t(layout->values);
    // 0 doubles as "no movement to read". A real duration can't lie there, because the transition
    // number fills the first two bytes.
    size_t durationAt = 0;
    switch (p.motion) {
        case PICTURE_AT:
            p.x0 = U16At(in, v);
            p.y0 = U16At(in, v + 2);
            break;
        case PICTURE_MOVE:
        case PICTURE_FADE_IN:
        // The duration follows four 16-bit coordinates: BG_MOVE has its values at 2, so the
        // duration is at 10 and the name at 12.
        case PICTURE_FADE_OUT: durationAt = v + 8; break;
        // Four scales of two bytes each stand between the coordinates and the duration.
        case PICTURE_ZOOM: durationAt = v + 16; break;
        // The alphas push the duration back by four more bytes. LAYER_FULL has its values at 4:
        // alphas at 20 and 22, duration at 24, name at 26.
        case PICTURE_FULL:
            p.alpha0 = U16At(in, v + 16);
            p.alpha1 = U16At(in, v + 18);
            durationAt = v + 20;
            break;
        default: break;
    }
    if (durationAt) {
        p.x0 = I16At(in, v);
        p.y0 = I16At(in, v + 2);
        p.x1 = I16At(in, v + 4);
        p.y1 = I16At(in, v + 6);
        p.duration = U16At(in, durationAt);
    }
    if (p.motion == PICTURE_ZOOM || p.motion == PICTURE_FULL) {
        p.scaleX0 = U16At(in, v + 8);
        p.scaleY0 = U16At(in, v + 10);
        p.scaleX1 = U16At(in, v + 12);
        p.scaleY1 = U16At(in, v + 14);
    }
    // One check covers all the reads above; nothing has been copied to out yet.
    if (!in.ok()) return 0;

    char text[kTokenBufferSize];
    // A text no name fits in shows no picture and names no mask.
    if (TextAt(command, size_t(layout->name), text, sizeof text))
        SplitHashArgument(p.transition, text, sizeof text, p.mask, sizeof p.mask);
    // Taken after the split, so a mask does not count towards the name's length limit. With
    // transition 65535, "room#wipe" leaves the name room and the mask wipe.
    TakeLayerName(text, p.name);
    *out = p;
    return 1;
}

int ReadFramesCommand(const ScriptCommand& command, FramesCommand* out) {
    constexpr size_t kPatternAt = 6;
    if (command.group != SCRIPT_GRAPHICS || command.sub != BG_FRAMES || !out || !Reaches(command, kPatternAt)) return 0;
    FramesCommand f;
    ByteReader in = Arguments(command);
    // Bytes 0 and 3-5 of the fixed fields are not read.
    f.cellTime = U16At(in, 1);
    // Unlike a picture name, a pattern that does not fit refuses the whole record, since there
    // would be nothing to animate.
    if (!in.ok() || !TextAt(command, kPatternAt, f.pattern, sizeof f.pattern)) return 0;
    // The sprite formats every cell name from the pattern; refuse here what it
    // would refuse or cut.
    for (i32 n = 1; n <= kBackgroundFrameCount; ++n) {
        char cell[kTokenBufferSize];
        // All the cells are tried because a later name can be longer than the first: "a%d" gives
        // a1 for cell 1 but a20 for cell 20.
        if (!FormatCellName(cell, sizeof cell, f.pattern, n) || std::strlen(cell) >= size_t(kFrameCellNameSize))
            return 0;
    }
    *out = f;
    return 1;
}

// Two pictures go to front layers 1 and 2; any other count starts at layer 0, so three go to 0, 1
// and 2. Field 11 of 12 would be layer 10 and gives -1.
int MultiImageLayer(int count, int field) {
    if (field < 1 || field > count) return -1;
    const int layer = (count == 2 ? 1 : 0) + field - 1;
    return layer < kFrontLayerCount ? layer : -1;
}

int ReadMultiImageCommand(const ScriptCommand& command, MultiImageCommand* out) {
    constexpr size_t kFieldsAt = 3;
    const bool multi = command.sub == MULTI_IMAGE || command.sub == MULTI_IMAGE_POS || command.sub == MULTI_IMAGE_EX;
    if (command.group != SCRIPT_GRAPHICS || !multi || !out || !Reaches(command, kFieldsAt)) return 0;
    MultiImageCommand m;
    std::memset(&m, 0, sizeof m);
    // Layers that no field reaches also get scale 1, since the memset left them at 0.
    for (MultiImageField& f : m.fields) f.scaleX = f.scaleY = 1.0f;
    ByteReader in = Arguments(command);
    m.transition = U16At(in, 0);
    m.count = U8At(in, 2);
    if (!in.ok()) return 0;

    char text[kScriptArgsSize + 1];
    // The result can be ignored: the buffer is one byte larger than the most arguments a record
    // can carry, so the text fits.
    TextAt(command, kFieldsAt, text, sizeof text);
    for (int k = 1; k <= m.count; ++k) {
        const int layer = MultiImageLayer(m.count, k);
        // Layers rise with k, so once one is past the last front layer the later ones are too.
        if (layer < 0) break;
        char field[kTokenBufferSize];
        // Fields count from 1, and the text before the first comma is not read. With count 2,
        // "x,a,b" puts a on front layer 1 and b on layer 2.
        GetToken(text, k, ',', field, sizeof field);
        m.fields[layer] = ReadMultiImageField(command.sub, field);
    }
    *out = m;
    return 1;
}

// Returns plain copies, so the values stay good when the kept sprite changes afterwards. Fields of
// kind MULTI_FIELD_NONE get values as well, which RunMultiImageCommand does not use.
MultiImageValues MultiImageExValues(const MultiImageField& field, const Sprite* kept, const CharaPosition& entry) {
    if (field.kind != MULTI_FIELD_KEEP)
        return {field.yGiven ? float(field.y) : float(entry.y), field.scaleX, field.scaleY, 1.0f};
    if (!kept) return {float(entry.y), 1.0f, 1.0f, 1.0f};
    return {kept->current.y, kept->current.scaleX, kept->current.scaleY, kept->current.alpha};
}

int ReadDeferredArgs(const ScriptCommand& command, DeferredCommand* out) {
    if (command.group != SCRIPT_GRAPHICS || command.sub != DEFERRED || !out || !Reaches(command, kDeferredCommandSize))
        return 0;
    // The Reaches test above ensures that this many bytes are there, as ReadDeferredCommand gets a
    // bare pointer and a fixed size.
    return ReadDeferredCommand(command.args, kDeferredCommandSize, out);
}

int ReadMovieCommand(const ScriptCommand& command, MovieCommand* out) {
    constexpr size_t kNameAt = 3;
    if (command.group != SCRIPT_GRAPHICS || command.sub != MOVIE_PLAY || !out || !Reaches(command, kNameAt)) return 0;
    MovieCommand m;
    ByteReader in = Arguments(command);
    m.bank = U8At(in, 0);
    m.index = U16At(in, 1);
    if (!in.ok()) return 0;
    // A name too long for the buffer ends up empty; the command is still accepted.
    TextAt(command, kNameAt, m.name, sizeof m.name);
    *out = m;
    return 1;
}

int ReadLayerMovieCommand(const ScriptCommand& command, LayerMovieCommand* out) {
    constexpr size_t kTextAt = 5;
    if (command.group != SCRIPT_GRAPHICS || command.sub != LAYER_MOVIE || !out || !Reaches(command, kTextAt)) return 0;
    LayerMovieCommand m;
    ByteReader in = Arguments(command);
    m.x = U16At(in, 0);
    m.y = U16At(in, 2);
    m.loop = U8At(in, 4);
    if (!in.ok()) return 0;
    char text[kScriptArgsSize + 1];
    TextAt(command, kTextAt, text, sizeof text);
    // Text after the first comma is ignored. The whole text is fetched first, so a long tail does
    // not cost the file name.
    GetToken(text, 0, ',', m.name, sizeof m.name);
    *out = m;
    return 1;
}

int ReadFlashCommand(const ScriptCommand& command, FlashCommand* out) {
    const bool flash = command.sub == FLASH || command.sub == FLASH_OPTIONAL;
    if (command.group != SCRIPT_GRAPHICS || !flash || !out) return 0;
    FlashCommand f;
    ByteReader in = Arguments(command);
    // Read in record order, ten bytes in all. With no text behind them there is no offset to test,
    // so in.ok() alone refuses a short record.
    f.red = in.U8();
    f.green = in.U8();
    f.blue = in.U8();
    f.blend = in.U8();
    f.time1 = in.U16();
    f.time2 = in.U16();
    f.time3 = in.U16();
    if (!in.ok()) return 0;
    *out = f;
    return 1;
}

int ReadQuakeCommand(const ScriptCommand& command, QuakeCommand* out) {
    if (command.group != SCRIPT_GRAPHICS || command.sub != QUAKE || !out) return 0;
    ByteReader in = Arguments(command);
    QuakeCommand q;
    q.direction = in.U8();
    q.count = in.U8();
    if (!in.ok()) return 0;
    *out = q;
    return 1;
}

int ReadOverlayCommand(const ScriptCommand& command, OverlayCommand* out) {
    const bool overlay =
        command.sub == CALENDAR_IMAGE || command.sub == CALENDAR_SHOW || command.sub == NAVI_GAUGE_IMAGE;
    if (command.group != SCRIPT_GRAPHICS || !overlay || !out) return 0;
    // CALENDAR_IMAGE has no flag byte, so its name starts at once. The offset then also tells
    // whether there is a flag to read.
    const size_t nameAt = command.sub == CALENDAR_IMAGE ? 0 : 1;
    if (!Reaches(command, nameAt)) return 0;
    OverlayCommand o;
    ByteReader in = Arguments(command);
    // The Reaches test has already shown that the flag byte is there, so in.ok() is not asked.
    o.flag = nameAt ? in.U8() : 1;
    TextAt(command, nameAt, o.name, sizeof o.name);
    *out = o;
    return 1;
}

int ReadFrontOrderCommand(const ScriptCommand& command, FrontOrderCommand* out) {
    if (command.group != SCRIPT_GRAPHICS || command.sub != PARAM_TABLE || !out) return 0;
    ByteReader in = Arguments(command);
    FrontOrderCommand f;
    // Takes one byte for each front position and refuses a shorter record. The values are not
    // checked here; MergeFrontOrder sorts out those in range.
    in.Bytes(f.layers, sizeof f.layers);
    if (!in.ok()) return 0;
    *out = f;
    return 1;
}

// order must hold a full order on entry, since skipped positions keep their value. If order starts
// 0, 1 and the command gives 3, 255, the result starts 3, 1.
void MergeFrontOrder(const FrontOrderCommand& command, i32 order[kFrontLayerCount]) {
    for (int i = 0; i < kFrontLayerCount; ++i)
        if (command.layers[i] < kFrontLayerCount) order[i] = command.layers[i];
}

// Both commands carry the same single u32; the caller decides by the sub number which setting it
// changes.
int ReadMaskTimeCommand(const ScriptCommand& command, u32* milliseconds) {
    const bool mask = command.sub == MASK_PARAM || command.sub == MASK_STEP;
    if (command.group != SCRIPT_GRAPHICS || !mask || !milliseconds) return 0;
    ByteReader in = Arguments(command);
    const u32 ms = in.U32();
    if (!in.ok()) return 0;
    *milliseconds = ms;
    return 1;
}
