// Operations of parts not built yet that the message mode and the screen slots
// call. Placeholders until those parts are built: no screen opens and no
// widget changes.
#include "game/game_system.h"

int GameSystem::BuildSaveSlots(int) { return 1; }
int GameSystem::BuildLoadSlots(int) { return 1; }
int GameSystem::LayoutBacklog() { return 1; }
int GameSystem::BuildSystemPage(int) { return 1; }
int GameSystem::ShowBacklogEntry(int) { return 0; }
int GameSystem::GalleryViewerStep(ScreenSlot&, int, u32) { return 1; }
int GameSystem::CharaViewStep(ScreenSlot&, int) { return 1; }
int GameSystem::AlbumStep(ScreenSlot&, int) { return 1; }
int GameSystem::OpenBacklog(int) { return 0; }
int GameSystem::OpenSystemScreen(int) { return 0; }
int GameSystem::DeleteSaveFile(int) { return 1; }
int GameSystem::WindowButtonOnBar(u32) { return 0; }
int GameSystem::ReplayingGalleryScene() { return 0; }
int GameSystem::ResumeSaveExists() { return 0; }
int GameSystem::ChooseMessageFont() { return 0; }
