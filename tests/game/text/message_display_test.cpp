// Showing pages: the edge built only where the text reaches gives the pixels
// that the copy of the whole text texture and its outline gave, page after
// page, and the text texture is cleared as a whole clear would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "host/sys/sjis.h"
#include "tests/support/gpu_setup.h"
#include "tests/support/headless_game.h"

namespace {

constexpr u32 kWidth = 200, kHeight = 150;  // a small page, texture 256 x 256

std::vector<u32> Pixels(Texture& t) { return testsupport::ReadSurfacePixels(*t.texture->Level0()); }

class MessageDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        h->NextFrame();
        for (int slot : {0, 1}) ASSERT_EQ(Game().CreateTextTexture(slot, TEXT_DEFAULT_FACE, 16, 0, kWidth, kHeight), 1);
        Text().textSpeed = 0;
        Text().fontSize = 16;
        Text().lineStep = 18;
    }
    GameSystem& Game() { return h->Game(); }
    MessageText& Text() { return Game().messageText; }
    TextTexture& Slot(int slot) { return *Game().graphicsManager.GetTextTexture(slot); }
    void Show(const char* utf8, const char* name) {
        const std::string text = host::sys::Utf8ToSjis(utf8), who = host::sys::Utf8ToSjis(name);
        ASSERT_EQ(Game().ShowMessage(text.c_str(), who.c_str(), nullptr), 1);
    }

    // The edge as it was built: the text's whole image copied into a texture
    // holding what the edge held before, then outlined.
    std::vector<u32> WholeTextureEdge(const std::vector<u32>& edgeBefore, int radius) {
        Texture scratch;
        EXPECT_EQ(scratch.Create(Game().graphicsManager.Device3D(), kWidth, kHeight, 21, 1), 1);
        testsupport::WriteSurfacePixels(*scratch.texture->Level0(), edgeBefore);
        u32* text = nullptr;
        EXPECT_EQ(Slot(0).CopyPixels(&text), 1);
        scratch.Blit(0, 0, int(kWidth), int(kHeight), text, BLIT_ARGB32);
        std::free(text);
        EXPECT_EQ(scratch.DilateAlpha(kDilateOutline, radius), 1);
        return Pixels(scratch);
    }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

TEST_F(MessageDisplayTest, TheEdgeOfEveryPageIsThatOfTheWholeTexture) {
    struct Page {
        const char* text;
        const char* name;
    };
    // Long, then short (the old outline must go), text at the image's right
    // side and bottom, then an empty page.
    const Page pages[] = {
        {"「月の光が静かに差し込む夜、彼女は窓辺に座っていた。」", "ミナ"},
        {"鐘", "ソラ"},
        {"ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ", "ＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷＷ"},
        {"", ""},
        {"明日は晴れるだろう。", "ミナ"},
    };
    for (u8 kind : {u8(2), u8(102)}) {
        SCOPED_TRACE(int(kind));
        Text().edgeKind = kind;
        const int radius = kind == 102 ? 2 : 1;
        for (int round = 0; round < 2; ++round) {
            // The second round starts over an edge something else wrote.
            if (round == 1) Slot(1).Fill(9, 8, 7, 200);
            for (const Page& page : pages) {
                SCOPED_TRACE(page.text);
                const std::vector<u32> before = Pixels(Slot(1));
                ASSERT_NO_FATAL_FAILURE(Show(page.text, page.name));
                // The edge is built last; rebuilding it from the text shown gives the same.
                EXPECT_EQ(Pixels(Slot(1)), WholeTextureEdge(before, radius));
                h->RunFrames(3);
            }
        }
    }
}

TEST_F(MessageDisplayTest, APageClearsTextureTextWrittenBehindItsBack) {
    ASSERT_NO_FATAL_FAILURE(Show("「月の光が静かに差し込む夜、彼女は窓辺に座っていた。」", "ミナ"));
    // Written in the padding, past any text, not by drawing text.
    std::vector<u32> px = Pixels(Slot(0));
    const size_t stray = size_t(250) * 256 + 250;
    px[stray] = 0xFF123456u;
    testsupport::WriteSurfacePixels(*Slot(0).texture->Level0(), px);
    ASSERT_NO_FATAL_FAILURE(Show("鐘", "ソラ"));
    EXPECT_EQ(Pixels(Slot(0))[stray], 0x00123456u);
}

}  // namespace
