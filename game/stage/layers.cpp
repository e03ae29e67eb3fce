// Named pictures into the sprites of a stage's layers, and the operations the
// script and the screens apply to those sprites.
#include <cstring>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"

namespace {

// Loads again the picture a sprite's entry keeps.
const char kReloadName[] = "-";
// Front-layer pictures are drawn this far above their sprite's position.
constexpr i32 kFrontLayerYOffset = -100;

// The operations below address main sprites only: 0 when (set, layer, index)
// names none, else 1 with *out the sprite, or null when it is hidden and only a
// shown one is wanted.
int FindMainSprite(GameSystem& game, int layerSet, int layer, int index, int onlyIfShown, Sprite** out) {
    *out = nullptr;
    if (LayerImageSlot(layerSet, layer, index) < 0 || index >= kLayerMainSprites) return 0;
    *out = game.GetLayerSprite(layerSet, layer, index, 0, 0, onlyIfShown);
    return 1;
}

// `apply` on the sprite when there is one to act on; 0 when the address is
// outside the tables, 1 otherwise.
template <class Apply>
int WithMainSprite(GameSystem& game, int layerSet, int layer, int index, int onlyIfShown, Apply apply) {
    Sprite* sprite;
    if (!FindMainSprite(game, layerSet, layer, index, onlyIfShown, &sprite)) return 0;
    if (sprite) apply(*sprite);
    return 1;
}

// Script modes arrive as ints; the sprite keeps 16 bits of them.
u16 Mode(int mode) { return static_cast<u16>(mode); }

}  // namespace

Sprite* GameSystem::GetLayerSprite(int layerSet, int layer, int index, int setShown, int shownValue, int onlyIfShown) {
    if (layerSet < 0 || layerSet >= kLayerSetCount) return nullptr;
    LayerBank* bank = layerSets[layerSet].GetBank(layer);
    if (!bank) return nullptr;
    if (setShown) bank->SetShown(index, static_cast<u32>(shownValue));
    return bank->GetSprite(index, onlyIfShown);
}

int GameSystem::ShowLayerImage(const char* name, int layerSet, int layer, int index, u32 kind, int colourEffect,
                               int keepState, int shown, int leaveShown) {
    const int slot = LayerImageSlot(layerSet, layer, index);
    if (slot < 0 || !name || !name[0]) return 0;
    LayerImageEntry* entry = layerSets[layerSet].GetEntry(layer, index);

    // The entry keeps the name as given, before any costume rewrite, so that a
    // reload after the costume setting changes picks the new variant.
    char given[kImageNameSize];
    if (std::strcmp(name, kReloadName) == 0)
        CopyText(given, sizeof given, entry->name, i64(strnlen(entry->name, sizeof entry->name)));
    else
        CopyText(given, sizeof given, name);
    if (!LoadImage(given, slot, kind)) return 0;
    ApplyLayerColourEffect(layerSet, layer, index, static_cast<u32>(colourEffect));

    const Texture* picture = graphicsManager.GetTexture(slot);
    const i32 width = static_cast<i32>(picture->imageWidth);
    const i32 height = static_cast<i32>(picture->imageHeight);

    // Saves keep the whole name field, so no bytes of an older name stay behind.
    std::memset(entry->name, 0, sizeof entry->name);
    CopyText(entry->name, sizeof entry->name, given);
    entry->colourEffect = static_cast<u8>(colourEffect);
    entry->xOffset = 0;
    entry->yOffset = 0;
    if (layer >= kFirstFrontLayer) {
        entry->yOffset = kFrontLayerYOffset;
        // Only the sprite mode places by the top left; the world quad centres.
        if (graphicsManager.quadRenderer.mode == DRAW_D3DX_SPRITE)
            entry->xOffset = static_cast<i32>((i64(windowSizes.designWidth) - i64(width)) / 2);
    }
    variables.SetCgSeen(given);

    if (leaveShown) {
        if (Sprite* sprite = GetLayerSprite(layerSet, layer, index, 0, 0, 0)) sprite->SetRect(0, 0, width, height);
        return 1;
    }
    if (Sprite* sprite = GetLayerSprite(layerSet, layer, index, 1, shown, 1)) {
        if (!keepState) sprite->Reset(1);
        sprite->SetRect(0, 0, width, height);
    }
    return 1;
}

int GameSystem::ReloadFrontLayers(int layerSet) {
    if (layerSet < 0 || layerSet >= kLayerSetCount) return 0;
    LayerSet& set = layerSets[layerSet];
    for (int layer = kFirstFrontLayer; layer < kLayerCount; ++layer) {
        if (!set.GetBank(layer)->shown[0]) continue;
        const LayerImageEntry kept = *set.GetEntry(layer, 0);
        char name[kLayerImageNameSize];
        CopyText(name, sizeof name, kept.name, i64(strnlen(kept.name, sizeof kept.name)));
        ShowLayerImage(name, layerSet, layer, 0, RES_CHR, kept.colourEffect, 1, 1, 0);
    }
    return 1;
}

