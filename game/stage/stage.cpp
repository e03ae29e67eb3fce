// The drawing of the stage: layer sets, single sprites and buttons. Pictures
// come into the layers through layers.cpp.
#include "game/game_system.h"

namespace {

// The text texture holding the buttons' captions.
constexpr int kButtonCaptionText = 25;

}  // namespace

// A layer set outside 0 to kLayerSetCount - 1 draws nothing and returns 0, so the index never
// reaches the array unchecked.
int GameSystem::DrawLayerSet(int layerSet) {
    if (layerSet < 0 || layerSet >= kLayerSetCount) return 0;
    return layerSets[layerSet].Draw(graphicsManager, layerSet, StageOffset());
}

int GameSystem::DrawLayer(int firstSlot, const LayerBank& bank, const LayerImageEntry* entries) {
    return bank.Draw(graphicsManager, firstSlot, entries, StageOffset());
}

int GameSystem::DrawImageSprite(int slot, const SpriteState& state) {
    return DrawSpriteState(graphicsManager, SPRITE_SOURCE_IMAGE, slot, state, StageOffset());
}

int GameSystem::DrawMovieSprite(int slot, const SpriteState& state) {
    return DrawSpriteState(graphicsManager, SPRITE_SOURCE_MOVIE, slot, state, StageOffset());
}

int GameSystem::DrawTextSprite(int slot, const SpriteState& state) {
    return DrawSpriteState(graphicsManager, SPRITE_SOURCE_TEXT, slot, state, StageOffset());
}

int GameSystem::DrawTargetSprite(int renderTarget, const SpriteState& state, float centreX, float centreY) {
    return DrawSpriteState(graphicsManager, SPRITE_SOURCE_TARGET, renderTarget, state, StageOffset(), centreX, centreY);
}

// Draws widgets first to end - 1 in index order. An empty or reversed range returns 0, but a range
// that only becomes empty through the clamping below, such as one starting at kWidgetCount,
// returns 1.
int GameSystem::DrawButtons(int first, int end) {
    if (first >= end) return 0;
    if (first < 0) first = 0;
    if (end > kWidgetCount) end = kWidgetCount;
    for (int i = first; i < end; ++i) {
        const Button& button = widgets[i];
        // A copy, so the parent's offsets are added afresh at each draw and do not pile up in the
        // button.
        SpriteState state = button.sprite.current;
        if (button.parent) {
            const SpriteState& parent = button.parent->current;
            state.x += parent.x;
            state.y += parent.y;
            state.z += parent.z;
            // Alpha is multiplied where the position is added: a parent at alpha 0 hides the
            // button and its caption too.
            state.alpha *= parent.alpha;
        }
        DrawImageSprite(static_cast<int>(button.imageSlot), state);
        // The caption keeps the position and alpha already combined with the parent's; only the
        // source rectangle changes.
        if (button.captionId == 1) {
            state.rectX = button.captionRect[0];
            state.rectY = button.captionRect[1];
            state.rectWidth = button.captionRect[2];
            state.rectHeight = button.captionRect[3];
            DrawTextSprite(kButtonCaptionText, state);
        }
    }
    return 1;
}
