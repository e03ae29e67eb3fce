// Turning an image name into a picture in an image slot: solid colours, file
// macros (composites of several pictures), the costume variants of character
// pictures, and files the resource locator finds.
#include <cstdlib>
#include <cstring>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"

namespace {

struct SolidColour {
    const char* name;
    u8 red, green, blue;
};

const SolidColour kSolidColours[] = {
    {"bl", 0, 0, 0}, {"wh", 255, 255, 255}, {"rd", 255, 0, 0}, {"gr", 0, 255, 0}, {"bu", 0, 0, 255},
};

// The file macros being expanded, outermost first (-1 for a composite that is
// no macro): a macro met again inside its own expansion, or a nesting deeper
// than the scratch slots allow, is refused instead of recursing for ever.
struct CompositeChain {
    int macros[kCompositeDepthLimit];
    int depth = 0;  // composites open
};

int LoadImageIn(GameSystem& game, const char* name, int slot, u32 kind, char* loaded, size_t loadedSize,
                CompositeChain* chain);

// Composite level k blends its later parts through scratch slot k, so a part
// that is itself a composite never overwrites the scratch of the level above.
int LoadCompositeIn(GameSystem& game, int slot, const char* text, int macro, CompositeChain* chain) {
    if (!text || chain->depth >= kCompositeDepthLimit) return 0;
    const int scratch = kCompositeScratchFirstSlot + chain->depth;
    if (slot == scratch) return 0;
    chain->macros[chain->depth++] = macro;
    char part[kImageNameSize];
    const char* field = text;
    int result = 1;
    for (int index = 0;; ++index) {
        const char* end = std::strchr(field, '/');
        CopyText(part, sizeof part, field, end ? end - field : -1);
        TrimLine(part);
        if (index == 0) {
            if (!LoadImageIn(game, part, slot, RES_CHR, nullptr, 0, chain)) {
                result = 0;
                break;
            }
        } else if (LoadImageIn(game, part, scratch, RES_CHR, nullptr, 0, chain)) {
            Texture* over = game.graphicsManager.GetTexture(scratch);
            u32* pixels = nullptr;
            if (over->CopyPixels(&pixels)) {
                game.graphicsManager.GetTexture(slot)->Blit(0, 0, int(over->imageWidth), int(over->imageHeight), pixels,
                                                            BLIT_BLEND32);
                std::free(pixels);
            }
        }
        if (!end) break;
        field = end + 1;
    }
    // Nothing else reads a scratch slot, so its picture is not kept.
    game.graphicsManager.GetTexture(scratch)->Release();
    --chain->depth;
    return result;
}

int LoadImageIn(GameSystem& game, const char* name, int slot, u32 kind, char* loaded, size_t loadedSize,
                CompositeChain* chain) {
    if (loaded && loadedSize) loaded[0] = '\0';
    if (!name || !name[0]) return 0;
    char resolved[kImageNameSize];
    CopyText(resolved, sizeof resolved, name);
    if (kind == RES_CHR) ApplyCostumeCode(game.costume, game.variables.sys[SYS_CLOTHES], resolved, sizeof resolved);
    if (loaded && loadedSize) CopyText(loaded, loadedSize, resolved);

    u8 red, green, blue;
    if (ParseColourName(resolved, &red, &green, &blue)) {
        const int created =
            game.graphicsManager.CreateTexture(slot, game.windowSizes.designWidth, game.windowSizes.designHeight,
                                               TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED);
        if (created) game.graphicsManager.GetTexture(slot)->Fill(red, green, blue, 255);
        return created;
    }

    const int macro = game.fileMacros.Find(resolved);
    if (macro >= 0) {
        for (int i = 0; i < chain->depth; ++i)
            if (chain->macros[i] == macro) return 0;
        return LoadCompositeIn(game, slot, game.fileMacros.Value(macro), macro, chain);
    }

    ResourceRef ref;
    if (!game.locator.Find(resolved, kind, 1, &ref)) return 0;
    return game.graphicsManager.LoadTexture(slot, ref, TEXTURE_POOL_MANAGED);
}

}  // namespace

int ParseColourName(const char* name, u8* red, u8* green, u8* blue) {
    if (!name) return 0;
    for (const SolidColour& colour : kSolidColours) {
        if (!EqualsNoCase(name, colour.name)) continue;
        if (red) *red = colour.red;
        if (green) *green = colour.green;
        if (blue) *blue = colour.blue;
        return 1;
    }
    return 0;
}

int GameSystem::LoadImage(const char* name, int slot, u32 kind, char* loaded, size_t loadedSize) {
    CompositeChain chain;
    return LoadImageIn(*this, name, slot, kind, loaded, loadedSize, &chain);
}

int GameSystem::LoadCompositeImage(int slot, const char* text) {
    CompositeChain chain;
    return LoadCompositeIn(*this, slot, text, -1, &chain);
}

int GameSystem::ApplyLayerColourEffect(int layerSet, int layer, int index, u32 effect) {
    const int slot = LayerImageSlot(layerSet, layer, index);
    if (slot < 0) return 0;
    if (effect == COLOUR_NONE) return 1;
    graphicsManager.GetTexture(slot)->ApplyColourEffect(effect);
    return 1;
}
