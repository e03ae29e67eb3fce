// The pending wait of a script. Placeholder until it is built.
#pragma once

class WaitManager {
public:
    WaitManager();
    virtual ~WaitManager();
    WaitManager(const WaitManager&) = delete;
    WaitManager& operator=(const WaitManager&) = delete;
};
