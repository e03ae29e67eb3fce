// The speaker's face beside the page: chosen from a one-shot key or from the
// front layer whose picture name begins as the voice name does, with the
// player's costume written into the name.
#include <cstring>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "game/text/message_face.h"
#include "game/text/message_window_setup.h"

namespace {

// The face compare covers 1 to 9 leading bytes.
constexpr i32 kFaceCompareMin = 1;
constexpr i32 kFaceCompareMax = 9;

}  // namespace

int ApplyFaceCostume(const CostumeCodes& costume, u32 k, char* name, size_t nameSize) {
    if (!name || nameSize == 0 || k == 0 || k > costume.count || costume.length == 0) return 0;
    // The code goes after the "f", where the picture name's own costume sits;
    // only inside the name and only a code long enough to fill its place.
    const size_t at = 1 + static_cast<size_t>(costume.position), length = costume.length;
    const char* code = costume.codes[k - 1];
    if (at + length > strnlen(name, nameSize - 1) || strnlen(code, kCostumeCodeSize) < length) return 0;
    std::memcpy(name + at, code, length);
    return 1;
}

int GameSystem::FindSpeakerFace(const char* voice) {
    MessageText& text = messageText;
    char* face = text.page.face;
    if (text.faceKeyPending) {
        CopyText(face, kPageFaceSize, text.faceKey);
        text.faceKeyPending = 0;
        text.faceKey[0] = '\0';
        return 1;
    }
    if (!voice || !voice[0]) return 0;
    i32 size = text.faceCompareSize;
    if (size < kFaceCompareMin) size = kFaceCompareMin;
    if (size > kFaceCompareMax) size = kFaceCompareMax;
    const LayerSet& stage = layerSets[0];
    for (int k = 0; k < kFrontLayerCount; ++k) {
        const int layer = kFirstFrontLayer + k;
        if (!stage.frontBanks[k].shown[0]) continue;
        const char* picture = stage.imageNames[layer][0].name;
        const size_t pictureLength = strnlen(picture, kLayerImageNameSize);
        if (pictureLength == 0 || std::strncmp(voice, picture, static_cast<size_t>(size)) != 0) continue;
        // "f" and the whole picture name, or no face when it does not fit:
        // a cut name would be another picture's.
        if (1 + pictureLength >= kPageFaceSize) return 0;
        face[0] = 'f';
        std::memcpy(face + 1, picture, pictureLength);
        face[1 + pictureLength] = '\0';
        return 1;
    }
    return 0;
}

int GameSystem::LoadFaceImage(const char* face, const char* previous) {
    char name[kPageFaceSize] = {};
    if (face) CopyText(name, sizeof name, face);
    ApplyFaceCostume(costume, variables.sys[SYS_CLOTHES], name, sizeof name);
    const char* kept = previous ? previous : "";
    if (std::strcmp(name, kept) != 0) {
        if (Texture* texture = graphicsManager.GetTexture(kFaceSlot)) texture->Release();
        if (!name[0]) return 0;
        return LoadImage(name, kFaceSlot, RES_CHR);
    }
    if (!name[0]) {
        if (Texture* texture = graphicsManager.GetTexture(kFaceSlot)) texture->Release();
        return 0;
    }
    return 1;
}

int GameSystem::ClearFace() {
    messageText.faceKeyPending = 0;
    messageText.faceKey[0] = '\0';
    if (Texture* texture = graphicsManager.GetTexture(kFaceSlot)) texture->Release();
    return 1;
}
