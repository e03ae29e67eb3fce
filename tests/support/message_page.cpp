/*
 * Brings a headless game to the point where a message can be shown: the voice and the idle script
 * are added before Start, textures and window settings after the first frame, and false reports a
 * failed step.
 */
#include "tests/support/message_page.h"

#include "game/game_system.h"
#include "game/text/message_face.h"
#include "tests/support/sound_encoder.h"

namespace testsupport {

bool StartOnMessageWindow(HeadlessGame& h) {
    if (!h.Folder().AddPacEntry("vic.pac", "v1", EncodeOgg(SineTone(440, 1.5, 22050, 1, 0.5), 1, 22050)) ||
        !h.AddIdleStartScript() || h.Start() != 1)
        return false;
    h.NextFrame();
    GameSystem& g = h.Game();
    for (int slot : {0, 1})
        if (g.CreateTextTexture(slot, TEXT_DEFAULT_FACE, 24, 0, 800, 600) != 1) return false;
    MessageText& t = g.messageText;
    t.windowY = 400;
    t.textX = t.textY = 20;
    t.windowSprite.SetRect(0, 0, 800, 200);
    t.textSpeed = 0;
    return true;
}

}  // namespace testsupport
