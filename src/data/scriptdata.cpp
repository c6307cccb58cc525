#include "data/scriptdata.h"

uint8_t scriptdata_notice_byte = 0;

void scriptdata_reset()
{
    scriptdata_notice_byte = 0;
}
