#include "support/demo_tree.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>

#include "support/temp_dirs.h"

extern char** environ;

const std::string& demo_tree_data()
{
    static std::unique_ptr<TempDir> folder;
    static std::string data;
    if (folder)
        return data;
    folder = std::make_unique<TempDir>("vt-demo");
    const char* tool = VT_MAKE_DEMO_DATA;
    char* const argv[] = {const_cast<char*>(tool), folder->path.data(), nullptr};
    pid_t pid = 0;
    int status = 0;
    // The tool's own report stays out of the test's output.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, tool, &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "demo tree: %s %s failed\n", tool, folder->path.c_str());
    else
        data = folder->at("data");
    return data;
}
