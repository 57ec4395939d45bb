/*
 * Creates a loaded sample source for a recorded line, or returns 1 and leaves the output untouched
 * when the number has no sample.
 */
#include "audio/archives/SpeechFile.h"

#include "audio/archives/LoadedSampleSource.h"

int SpeechFile::getSource(int number, std::unique_ptr<SampleSource>* out)
{
    if (!hasSample(number))
        return 1;
    *out = std::make_unique<LoadedSampleSource>(&file_, number);
    return 0;
}
