// The character viewer's data. Placeholder until it is built.
#pragma once

class CharaViewData {
public:
    CharaViewData();
    virtual ~CharaViewData();
    CharaViewData(const CharaViewData&) = delete;
    CharaViewData& operator=(const CharaViewData&) = delete;
};
