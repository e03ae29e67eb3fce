/*
 * Keeps the latest kBacklogEntries text pages in a ring, each with a line count and layer
 * snapshots, along with the scroll position and slider knob of the list. An entry is added in two
 * steps, as AddBacklogEntry does: SetLayerSnapshot fills the slot at writeIndex, then Append
 * stores the page there and moves on. Readers use positions with 0 as the oldest, which order
 * turns into slots.
 */
#include "screens/backlog_store.h"

#include <cstring>

#include "engine/graphics/sprite.h"
#include "engine/platform/text_utils.h"
#include "game/game_system.h"

namespace {

constexpr float kFractionStart = 0.0001f;
constexpr float kFractionEnd = 0.9999f;

i32 ClampI32(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

// perPage as the list uses it: the configured value may be anything.
i32 UsablePerPage(i32 perPage) { return ClampI32(perPage, 1, kBacklogEntries); }

}  // namespace

BacklogStore::BacklogStore() {
    // Clear leaves page size, scroll position and layout fields alone, so they are set separately
    // here.
    Clear();
    perPage = firstShown = 0;
    posX = posY = nextX = nextY = nextLine = fontSize = nameX = nameY = 0;
    std::memset(voicePos, 0, sizeof voicePos);
    trackX = trackY = trackWidth = trackHeight = 0;
    knobStepX = knobStepY = knobX = knobY = 0;
}

BacklogStore::~BacklogStore() = default;

void BacklogStore::Clear() {
    for (TextPage& page : entries) page.Clear();
    for (auto& entry : snapshots)
        for (LayerSnapshot& snapshot : entry) {
            snapshot = LayerSnapshot{};
            snapshot.state.Reset(1);
        }
    std::memset(lineCounts, 0, sizeof lineCounts);
    // Until the ring is full, slots are already in age order.
    for (int i = 0; i < kBacklogEntries; ++i) order[i] = static_cast<u8>(i);
    writeIndex = count = 0;
    firstVoiceButton = 0;
    maxFirstShown = 0;
    shownEntry = 0;
    sliderWidget = -1;
}

// Without a sprite an empty snapshot is stored, which matters because a reused slot still holds
// the layers of its old entry.
void BacklogStore::SetLayerSnapshot(int group, int layer, const char* imageName, const Sprite* sprite, i32 offsetX,
                                    i32 offsetY) {
    LayerSnapshot snapshot;
    snapshot.state.Reset(1);
    if (sprite) {
        sprite->GetFinalState(&snapshot.state);
        snapshot.state.x += static_cast<float>(offsetX);
        snapshot.state.y += static_cast<float>(offsetY);
        if (imageName) CopyText(snapshot.name, sizeof snapshot.name, imageName);
    }
    SetLayerSnapshot(group, layer, snapshot);
}

// Back layers come first in the slot and front layers after them, so group 1, layer 2 lands at
// kBacklogBackLayers + 2. Other groups and layers out of range are ignored.
void BacklogStore::SetLayerSnapshot(int group, int layer, const LayerSnapshot& snapshot) {
    int index;
    if (group == 0 && layer >= 0 && layer < kBacklogBackLayers)
        index = layer;
    else if (group == 1 && layer >= 0 && layer < kBacklogFrontLayers)
        index = kBacklogBackLayers + layer;
    else
        return;
    LayerSnapshot& out = snapshots[writeIndex][index];
    out = snapshot;
    out.name[sizeof out.name - 1] = '\0';
}

void BacklogStore::Append(const TextPage& page, int lineCount) {
    entries[writeIndex] = page;
    lineCounts[writeIndex] = static_cast<u16>(ClampI32(lineCount, 0, kTextPageLines));
    // Runs before count rises. The write that first fills the ring therefore keeps the plain
    // order, which is right since slot 0 is still the oldest.
    RebuildOrder(writeIndex);
    writeIndex = (writeIndex + 1) % kBacklogEntries;
    if (count < kBacklogEntries) ++count;
}

int BacklogStore::RebuildOrder(int lastWritten) {
    if (count < kBacklogEntries) return 0;
    // The slot after the last written one is the oldest: in a ring of 4 with slot 1 just written,
    // the order is 2, 3, 0, 1.
    for (int i = 0; i < kBacklogEntries; ++i) order[i] = static_cast<u8>((lastWritten + 1 + i) % kBacklogEntries);
    return 1;
}

// The highest scroll position that still fills a page: 10 entries at 4 per page give 6, and a list
// shorter than a page gives 0.
i32 BacklogStore::LastFirstShown() const {
    const i32 last = count - UsablePerPage(perPage);
    return last > 0 ? last : 0;
}

void BacklogStore::SetPerPage(i32 entries_) {
    perPage = UsablePerPage(entries_);
    // A larger page lowers the limit, so the old position may have to move back.
    firstShown = ClampI32(firstShown, 0, LastFirstShown());
}

int BacklogStore::ScrollToNewest() {
    firstShown = LastFirstShown();
    return firstShown;
}

// Answers 1 only when the position really moved, so a step against either end gives 0.
int BacklogStore::Scroll(int delta) {
    if (delta == 0 || count <= UsablePerPage(perPage)) return 0;
    const i32 target = ClampI32(firstShown + delta, 0, LastFirstShown());
    if (target == firstShown) return 0;
    firstShown = target;
    return 1;
}

int BacklogStore::ScrollToFraction(float fraction) {
    i32 target;
    if (fraction < kFractionStart) {
        target = 0;
    } else if (fraction > kFractionEnd) {
        target = LastFirstShown();
    } else {
        if (maxFirstShown - 1 < 0) return 0;
        // The two ends are kept for the extreme fractions. With maxFirstShown 10, fraction 0.5
        // gives 4.5, cut to 4, plus 1: position 5.
        target = static_cast<i32>(static_cast<float>(maxFirstShown - 1) * fraction) + 1;
    }
    // A list shorter than a page has only position 0.
    target = ClampI32(target, 0, LastFirstShown());
    if (target == firstShown) return 0;
    firstShown = target;
    return 1;
}

int BacklogStore::UpdateSliderKnob() {
    if (firstShown == 0) {
        knobX = trackX;
        knobY = trackY;
    } else if (firstShown == count - perPage) {
        knobX = static_cast<i16>(trackX + trackWidth);
        knobY = static_cast<i16>(trackY + trackHeight);
    } else {
        // Positions between the ends sit in the middle of their step: trackY 100, knobStepY 20 and
        // firstShown 3 give 100 + 40 + 10 = 150.
        const i16 p = static_cast<i16>(firstShown - 1);
        knobX = static_cast<i16>(trackX + knobStepX * p + knobStepX / 2);
        knobY = static_cast<i16>(trackY + knobStepY * p + knobStepY / 2);
    }
    return 1;
}

// The pointer leads into the ring itself, so a later Append can replace the page behind it.
const TextPage* BacklogStore::EntryAt(int position) const {
    if (position < 0 || position >= count) return nullptr;
    return &entries[order[position]];
}

const LayerSnapshot* BacklogStore::SnapshotAt(int position, int layer) const {
    if (position < 0 || position >= count || layer < 0 || layer >= kBacklogSnapshotLayers) return nullptr;
    return &snapshots[order[position]][layer];
}

int GameSystem::AddBacklogEntry(TextPage page, int lineCount) {
    const LayerSet& stage = layerSets[0];
    for (int layer = 0; layer < kLayerCount; ++layer) {
        LayerSnapshot snapshot;
        stage.TakeSnapshot(layer, &snapshot);
        // The stage numbers its layers in one run; layer kBackLayerCount becomes front layer 0.
        if (layer < kBackLayerCount)
            backlog.SetLayerSnapshot(0, layer, snapshot);
        else
            backlog.SetLayerSnapshot(1, layer - kBackLayerCount, snapshot);
    }
    // Must follow the snapshots: Append advances writeIndex, and later snapshots would land in the
    // next entry's slot.
    backlog.Append(page, lineCount);
    return 1;
}
