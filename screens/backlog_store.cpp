#include "screens/backlog_store.h"

BacklogStore::BacklogStore() = default;
BacklogStore::~BacklogStore() = default;
