// The auto-save ring and the resume state. Placeholder until it is built.
#pragma once

class SaveBookkeeping {
public:
    SaveBookkeeping();
    virtual ~SaveBookkeeping();
    SaveBookkeeping(const SaveBookkeeping&) = delete;
    SaveBookkeeping& operator=(const SaveBookkeeping&) = delete;
};
