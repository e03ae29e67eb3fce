// The demo's sound script on the whole game object: with sounds of the demo's
// names packed where the demo build packs them, "start" reaches its story with
// the theme, both effects and the voice playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "host/sound/headless.h"
#include "host/sys/sjis.h"
#include "tests/support/headless_game.h"
#include "tests/support/sound_encoder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoScripts = fs::path(__FILE__).parent_path() / ".." / ".." / "demo" / "script";

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DemoSoundTest, StartPlaysTheThemeTheEffectsAndTheVoice) {
    testsupport::HeadlessGame h(testsupport::SystemText("Demo", "Brand", testsupport::kFullSoundVolumes));
    for (const auto& entry : fs::directory_iterator(kDemoScripts)) {
        if (entry.path().extension() != ".scr") continue;
        std::string error;
        const std::string text = host::sys::Utf8ToSjis(ReadWhole(entry.path()).c_str());
        ASSERT_TRUE(h.AddScript(entry.path().stem().string(), text, &error)) << entry.path() << ": " << error;
    }
    // Stand-ins of the demo's own sounds, in the formats and places its build uses.
    const std::vector<i16> stereo = testsupport::SineTone(262, 3.0, 44100, 2, 0.3);
    const std::vector<i16> mono = testsupport::SineTone(523, 3.0, 22050, 1, 0.3);
    ASSERT_TRUE(h.Folder().AddPacEntry("mus.pac", "demo_theme", testsupport::EncodePcmMusic(stereo, 44100 * 4)));
    ASSERT_TRUE(h.Folder().AddPacEntry("vic.pac", "demo_voice", testsupport::EncodeOgg(mono, 1, 22050)));
    ASSERT_TRUE(h.Folder().AddPacEntry("se.pac", "demo_knock", testsupport::EncodeOgg(mono, 1, 22050)));
    ASSERT_TRUE(h.Folder().AddFile("se/demo_chime.wav", testsupport::EncodeWav(mono, 1, 22050)));

    ASSERT_EQ(h.Start(), 1);
    const GameSystem& game = h.Game();
    // The sounds start just before the story, which then waits for the player.
    for (int frame = 0; frame < 150 && std::strcmp(game.script.frame.name, "story") != 0; ++frame)
        ASSERT_EQ(h.NextFrame(), 1);
    EXPECT_STREQ(game.script.frame.name, "story");

    const struct {
        int channel;
        const char* name;
        u16 mode;
    } playing[] = {
        {0, "demo_theme", SOUND_PLAY_MUSIC},
        {1, "demo_voice", SOUND_PLAY_ONCE},
        {2, "demo_chime", SOUND_PLAY_ONCE},
        {3, "demo_knock", SOUND_PLAY_ONCE},
    };
    for (const auto& p : playing) {
        SCOPED_TRACE(p.name);
        EXPECT_STREQ(game.soundChannels[p.channel].name, p.name);
        EXPECT_EQ(game.soundChannels[p.channel].playMode, p.mode);
    }
    for (int buffer : {0, 1, 2}) EXPECT_EQ(h.Game().soundManager.IsBufferIdle(buffer), 0) << buffer;
    host::sound::headless::CatchUp();
    host::sound::headless::TakeMixed();
    h.RunFrames(5);
    host::sound::headless::CatchUp();
    int peak = 0;
    for (i16 v : host::sound::headless::TakeMixed()) peak = std::max(peak, v < 0 ? -int(v) : int(v));
    EXPECT_GT(peak, 10000);
}

}  // namespace
