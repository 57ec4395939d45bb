#pragma once
// What the movie player gets of the running game: the game window, the world view's rasterizer to
// put to sleep and wake around a movie, and the movie screen its frames are shown on.

#include "platform/win/WinTypes.h"

class MovieScreen;

void installGameMovieHost(win::HWND window);
// The screen movies play on; open only while one plays.
MovieScreen& gameMovieScreen();
