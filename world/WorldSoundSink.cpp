/*
 * Holds the one hook table, null throughout until hooks are installed.
 */
#include "world/WorldSoundSink.h"

WorldSoundSink::Hooks WorldSoundSink::hooks_;
