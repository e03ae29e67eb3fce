#include "screens/photo_list.h"

PhotoList::PhotoList() = default;
PhotoList::~PhotoList() = default;
