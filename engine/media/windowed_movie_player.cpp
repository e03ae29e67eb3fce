/*
 * Stop answers 0 and the other calls do nothing; no state is kept.
 */
#include "engine/media/windowed_movie_player.h"

WindowedMoviePlayer::WindowedMoviePlayer() = default;
WindowedMoviePlayer::~WindowedMoviePlayer() = default;

void WindowedMoviePlayer::ClearFields() {}

int WindowedMoviePlayer::Stop() { return 0; }

void WindowedMoviePlayer::Release() {}
