// Ve-Torisa: the program's entry. The main thread is the window thread.
#include <string>

#include "app/startup.h"
#include "platform/crash.h"

int main()
{
    // First of all, so that a fault anywhere in the game, its start-up
    // included, leaves a report naming the thread and its calls.
    crash_install((std::string("ve-torisa ") + app_version).c_str());
    return app_win_main();
}
