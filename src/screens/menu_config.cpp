#include "screens/menu_config.h"

int32_t config_key_device = 0;
int32_t restart_prompt_state = 0;
int32_t restart_choice = 0;
uint8_t filter_available = 0;

void menu_config_reset()
{
    config_key_device = 0;
    restart_prompt_state = 0;
    restart_choice = 0;
    filter_available = 0;
}

// PENDING: the rows of the page (key configuration, volumes, screen fit, filter,
// display mode, stereo, the restart question) moved through with up and down and
// changed with left, right and confirm; cancel leaves. Until then the page is
// left at once.
bool menu_config_input(Task*, int32_t)
{
    return false;
}

// PENDING: the page's rows, values and help line over the backdrop. Until then
// it draws nothing.
void menu_config_draw(Task*) {}
