#pragma once
// The shape every dialogue class shares: the event constructor names the class and runs its init,
// and the factory registered in a talk table builds it from the talk event. A dialogue class
// derives from ConversationProcess, calls init with its participants in its event constructor and
// gives its script as step().

#include "world/UsecodeArgs.h"

#include <new>

// The talk handler of a dialogue class: builds the class from the event; nothing when memory ran
// out. The scheduler owns the process.
template <class Dialogue>
void makeConversation(UsecodeArgs* args)
{
    if (!args)
        return;
    new (std::nothrow) Dialogue(args->item.get(), args->other.get(), args->arg, args->value);
}
