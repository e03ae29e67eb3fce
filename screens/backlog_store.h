// The last text pages with their pictures. Placeholder until it is built.
#pragma once

class BacklogStore {
public:
    BacklogStore();
    virtual ~BacklogStore();
    BacklogStore(const BacklogStore&) = delete;
    BacklogStore& operator=(const BacklogStore&) = delete;
};
