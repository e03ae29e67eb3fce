// Pictures on the stage's layers. Placeholder until the layers are built: no
// picture loads and no layer sprite exists.
#include "game/game_system.h"

// The 0 tells the caller that no picture was loaded; no slot or entry is touched.
int GameSystem::ShowLayerImage(const char*, int, int, int, u32, int, int, int, int) { return 0; }
// Null for every address, so a caller has to test the pointer before using the sprite.
Sprite* GameSystem::GetLayerSprite(int, int, int, int, int, int) { return nullptr; }
int GameSystem::ShowFrontLayers(int) { return 1; }
// From here down the result is 1 whatever the arguments. No index is checked, so a 1 proves
// neither that the address exists nor that a sprite changed.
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
// The commit argument is ignored too: no key is stored, so a later commit or start has nothing to
// act on.
int GameSystem::KeyLayerSpriteAlpha(int, int, int, float, int, int) { return 1; }
int GameSystem::KeyLayerSpriteDuration(int, int, int, u32) { return 1; }
int GameSystem::CommitLayerSpriteKey(int, int, int) { return 1; }
int GameSystem::StartLayerSpriteAt(int, int, int, u32) { return 1; }
int GameSystem::DrawLayerSet(int) { return 1; }
// The state is neither read nor changed.
int GameSystem::DrawTargetSprite(int, const SpriteState&) { return 1; }
