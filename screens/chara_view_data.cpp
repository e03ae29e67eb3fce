#include "screens/chara_view_data.h"

CharaViewData::CharaViewData() = default;
CharaViewData::~CharaViewData() = default;
