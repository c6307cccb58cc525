// Ve-Torisa: the program's entry. The main thread is the window thread.
#include "app/startup.h"

int main()
{
    return app_win_main();
}
