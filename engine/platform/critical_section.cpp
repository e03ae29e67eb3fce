/*
 * Forwards Enter and Leave to the host's recursive lock, answering 1.
 */
#include "engine/platform/critical_section.h"

CriticalSection::CriticalSection() = default;

CriticalSection::~CriticalSection() = default;

int CriticalSection::Enter() {
    lock_.Enter();
    return 1;
}

int CriticalSection::Leave() {
    lock_.Leave();
    return 1;
}
