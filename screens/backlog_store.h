// The last 32 message pages the story showed, each with a snapshot of the
// stage's layers at that moment, for the backlog screen. A ring read oldest
// first through the order table; the layout fields from perPage on belong to
// the backlog screen.
#pragma once
#include "engine/graphics/layer_record.h"
#include "game/text/text_page.h"
#include "host/sys/types.h"

class Sprite;

constexpr int kBacklogEntries = 32;
// Back layers 0-4, then front layers 0-9.
constexpr int kBacklogSnapshotLayers = 15;
constexpr int kBacklogBackLayers = 5;
constexpr int kBacklogFrontLayers = 10;
constexpr int kBacklogVoicePosFields = 6;

class BacklogStore {
public:
    BacklogStore();
    virtual ~BacklogStore();
    BacklogStore(const BacklogStore&) = delete;
    BacklogStore& operator=(const BacklogStore&) = delete;

    void Clear();
    // Group 0 back layer 0-4, group 1 front layer 0-9, on the entry about to be
    // written: reset, then with a sprite its final state moved by the offsets
    // and the image name (cut to 31 bytes). Anything out of range does nothing.
    void SetLayerSnapshot(int group, int layer, const char* imageName, const Sprite* sprite, i32 offsetX, i32 offsetY);
    // The snapshot as the layer set took it.
    void SetLayerSnapshot(int group, int layer, const LayerSnapshot& snapshot);
    void Append(const TextPage& page, int lineCount);
    // 0 and the table left while the ring is not full.
    int RebuildOrder(int lastWritten);
    int ScrollToNewest();
    int Scroll(int delta);
    int ScrollToFraction(float fraction);
    int UpdateSliderKnob();
    // perPage (BACKLOG_MAX) kept within 1..32, firstShown within the list.
    void SetPerPage(i32 entries);
    // The page at a display position (0 the oldest); null outside 0..count-1.
    const TextPage* EntryAt(int position) const;
    const LayerSnapshot* SnapshotAt(int position, int layer) const;
    // The largest firstShown the list allows: max(0, count - perPage).
    i32 LastFirstShown() const;

    TextPage entries[kBacklogEntries];
    LayerSnapshot snapshots[kBacklogEntries][kBacklogSnapshotLayers];
    u16 lineCounts[kBacklogEntries];
    u8 order[kBacklogEntries];
    i32 writeIndex;
    i32 count;
    i32 perPage;
    i32 firstShown;
    i32 maxFirstShown;
    i16 posX, posY;
    i16 nextX, nextY;
    i16 nextLine;
    i16 fontSize;
    i16 nameX, nameY;
    u32 firstVoiceButton;
    i32 sliderWidget;  // -1 for none
    i16 voicePos[kBacklogVoicePosFields];
    i16 trackX, trackY;
    i16 trackWidth, trackHeight;
    i16 knobStepX, knobStepY;
    i16 knobX, knobY;
    i32 shownEntry;
};
