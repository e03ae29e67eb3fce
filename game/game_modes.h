// The words that say what runs: the frame kind, the active interaction, and the
// screen slot that goes with it.
#pragma once
#include "host/sys/types.h"

// Which frame kind runs.
constexpr u16 SYSTEM_GAME = 0x0010;
constexpr u16 SYSTEM_MINIGAME = 0x0F10;
constexpr u16 SYSTEM_DISPLAY_SETUP = 0xFFF0;

// The active interaction; GameSystem::Update runs its handler every frame.
constexpr u16 MODE_NONE = 0x0000;
constexpr u16 MODE_MESSAGE = 0x0100;
constexpr u16 MODE_SELECT = 0x0200;
constexpr u16 MODE_BACKLOG = 0x0400;
constexpr u16 MODE_SAVE = 0x0500;
constexpr u16 MODE_LOAD = 0x0600;
constexpr u16 MODE_SYSTEM = 0x0700;
constexpr u16 MODE_SCRIPT_MENU = 0x0800;
constexpr u16 MODE_EXTRA = 0x0900;  // album, gallery and character viewer
constexpr u16 MODE_RING_SELECT = 0x0A00;
constexpr u16 MODE_WAIT = 0xF000;
constexpr u16 MODE_MESSAGE_BOX = 0xF100;
constexpr u16 MODE_MOVIE = 0xF200;

// Indexes of the twelve screen slots; 0 and 6 name no slot in use.
constexpr u16 SCREEN_SLOT_MESSAGE = 1;
constexpr u16 SCREEN_SLOT_SELECT = 2;
constexpr u16 SCREEN_SLOT_RING_SELECT = 3;
constexpr u16 SCREEN_SLOT_SCRIPT_MENU = 4;
constexpr u16 SCREEN_SLOT_EXTRA = 5;
constexpr u16 SCREEN_SLOT_BACKLOG = 7;
constexpr u16 SCREEN_SLOT_SAVE = 8;
constexpr u16 SCREEN_SLOT_LOAD = 9;
constexpr u16 SCREEN_SLOT_SYSTEM = 10;
constexpr u16 SCREEN_SLOT_WAIT = 11;  // an index only, no screen
constexpr int kScreenSlotCount = 12;

// Companions of the mode and slot words: screens save each pair as one u32.
constexpr u16 kGameModeCompanion = 0xFFFF;
constexpr u16 kScreenSlotCompanion = 11;
