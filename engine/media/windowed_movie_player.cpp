#include "engine/media/windowed_movie_player.h"

WindowedMoviePlayer::WindowedMoviePlayer() = default;
WindowedMoviePlayer::~WindowedMoviePlayer() = default;

void WindowedMoviePlayer::Release() {}
