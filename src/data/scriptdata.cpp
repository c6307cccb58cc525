#include "data/scriptdata.h"

uint8_t scriptdata_notice_byte = 0;

void scriptdata_reset()
{
    scriptdata_notice_byte = 0;
}

// PENDING: value 2 of the first line of text 6 whose value 1 is the flag; 0 when none.
int32_t scriptdata_message_for_flag(int32_t)
{
    return 0;
}

// PENDING: log the message once, with the play time, and give its log position.
int32_t scriptdata_log_message(int32_t)
{
    return 0;
}
