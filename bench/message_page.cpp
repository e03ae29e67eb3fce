// Cost of showing a full three-line page (layout, rendering into the text
// textures, edge) and of one message-mode frame while the text is revealed,
// beside the stage frame alone, on the headless host.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "host/sys/sjis.h"
#include "tests/support/headless_game.h"
#include "tests/support/stage_pictures.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median, low, high;
};

Figures Summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

void Print(const char* what, const Figures& f, const char* goal) {
    std::printf("%-44s median %7.3f ms  (range %.3f .. %.3f)  %s\n", what, f.median, f.low, f.high, goal);
}

template <class F>
double TimeMs(F&& f) {
    const auto begin = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

}  // namespace

int main() {
    constexpr int kRuns = 200;
    testsupport::HeadlessGame h;
    h.AddIdleStartScript();
    if (h.Start() != 1) {
        std::fprintf(stderr, "the game did not start\n");
        return 1;
    }
    h.NextFrame();
    GameSystem& game = h.Game();
    for (int slot : {0, 1}) game.CreateTextTexture(slot, TEXT_DEFAULT_FACE, 24, 0, 800, 600);
    testsupport::PutLayerPicture(game, 0, 0, 0, 0, 0, 800, 600, 0x335577);
    MessageText& text = game.messageText;
    text.windowY = 420;
    text.textX = 30;
    text.textY = 20;
    text.windowSprite.SetRect(0, 0, 800, 180);

    // Three full lines: 25 double-byte characters each after the indent.
    const std::string page = host::sys::Utf8ToSjis(
        "「月の光が静かに差し込む夜、彼女は窓辺に座って遠い街の灯りを見つめていた。風が木々を揺らし、"
        "どこかで鐘の音が響く。明日は晴れるだろう。」");
    const std::string name = host::sys::Utf8ToSjis("ミナ");

    std::vector<double> show;
    for (int i = 0; i < kRuns; ++i)
        show.push_back(TimeMs([&] { game.ShowMessage(page.c_str(), name.c_str(), nullptr); }));

    std::vector<double> edge;
    for (int i = 0; i < kRuns; ++i) edge.push_back(TimeMs([&] { game.BuildTextEdge(0, text.edgeKind); }));

    auto frame = [&](bool window) {
        game.frameTime += testsupport::kFrameStepMs;
        if (window) game.MessageModeFrame(0);
        game.Draw();
    };
    // As a player meets it: frames drawn between the pages, which may have
    // packed the text textures.
    std::vector<double> played;
    for (int i = 0; i < kRuns / 4; ++i) {
        for (int f = 0; f < 3; ++f) frame(true);
        played.push_back(TimeMs([&] { game.ShowMessage(page.c_str(), name.c_str(), nullptr); }));
    }
    // A page over text textures whose pixels were written by something else:
    // the whole edge is built.
    std::vector<double> whole;
    for (int i = 0; i < kRuns / 4; ++i) {
        game.BlankMessageTextures();
        whole.push_back(TimeMs([&] { game.ShowMessage(page.c_str(), name.c_str(), nullptr); }));
    }
    // The stage alone: the window hidden and settled.
    game.HideMessageWindow();
    std::vector<double> stage;
    for (int i = 0; i < kRuns; ++i) stage.push_back(TimeMs([&] { frame(false); }));

    text.textSpeed = 0;
    game.ShowMessage(page.c_str(), name.c_str(), nullptr);
    game.ShowMessageWindow(1, 1);
    std::vector<double> revealing;
    for (int i = 0; i < kRuns; ++i) revealing.push_back(TimeMs([&] { frame(true); }));
    const bool stillRevealing = text.revealLine != -1;

    std::printf("message page: %d runs each, lines %d\n", kRuns, text.lineCount);
    Print("ShowMessage, full 3-line page", Summarise(show), "goal: under 1 ms");
    Print("  of which the edge", Summarise(edge), "");
    Print("ShowMessage after frames drawn", Summarise(played), "goal: under 1 ms");
    Print("ShowMessage over blanked text textures", Summarise(whole), "");
    const Figures alone = Summarise(stage), with = Summarise(revealing);
    Print("stage frame alone", alone, "");
    Print("stage frame with the message window revealing", with, "");
    std::printf("%-44s median %7.3f ms  %s\n", "message window beyond the stage", with.median - alone.median,
                "goal: under 1 ms");
    std::printf("(a stage frame identical to the last is neither rasterised nor presented)\n");
    if (!stillRevealing) std::printf("note: the page finished revealing during the measurement\n");
    return 0;
}
