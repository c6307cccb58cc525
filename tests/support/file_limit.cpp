/*
 * Installs the SIGXFSZ action before lowering the soft limit and undoes both in reverse, so the
 * lowered limit never meets the old action.
 */
#include "support/file_limit.h"

FileSizeLimit::FileSizeLimit(rlim_t bytes, void (*on_signal)(int))
{
    struct sigaction action{};
    action.sa_handler = on_signal ? on_signal : SIG_IGN;
    sigaction(SIGXFSZ, &action, &old_action);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &old_action, nullptr);
}
