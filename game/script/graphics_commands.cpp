// Graphics commands: the background and the character pictures of the front
// layers with their movements and transitions, the deferred picture changes,
// movies, the flash and quake, the overlays, the front layers' drawing order
// and the rule mask's timing. The arguments are decoded in graphics_args.cpp; a
// record that does not decode is passed over.
#include "game/script/graphics_commands.h"

#include "game/game_system.h"
#include "game/script/graphics_args.h"

namespace {

// Beyond every transition number: prepares one that plays nothing.
constexpr int kNoTransition = -1;
// Script values are whole numbers, the sprites take fractions: 150 percent becomes 1.5, and 500
// per mille becomes 0.5.
constexpr float kPercent = 0.01f;
constexpr float kPerMille = 0.001f;

// The mask is loaded only when the number is the rule-mask one, because && stops before the call
// otherwise. If the load fails, the plain fade is prepared instead.
int PictureTransition(GameSystem& game, const PictureCommand& p) {
    return ResolveTransition(p.transition, p.transition == kRuleMaskTransition && game.LoadTransitionMask(p.mask));
}

// One keyframe of the command's duration toward (x1, y1).
void KeyMove(GameSystem& game, int set, const PictureCommand& p, int commit) {
    // The key must be begun before its duration and targets are set. commit is 1 on the last track
    // of the key, so callers that add scale or alpha afterwards pass 0 and commit with their own
    // last call.
    game.BeginLayerSpriteKey(set, p.layer, 0, 0);
    game.KeyLayerSpriteDuration(set, p.layer, 0, p.duration);
    game.KeyLayerSpritePosition(set, p.layer, 0, TWEEN_LERP, float(p.x1), TWEEN_LERP, float(p.y1), commit);
}

void Place(GameSystem& game, int set, int layer, float x, float y) {
    game.SetLayerSpritePosition(set, layer, 0, x, y, 0.0f, 1);
}

// Hides and prepares first, then swaps the picture, sets its starting state and keys the end
// state. The result says whether the script may go straight on to its next command.
int RunPictureCommand(GameSystem& game, u16 sub, const PictureCommand& p) {
    const int set = int(game.script.targetLayerSet);
    const int layer = p.layer;
    if (p.clearFront) game.ShowFrontLayers(0);
    game.PrepareTransition(PictureTransition(game, p), 0);
    if (p.background) game.StopLayerMovie(set);
    // Only LAYER_CLEAR can bring a 0 here, as the reader sets show to 1 for the others. So
    // frontLayer is a real layer, not -1. The transition has been prepared by now, and the name is
    // not used.
    if (!p.show) {
        game.ShowFrontLayer(p.frontLayer, 0);
        return game.CanChainGraphicsCommand(sub);
    }
    // The PICTURE_IMAGE_ONLY argument asks for the picture to be swapped with the sprite's state
    // kept; the other motions pass 0 there.
    game.ShowLayerImage(p.name, set, layer, 0, p.background ? RES_GRP : RES_CHR, p.colourEffect,
                        p.motion == PICTURE_IMAGE_ONLY, 1, 0);

    const float x0 = float(p.x0), y0 = float(p.y0);
    switch (p.motion) {
        case PICTURE_AT_ENTRY: {
            // The index is in range: both commands with this motion have a layer byte, and
            // ReadPictureCommand refuses a layer past the last one.
            const CharaPosition& entry = game.script.charaPositions[p.frontLayer];
            Place(game, set, layer, float(entry.x), float(entry.y));
            break;
        }
        case PICTURE_AT: Place(game, set, layer, x0, y0); break;
        case PICTURE_MOVE:
            Place(game, set, layer, x0, y0);
            KeyMove(game, set, p, 1);
            // Movements start from the current frame's time, so the duration counts from this
            // frame.
            game.StartLayerSpriteAt(set, layer, 0, game.frameTime);
            break;
        case PICTURE_FADE_IN:
        case PICTURE_FADE_OUT: {
            // Both fades share this code with the two ends swapped: fading in sets alpha 0 and
            // keys 1, fading out sets 1 and keys 0.
            const bool in = p.motion == PICTURE_FADE_IN;
            Place(game, set, layer, x0, y0);
            game.SetLayerSpriteAlpha(set, layer, 0, in ? 0.0f : 1.0f, 1);
            KeyMove(game, set, p, 0);
            game.StartLayerSpriteAt(set, layer, 0, game.frameTime);
            game.KeyLayerSpriteAlpha(set, layer, 0, in ? 1.0f : 0.0f, TWEEN_LERP, 1);
            break;
        }
        case PICTURE_ZOOM:
        case PICTURE_FULL: {
            const bool full = p.motion == PICTURE_FULL;
            Place(game, set, layer, x0, y0);
            // The starting scale is set at once and the end scale is keyed below. Scales of 100
            // and 150 percent go from 1.0 to 1.5.
            game.SetLayerSpriteScale(set, layer, 0, p.scaleX0 * kPercent, p.scaleY0 * kPercent, 1.0f, 1);
            if (full) game.SetLayerSpriteAlpha(set, layer, 0, p.alpha0 * kPerMille, 1);
            KeyMove(game, set, p, 0);
            // For PICTURE_ZOOM this is the last track, so it commits the key. PICTURE_FULL still
            // has its alpha to add and leaves the commit to that call.
            game.KeyLayerSpriteScale(set, layer, 0, TWEEN_LERP, p.scaleX1 * kPercent, TWEEN_LERP, p.scaleY1 * kPercent,
                                     !full);
            if (full) game.KeyLayerSpriteAlpha(set, layer, 0, p.alpha1 * kPerMille, TWEEN_LERP, 1);
            game.StartLayerSpriteAt(set, layer, 0, game.frameTime);
            break;
        }
        case PICTURE_STILL:
        // Nothing is placed or keyed: the sprite stays as ShowLayerImage left it.
        case PICTURE_IMAGE_ONLY: break;
    }
    return game.CanChainGraphicsCommand(sub);
}

int RunFramesCommand(GameSystem& game, const FramesCommand& f) {
    const int set = int(game.script.targetLayerSet);
    game.ShowFrontLayers(0);
    // Layer 0 is the background. ReadFramesCommand has already formatted all the cell names once,
    // so the pattern is known to work for each of them.
    game.SetLayerSpriteFrames(set, 0, 0, f.pattern, 1, kBackgroundFrameCount, kBackgroundFrameCount, 1,
                              kBackgroundFrameCount, f.cellTime);
    game.StartLayerSpriteFrames(set, 0, 0, int(game.frameTime));
    game.PrepareTransition(kNoTransition, 0);
    return game.CanChainGraphicsCommand(BG_FRAMES);
}

// Runs in two passes: the first collects the values to keep, the second shows the pictures.
// ShowFrontLayers(0) stands between them, so merging the passes would lose what "-" is meant to
// keep.
int RunMultiImageCommand(GameSystem& game, u16 sub, const MultiImageCommand& m) {
    const int set = int(game.script.targetLayerSet);
    const CharaPosition* entries = game.script.charaPositions;

    // "-" takes the values of what its layer showed before the front layers are hidden.
    MultiImageValues values[kFrontLayerCount];
    for (int f = 0; f < kFrontLayerCount; ++f) {
        const MultiImageField& field = m.fields[f];
        // Only "-" fields look up a sprite. A null result makes MultiImageExValues fall back to
        // the entry's y, scale 1 and alpha 1.
        const Sprite* kept =
            field.kind == MULTI_FIELD_KEEP ? game.GetLayerSprite(set, kFirstFrontLayer + f, 0, 0, 0, 1) : nullptr;
        values[f] = MultiImageExValues(field, kept, entries[f]);
    }

    game.ShowFrontLayers(0);
    // These commands name no mask: the one loaded last plays.
    game.PrepareTransition(ResolveTransition(m.transition, game.TransitionMaskLoaded()), 0);
    for (int f = 0; f < kFrontLayerCount; ++f) {
        const MultiImageField& field = m.fields[f];
        // The layer gets no new picture, but it has been hidden with the others above.
        if (field.kind == MULTI_FIELD_NONE) continue;
        const int layer = kFirstFrontLayer + f;
        const float entryX = float(entries[f].x), entryY = float(entries[f].y);
        // The plain form resets the sprite and puts it at the entry's position. The other two pass
        // 1 for the keep-state argument and then set what they need themselves.
        if (sub == MULTI_IMAGE) {
            game.ShowLayerImage(field.name, set, layer, 0, RES_CHR, 0, 0, 1, 0);
            Place(game, set, layer, entryX, entryY);
            continue;
        }
        game.ShowLayerImage(field.name, set, layer, 0, RES_CHR, 0, 1, 1, 0);
        if (sub == MULTI_IMAGE_POS) {
            // A bare name in MULTI_IMAGE_POS changes the picture alone; position, scale and alpha
            // are left as they are.
            if (field.kind != MULTI_FIELD_VALUES) continue;
            // Across the line the sprite stays where it stood.
            const Sprite* s = game.GetLayerSprite(set, layer, 0, 1, 1, 1);
            // x has no field in the text, so it comes from the sprite or, without one, from the
            // entry. y comes from the text if given, else from the entry, not from the sprite.
            Place(game, set, layer, s ? s->current.x : entryX, field.yGiven ? float(field.y) : entryY);
            game.SetLayerSpriteScale(set, layer, 0, field.scaleX, field.scaleY, 1.0f, 1);
            game.SetLayerSpriteAlpha(set, layer, 0, s ? s->current.alpha : 1.0f, 1);
            continue;
        }
        const MultiImageValues& v = values[f];
        // x is the entry's even for "-": the kept values are y, the scales and alpha.
        Place(game, set, layer, entryX, v.y);
        game.SetLayerSpriteScale(set, layer, 0, v.scaleX, v.scaleY, 1.0f, 1);
        game.SetLayerSpriteAlpha(set, layer, 0, v.alpha, 1);
    }
    return game.CanChainGraphicsCommand(sub);
}

// The record itself says whether it runs now or waits in one of two queues. Another queue value
// does nothing, and the script goes on in each case.
int RunDeferred(GameSystem& game, const DeferredCommand& d) {
    switch (d.queue) {
        case kDeferredNow: game.RunDeferredCommand(game.script.targetLayerSet, d, 0); break;
        case kDeferredQueueA: game.script.QueueDeferredA(d); break;
        case kDeferredQueueB: game.script.QueueDeferredB(d); break;
        default: break;
    }
    return 1;
}

// The result is turned round: when StartFlash reports success, 0 holds the script, and otherwise 1
// lets it go on.
int RunFlash(GameSystem& game, const FlashCommand& f) {
    return game.StartFlash(f.blend, f.red, f.green, f.blue, f.time1, f.time2, f.time3) ? 0 : 1;
}

int RunOverlay(GameSystem& game, u16 sub, const OverlayCommand& o) {
    if (sub == NAVI_GAUGE_IMAGE) {
        // The gauge gets flag and name together, so a flag of 0 is passed on rather than handled
        // here.
        game.SetNaviGauge(o.flag, o.name);
    } else if (!o.flag) {
        // Reached by CALENDAR_SHOW with flag 0, whose name is then ignored. CALENDAR_IMAGE can't
        // get here, because its reader sets the flag to 1.
        game.HideCalendar();
    } else {
        game.SetCalendarImage(o.name);
        // CALENDAR_IMAGE changes the picture without showing the calendar.
        if (sub == CALENDAR_SHOW) game.ShowCalendar();
    }
    return 1;
}

}  // namespace

