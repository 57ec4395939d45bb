#include "audio/MoviePlayer.h"

#include "core/CrashBox.h"

void playMovie(int n, MovieEndCallback onEnd)
{
    logMessage("Movie %d cannot play\n", n);
    if (onEnd)
        onEnd(0);
}

void serviceMoviePlayer()
{
}
