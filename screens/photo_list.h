// The album's list of photos. Placeholder until it is built.
#pragma once

class PhotoList {
public:
    PhotoList();
    virtual ~PhotoList();
    PhotoList(const PhotoList&) = delete;
    PhotoList& operator=(const PhotoList&) = delete;
};
