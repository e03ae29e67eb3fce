// The character viewer. Placeholder until it is built: no list moves and no
// picture is built.
#include "screens/chara_view_data.h"

#include "game/game_system.h"

CharaViewData::CharaViewData() = default;
CharaViewData::~CharaViewData() = default;

int CharaViewData::StepBackground(int) { return 0; }
int CharaViewData::StepCharacter(int) { return 0; }
int CharaViewData::StepCostume(int) { return 0; }
int CharaViewData::StepPose(int) { return 0; }
int CharaViewData::StepCharaUp(int) { return 0; }
int CharaViewData::StepExpression(int) { return 0; }

int GameSystem::MoveCharaView(float, float, float, int) { return 0; }
int GameSystem::RebuildCharaView() { return 0; }
int GameSystem::CharaViewImageExists() { return 0; }
