// The character viewer's data. Placeholder until it is built.
#pragma once
#include "host/sys/types.h"

class CharaViewData {
public:
    CharaViewData();
    virtual ~CharaViewData();
    CharaViewData(const CharaViewData&) = delete;
    CharaViewData& operator=(const CharaViewData&) = delete;

    // One step (-1 or +1) through a list of the viewer; 1 when it moved.
    int StepBackground(int step);
    int StepCharacter(int step);
    int StepCostume(int step);
    int StepPose(int step);
    int StepCharaUp(int step);
    int StepExpression(int step);

    u32 hidden = 0;    // the buttons and texts are put away
    u32 heldMove = 0;  // the move or scale button held: 1, 2, 11, 12, 21, 22
};
