#pragma once
// Full-screen movies. The movie decoder is not built yet: every movie reports at once that it
// could not play, which is the path the game already takes for a missing movie file.

// Called once when a movie ends or cannot play; the argument is 1 when it played to its end.
using MovieEndCallback = void (*)(int played);

// Plays movie n full screen, then calls onEnd.
void playMovie(int n, MovieEndCallback onEnd);

// Per main-loop pass: advances a playing movie.
void serviceMoviePlayer();

// True while a full-screen movie plays.
bool moviePlayerPlaying();

// The movie player's answer to the game window's graph-event message (WM_USER + 13).
int movieGraphEvent();
