/*
 * Defines the one settings object shared across the sound code.
 */
#include "audio/SoundSettings.h"

SoundSettings soundSettings;
