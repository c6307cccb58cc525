#include "screens/data_fault.h"

#include <cstdio>

#include "core/task.h"
#include "core/window_words.h"
#include "screens/msgbox.h"

namespace {

constexpr int32_t WORK_ANSWER = 3;
constexpr int32_t STATE_OPEN_BOX = 0, STATE_WAIT = 1;

}  // namespace

void data_fault_reset()
{
    data_fault_found.store(0);
    msgbox_fault_text[0] = '\0';
}

void data_fault_report(const char* file, const char* what)
{
    std::snprintf(msgbox_fault_text, sizeof msgbox_fault_text, "%s: %s.\nA game cannot start.", file, what);
    std::fprintf(stderr, "%s: %s; a game cannot start\n", file, what);
    data_fault_found.store(1);
}

void data_fault_create(Task* t)
{
    // The box opens in the first update: the loading screen's hand-over creates
    // this task from the service thread.
    t->update_fn = data_fault_update;
    t->state = STATE_OPEN_BOX;
    t->work[WORK_ANSWER] = MSGBOX_UNANSWERED;
}

bool data_fault_update(Task* t)
{
    if (t->state == STATE_OPEN_BOX) {
        msgbox_open(WORK_ANSWER, t, MSGBOX_DATA_FAULT);
        t->state = STATE_WAIT;
        return true;
    }
    // As the title's quit, asked every frame until the window thread closes the
    // window, since it carries out one request at a time.
    if (t->work[WORK_ANSWER] != MSGBOX_UNANSWERED)
        app_post_window_request(WINDOW_REQUEST_DESTROY);
    return true;
}
