// The title screen and its start-up check.
#pragma once

struct Task;

// PENDING: the title screen is not built yet.
void title_startup_check_create(Task* task);
void title_create(Task* task);