// Returns 1 when the script may go on and 0 when it has to wait. A record that its reader refuses
// gives 1, so a bad record can't stall the script.
int GameSystem::ExecGraphicsCommand(ScriptCommand command) {
    const u16 sub = command.sub;
    switch (sub) {
        case BG_FRAMES: {
            FramesCommand f;
            return ReadFramesCommand(command, &f) ? RunFramesCommand(*this, f) : 1;
        }
        // Needs no reader, because none of its arguments are used.
        case TRANSITION: PrepareTransition(kNoTransition, 0); return CanChainGraphicsCommand(sub);
        case MULTI_IMAGE:
        case MULTI_IMAGE_POS:
        case MULTI_IMAGE_EX: {
            MultiImageCommand m;
            return ReadMultiImageCommand(command, &m) ? RunMultiImageCommand(*this, sub, m) : 1;
        }
        case DEFERRED: {
            DeferredCommand d;
            return ReadDeferredArgs(command, &d) ? RunDeferred(*this, d) : 1;
        }
        case MOVIE_PLAY: {
            MovieCommand m;
            if (!ReadMovieCommand(command, &m)) return 1;
            // Inverted as in RunFlash: a movie that reports a start holds the script.
            return PlayFullScreenMovie(m.name, m.bank, m.index) ? 0 : 1;
        }
        case LAYER_MOVIE: {
            LayerMovieCommand m;
            if (ReadLayerMovieCommand(command, &m))
                PlayLayerMovie(int(script.targetLayerSet), m.name, m.loop, m.x, m.y);
            return 1;
        }
        case LAYER_MOVIE_STOP: StopLayerMovie(int(script.targetLayerSet)); return 1;
        case FLASH:
        case FLASH_OPTIONAL: {
            FlashCommand f;
            if (!ReadFlashCommand(command, &f)) return 1;
            // With the effect setting off, the optional flash is skipped and the script goes on at
            // once; FLASH itself ignores the setting.
            if (sub == FLASH_OPTIONAL && !variables.sys[SYS_FINISH_EFFECT]) return 1;
            return RunFlash(*this, f);
        }
        case QUAKE: {
            QuakeCommand q;
            if (!ReadQuakeCommand(command, &q)) return 1;
            return StartQuake(q.direction, q.count) ? 0 : 1;
        }
        case CALENDAR_IMAGE:
        case CALENDAR_SHOW:
        case NAVI_GAUGE_IMAGE: {
            OverlayCommand o;
            return ReadOverlayCommand(command, &o) ? RunOverlay(*this, sub, o) : 1;
        }
        case PARAM_TABLE: {
            FrontOrderCommand f;
            if (!ReadFrontOrderCommand(command, &f)) return 1;
            i32 order[kFrontLayerCount];
            // Starts from the present order, so positions whose value is out of range keep their
            // layer. This works on set 0, whatever the script's target set is.
            for (int i = 0; i < kFrontLayerCount; ++i) order[i] = layerSets[0].frontOrder[i];
            MergeFrontOrder(f, order);
            layerSets[0].SetFrontOrder(order);
            return 1;
        }
        case MASK_PARAM:
        case MASK_STEP: {
            u32 ms;
            if (!ReadMaskTimeCommand(command, &ms)) return 1;
            if (sub == MASK_PARAM)
                SetTransitionMaskDuration(ms);
            else
                SetTransitionMaskStep(ms);
            return 1;
        }
        default: {
            PictureCommand p;
            // Takes all sub numbers not named above. One that has no picture layout is refused by
            // the reader and passed over.
            return ReadPictureCommand(command, &p) ? RunPictureCommand(*this, sub, p) : 1;
        }
    }
}

// A mask counts as loaded while it has alpha data, whichever command loaded it.
int GameSystem::TransitionMaskLoaded() { return transitionMask.Alpha() ? 1 : 0; }
int GameSystem::SetTransitionMaskDuration(u32 milliseconds) { return transitionMask.SetDuration(milliseconds); }
int GameSystem::SetTransitionMaskStep(u32 milliseconds) {
    // The mask clamps its step to 1-100 ms; anything larger than an i32 is large.
    return transitionMask.SetStep(milliseconds > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<i32>(milliseconds));
}

// Stand-ins until the movies and the overlays are built: each does nothing,
// and the script goes on.
int GameSystem::PlayFullScreenMovie(const char*, u8, u16) { return 0; }
int GameSystem::PlayLayerMovie(int, const char*, int, int, int) { return 1; }
int GameSystem::StopLayerMovie(int) { return 1; }
int GameSystem::SetCalendarImage(const char*) { return 1; }
int GameSystem::ShowCalendar() { return 1; }
int GameSystem::HideCalendar() { return 1; }
int GameSystem::SetNaviGauge(int, const char*) { return 1; }
