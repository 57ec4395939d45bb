#include "shell/FrameUpdate.h"

void updateGame()
{
}
