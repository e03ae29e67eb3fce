// Pictures on the stage's layers, and render targets drawn as sprites. The
// layers are a placeholder until they are built: no layer sprite exists; layer
// set 0 shows one fixed picture and a line of text instead.
#include "game/game_system.h"

namespace {

// The picture shown until layer drawing replaces it, and the image slot it is
// loaded into (that of layer set 0, layer 0, sprite 0).
const char kStagePictureName[] = "demo_bg";
constexpr int kStagePictureSlot = 0;
// One line of text drawn over the picture when it is shown, in a text slot no
// screen uses.
// "日本語の文字をテキストテクスチャに描いています。"
const char kStageTextLine[] =
    "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8e\x9a\x82\xf0\x83\x65\x83\x4c\x83\x58\x83\x67\x83\x65\x83\x4e\x83\x58"
    "\x83\x60\x83\x83\x82\xc9\x95\x60\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";
constexpr int kStageTextSlot = 99;
constexpr int kStageTextX = 40, kStageTextY = 540;
constexpr u32 kStageTextHeight = 32;

int DrawStageText(GameSystem& game) {
    const TextTexture* text = game.graphicsManager.GetTextTexture(kStageTextSlot);
    if (!text->texture) return 1;
    game.graphicsManager.DrawTextTexture(
        kStageTextSlot, float(game.windowSizes.screenOffsetX + kStageTextX),
        float(game.windowSizes.screenOffsetY + kStageTextY), 0, int(text->textureWidth), int(text->textureHeight), 0, 0,
        float(text->imageWidth), float(text->imageHeight), 1.0f, 1, 1, 0, 0, 0, kDrawCentreMiddle, kDrawCentreMiddle);
    return 1;
}

}  // namespace

int GameSystem::LoadStagePicture() {
    TextTexture* text = graphicsManager.GetTextTexture(kStageTextSlot);
    if (text->SetFont(gameWindow.Handle(), TEXT_DEFAULT_FACE, kTextDefaultSize, 0, 0) &&
        graphicsManager.CreateTextTexture(kStageTextSlot, windowSizes.designWidth, kStageTextHeight,
                                          TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED) &&
        text->Fill(0, 0, 0, 0))
        text->DrawText(0, 0, kStageTextLine);
    ResourceRef ref;
    if (!locator.Find(kStagePictureName, RES_GRP, 0, &ref)) return 0;
    return graphicsManager.LoadTexture(kStagePictureSlot, ref, TEXTURE_POOL_MANAGED);
}

int GameSystem::DrawLayerSet(int layerSet) {
    // Layer drawing replaces this: the one stage picture, unscaled at the top left.
    if (layerSet != 0) return 1;
    const Texture* picture = graphicsManager.GetTexture(kStagePictureSlot);
    if (!picture->texture) return 1;
    graphicsManager.DrawTexture(kStagePictureSlot, float(windowSizes.screenOffsetX), float(windowSizes.screenOffsetY),
                                0, int(picture->textureWidth), int(picture->textureHeight), 0, 0,
                                float(picture->imageWidth), float(picture->imageHeight), 1.0f, 1, 1, 0, 0, 0,
                                kDrawCentreMiddle, kDrawCentreMiddle);
    return DrawStageText(*this);
}
int GameSystem::DrawTargetSprite(int renderTarget, const SpriteState& state) {
    const RenderTarget* target = graphicsManager.GetRenderTarget(renderTarget);
    if (!target) return 0;
    // The world quad mirrors x and ignores the horizontal offset.
    const bool sprite = graphicsManager.quadRenderer.mode == DRAW_D3DX_SPRITE;
    const float x = sprite ? state.x + float(windowSizes.screenOffsetX) : -state.x;
    return graphicsManager.DrawRenderTarget(renderTarget, x, state.y + float(windowSizes.screenOffsetY), state.z,
                                            int(target->textureWidth), int(target->textureHeight), float(state.rectX),
                                            float(state.rectY), float(state.rectWidth), float(state.rectHeight),
                                            state.alpha, state.scaleX, state.scaleY, -state.rotX, state.rotY,
                                            -state.rotZ, kDrawCentreMiddle, kDrawCentreMiddle);
}
