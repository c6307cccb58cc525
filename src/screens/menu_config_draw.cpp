// The configuration page's drawing.
#include "screens/menu_config.h"

// PENDING: the main panel and the sub-page windows. Until then nothing is drawn.
void menu_config_draw(Task*) {}
