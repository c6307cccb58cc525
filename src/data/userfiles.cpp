#include "data/userfiles.h"

#include "platform/files.h"

// PENDING: build and keep the user folder path for file_user_path, and create
// "PASUTE", "Ve-Torisa", "record" and "save" in that order. Until then only the
// folders are made, so that "config.ini" can be written.
void file_make_user_folder()
{
    files_make_user_dirs();
}
