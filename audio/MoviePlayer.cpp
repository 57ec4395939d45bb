/*
 * Refuses each movie request at once: playMovie logs it and passes 0 to onEnd, when given, before
 * returning.
 */
#include "audio/MoviePlayer.h"

#include "core/CrashBox.h"
#include "core/window/Framework.h"

void playMovie(int n, MovieEndCallback onEnd)
{
    logMessage("Movie %d cannot play\n", n);
    if (onEnd)
        onEnd(0);
}

void serviceMoviePlayer()
{
}

bool moviePlayerPlaying()
{
    return moviePlaying != 0;
}

int movieGraphEvent()
{
    return 0;
}
