/*
 * Opening goes through close, which holds nothing to release here.
 */
#include "shell/TextManager.h"

void TextManager::open(bool /*writable*/)
{
    close();
}

void TextManager::close()
{
}
