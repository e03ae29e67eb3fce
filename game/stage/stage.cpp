// Pictures on the stage's layers, the drawing of layer sets, single sprites
// and buttons. Loading pictures into the layers and the layer sprite
// operations are placeholders until they are built: no picture loads and the
// operations change nothing.
#include "game/game_system.h"

namespace {

// The text texture holding the buttons' captions.
constexpr int kButtonCaptionText = 25;

}  // namespace

int GameSystem::ShowLayerImage(const char*, int, int, int, u32, int, int, int, int) { return 0; }
Sprite* GameSystem::GetLayerSprite(int, int, int, int, int, int) { return nullptr; }
int GameSystem::ShowFrontLayers(int) { return 1; }
int GameSystem::SetLayerSpritePosition(int, int, int, float, float, float, int) { return 1; }
int GameSystem::SetLayerSpriteRotation(int, int, int, float, float, float, int) { return 1; }
int GameSystem::SetLayerSpriteScale(int, int, int, float, float, float, int) { return 1; }
int GameSystem::SetLayerSpriteAlpha(int, int, int, float, int) { return 1; }
int GameSystem::ClearLayerSpriteKeys(int, int, int) { return 1; }
int GameSystem::FinishLayerSprite(int, int, int, int) { return 1; }
int GameSystem::BeginLayerSpriteKey(int, int, int, int) { return 1; }
int GameSystem::KeyLayerSpritePosition(int, int, int, int, float, int, float, int) { return 1; }
int GameSystem::KeyLayerSpriteRotation(int, int, int, int, float, int, float, int, float, int) { return 1; }
int GameSystem::KeyLayerSpriteScale(int, int, int, int, float, int, float, int) { return 1; }
int GameSystem::KeyLayerSpriteAlpha(int, int, int, float, int, int) { return 1; }
int GameSystem::KeyLayerSpriteDuration(int, int, int, u32) { return 1; }
int GameSystem::CommitLayerSpriteKey(int, int, int) { return 1; }
int GameSystem::StartLayerSpriteAt(int, int, int, u32) { return 1; }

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

int GameSystem::DrawButtons(int first, int end) {
    if (first >= end) return 0;
    if (first < 0) first = 0;
    if (end > kWidgetCount) end = kWidgetCount;
    for (int i = first; i < end; ++i) {
        const Button& button = widgets[i];
        SpriteState state = button.sprite.current;
        if (button.parent) {
            const SpriteState& parent = button.parent->current;
            state.x += parent.x;
            state.y += parent.y;
            state.z += parent.z;
            state.alpha *= parent.alpha;
        }
        DrawImageSprite(static_cast<int>(button.imageSlot), state);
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
