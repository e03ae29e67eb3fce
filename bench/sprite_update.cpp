// Time of Sprite::Update with every channel animating, for the 600 sprites a
// transition may move in one frame.
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/graphics/sprite.h"

namespace {

// Lays the sprites out 40 to a row, 20 pixels apart (sprite 41 lands at 20, 20), and fills the
// committed key slots before starting them, so main's timed loop holds nothing but Update calls.
void Queue(Sprite* s, int i) {
    s->SetPosition(static_cast<float>(i % 40) * 20.0f, static_cast<float>(i / 40) * 20.0f, 0.0f);
    s->SetRect(0, 0, 20, 20);
    s->SetFrames("tile%03d", 1, 20, 20, 1, 20, 16);
    for (int k = 0; k < kSpriteMaxCommittedKeys; k++) {
        s->BeginKey();
        s->KeyPositionPhase(TWEEN_LERP, 400.0f, 0.0f, TWEEN_SINE, 300.0f, 720.0f, 0, 0.0f, 0.0f);
        s->KeyRotation(TWEEN_HOLD, 180.0f, TWEEN_SPIN_FORWARD, 3.0f, TWEEN_SINE, 90.0f);
        s->KeyScale(TWEEN_LERP, 2.0f, TWEEN_LERP, 0.5f, TWEEN_LERP, 1.0f);
        // Even keys aim for alpha 0 and odd ones for 1, so from the second key on each fade has a
        // distance to cover.
        s->KeyAlpha(TWEEN_LERP, (k & 1) ? 1.0f : 0.0f);
        s->KeyRect(TWEEN_LERP, 2, 2, 16, 16);
        s->KeyDuration(500);
        s->CommitKey();
    }
    s->StartFrames(1);
    s->StartAt(1);
}

}  // namespace

int main() {
    constexpr int kSprites = 600;
    constexpr int kFrames = 300;
    std::vector<Sprite> sprites(kSprites);
    for (int i = 0; i < kSprites; i++) Queue(&sprites[i], i);

    u32 sink = 0;
    auto begin = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; f++) {
        // Starts at 1, the time given to StartAt, since a sprite keeps 0 for "never started";
        // frame 299 is at 9868 ms.
        u32 now = 1 + static_cast<u32>(f) * 33;
        for (Sprite& s : sprites) sink += s.Update(now, 0);
    }
    auto end = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(end - begin).count();
    std::printf("Sprite::Update: %.1f ns per sprite (%d sprites x %d frames; %.3f ms per frame)\n",
                ns / (kSprites * kFrames), kSprites, kFrames, ns / kFrames / 1e6);
    // Reading the sum here keeps the optimiser from discarding the Update results.
    return sink == 0 ? 1 : 0;
}
