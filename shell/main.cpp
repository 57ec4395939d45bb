#include "platform/win/System.h"
#include "shell/GameMain.h"

int main(int argc, char** argv)
{
    win::setCommandLine(argc, argv);
    return winMain(nullptr, nullptr, win::getCommandLine(), win::SW_SHOWNORMAL);
}
