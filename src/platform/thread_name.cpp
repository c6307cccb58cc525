/*
 * Shortens a name and sets it through pthreads.
 */
#include "platform/thread_name.h"

#include <pthread.h>

#include <cstring>

void thread_name(std::thread& thread, const char* name)
{
    // Linux rejects names over 16 bytes, terminator included, rather than cutting them.
    char cut[16];
    std::strncpy(cut, name, sizeof cut - 1);
    cut[sizeof cut - 1] = '\0';
    pthread_setname_np(thread.native_handle(), cut);
}
