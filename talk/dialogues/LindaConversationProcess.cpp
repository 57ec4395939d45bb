/*
 * Supplies one fixed greeting, a string literal, so nothing needs freeing.
 */
#include "talk/dialogues/LindaConversationProcess.h"

const char* LindaConversationProcess::remark()
{
    return "Good day to you!";
}