// The hide saves the shown flags, so that showing again brings back exactly
// the sprites that were shown.
int GameSystem::ShowFrontLayers(int show) {
    for (int front = 0; front < kFrontLayerCount; ++front) ShowFrontLayer(front, show);
    return 1;
}

int GameSystem::ShowFrontLayer(int frontLayer, int show) {
    if (frontLayer < 0 || frontLayer >= kFrontLayerCount) return 0;
    LayerBank& bank = layerSets[0].frontBanks[frontLayer];
    return show ? bank.ShowCommand(0, SHOW_RESTORE) : bank.ShowCommand(0, SHOW_SAVE_AND_SET_ALL);
}

int GameSystem::SetLayerSpritePosition(int layerSet, int layer, int index, float x, float y, float z, int onlyIfShown) {
    return WithMainSprite(*this, layerSet, layer, index, onlyIfShown, [&](Sprite& s) {
        s.SetPosition(x, y, z);
        s.SetPositionModes(0, 0, 0);
    });
}

int GameSystem::SetLayerSpriteRotation(int layerSet, int layer, int index, float x, float y, float z, int onlyIfShown) {
    return WithMainSprite(*this, layerSet, layer, index, onlyIfShown, [&](Sprite& s) {
        s.SetRotation(x, y, z);
        s.SetRotationModes(0, 0, 0);
    });
}

int GameSystem::SetLayerSpriteScale(int layerSet, int layer, int index, float x, float y, float z, int onlyIfShown) {
    return WithMainSprite(*this, layerSet, layer, index, onlyIfShown, [&](Sprite& s) {
        s.SetScale(x, y, z);
        s.SetScaleModes(0, 0, 0);
    });
}

int GameSystem::SetLayerSpriteAlpha(int layerSet, int layer, int index, float alpha, int onlyIfShown) {
    return WithMainSprite(*this, layerSet, layer, index, onlyIfShown, [&](Sprite& s) { s.SetAlphaAndMode(alpha, 0); });
}

int GameSystem::ClearLayerSpriteKeys(int layerSet, int layer, int index) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [](Sprite& s) { s.ClearKeys(); });
}

int GameSystem::FinishLayerSprite(int layerSet, int layer, int index, int clearKeys) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) {
        // The whole bank is run to its end, not the one sprite.
        layerSets[layerSet].GetBank(layer)->Update(frameTime, 1);
        if (clearKeys) s.ClearKeys();
    });
}

int GameSystem::BeginLayerSpriteKey(int layerSet, int layer, int index, int commit) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) {
        s.BeginKey();
        if (commit) s.CommitKey();
    });
}

int GameSystem::KeyLayerSpritePosition(int layerSet, int layer, int index, int modeX, float x, int modeY, float y,
                                       int commit) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) {
        s.KeyPosition(Mode(modeX), x, Mode(modeY), y, 0, 0.0f);
        if (commit) s.CommitKey();
    });
}

int GameSystem::KeyLayerSpriteRotation(int layerSet, int layer, int index, int modeX, float x, int modeY, float y,
                                       int modeZ, float z, int commit) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) {
        s.KeyRotation(Mode(modeX), x, Mode(modeY), y, Mode(modeZ), z);
        if (commit) s.CommitKey();
    });
}

int GameSystem::KeyLayerSpriteScale(int layerSet, int layer, int index, int modeX, float x, int modeY, float y,
                                    int commit) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) {
        s.KeyScale(Mode(modeX), x, Mode(modeY), y, 0, 1.0f);
        if (commit) s.CommitKey();
    });
}

int GameSystem::KeyLayerSpriteAlpha(int layerSet, int layer, int index, float alpha, int mode, int commit) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) {
        s.KeyAlpha(Mode(mode), alpha);
        if (commit) s.CommitKey();
    });
}

int GameSystem::KeyLayerSpriteDuration(int layerSet, int layer, int index, u32 milliseconds) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) { s.KeyDuration(milliseconds); });
}

int GameSystem::CommitLayerSpriteKey(int layerSet, int layer, int index) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [](Sprite& s) { s.CommitKey(); });
}

int GameSystem::StartLayerSpriteAt(int layerSet, int layer, int index, u32 time) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) { s.StartAt(time); });
}

int GameSystem::SetLayerSpriteFrames(int layerSet, int layer, int index, const char* pattern, i32 firstNumber,
                                     i32 lastNumber, i32 cellCount, i32 loopStart, i32 loopEnd, u32 cellMs) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) {
        s.SetFrames(pattern, firstNumber, lastNumber, cellCount, loopStart, loopEnd, cellMs);
    });
}

int GameSystem::StartLayerSpriteFrames(int layerSet, int layer, int index, int) {
    return WithMainSprite(*this, layerSet, layer, index, 1, [&](Sprite& s) { s.StartFrames(frameTime); });
}
