// The user folder and the save-folder file operations.
#pragma once

// PENDING: the save-folder file layer is not built yet.
void file_make_user_folder();
