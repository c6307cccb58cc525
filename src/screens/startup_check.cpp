// The start-up check of the options file and the task that creates the file.
#include <cstdio>
#include <string>

#include "core/drawq.h"
#include "core/system.h"
#include "core/task.h"
#include "core/task_ref.h"
#include "data/userfiles.h"
#include "save/options.h"
#include "screens/attract.h"
#include "screens/msgbox.h"
#include "screens/title.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/slot.h"

namespace {

constexpr int32_t STARTUP_DEPTH = -50;
constexpr int32_t SYSDATA_DEPTH = -30;
constexpr int SYSDATA_WORK_OWNER_SERIAL = 2;

void start_prompt(Task* check)
{
    task_push_ptr(check);
    if (task_create(SYSDATA_LIST, title_sysdata_prompt_create)) {
        check->state = STARTUP_WAIT_PROMPT;
        return;
    }
    // No creation task would hand the check back: go on without saving, as
    // after the warning's "Okay".
    slot_clear_args();
    check->state = STARTUP_START;
}

void ask(Task* t, int32_t slot, int32_t type, int32_t state)
{
    msgbox_open(slot, t, type);
    t->state = state;
}

// A path in lines the box can hold: the box wraps only between words, and a
// path is one long word. Lines break after a '/' where one lies in reach.
std::string path_lines(const std::string& path)
{
    constexpr size_t LINE = 34;  // characters of the damaged-file box's line
    std::string out;
    size_t start = 0;
    while (path.size() - start > LINE) {
        const size_t slash = path.rfind('/', start + LINE - 1);
        const size_t end = slash != std::string::npos && slash >= start ? slash + 1 : start + LINE;
        out.append(path, start, end - start).push_back('\n');
        start = end;
    }
    return out.append(path, start, std::string::npos);
}

// A file of the right length whose values the game never writes is damaged,
// whichever value gave it away: said so on stderr and in the question, with the
// file's place, so that a player can find it.
void report_damaged(const std::string& path, const char* first_fault)
{
    std::snprintf(msgbox_options_text, sizeof msgbox_options_text, "The options file is damaged:\n%s\nIt cannot be used.",
                  path_lines(path).c_str());
    std::fprintf(stderr, "%s: damaged, it holds values the game never writes (the first found: %s); the options "
                 "file cannot be used\n", path.c_str(), first_fault);
}

// What the read found: applied, missing (created without a question), too short
// or unreadable (the question), or damaged (the question naming the file).
void read_options(Task* t)
{
    const int32_t result = options_read_file(options_buffer);
    const char* fault = result == FILE_RESULT_DONE ? options_fault(options_buffer) : nullptr;
    if (result == FILE_RESULT_DONE && !fault) {
        options_unpack();
        system_flag_set(SYSF_SAVE_ENABLED);
        t->state = STARTUP_START;
        return;
    }
    if (result == FILE_RESULT_NOT_OPENED) {
        start_prompt(t);
        return;
    }
    std::string path;
    if (!file_user_path(path, "save/tovi.dat"))
        path = "save/tovi.dat";
    if (fault) {
        report_damaged(path, fault);
        t->work[STARTUP_WORK_QUESTION] = MSGBOX_OPTIONS_DAMAGED;
    } else {
        std::fprintf(stderr, "%s: shorter than 1024 bytes or unreadable, the options file cannot be used\n",
                     path.c_str());
        t->work[STARTUP_WORK_QUESTION] = MSGBOX_DAMAGED_FILE;
    }
    ask(t, STARTUP_WORK_ANSWER, t->work[STARTUP_WORK_QUESTION], STARTUP_DAMAGED_QUESTION);
}

}  // namespace

void title_startup_check_create(Task* t)
{
    task_pause_bits &= ~TASK_PAUSE_TRANSITION;
    t->update_fn = title_startup_check_update;
    t->depth = STARTUP_DEPTH;
    t->work[STARTUP_WORK_READ] = 0;
    t->work[STARTUP_WORK_ANSWER] = 0;
    t->work[STARTUP_WORK_QUESTION] = MSGBOX_DAMAGED_FILE;
    flag_words[2] &= ~TITLE_FW2_ATTRACT_BITS;
}

bool title_startup_check_update(Task* t)
{
    const int32_t answer = t->work[STARTUP_WORK_ANSWER];
    switch (t->state) {
    case STARTUP_READ:
        if (!t->work[STARTUP_WORK_READ]) {
            t->work[STARTUP_WORK_READ] = 1;
            read_options(t);
        }
        return true;
    case STARTUP_START:
        if (task_create(ATTRACT_LIST, demo_attract_create))
            return false;
        // Without a record the check asks again next frame rather than end
        // with nothing after it.
        slot_clear_args();
        return true;
    case STARTUP_DAMAGED_QUESTION:
        if (answer == MSGBOX_FIRST_LABEL) {
            ask(t, STARTUP_WORK_ANSWER, MSGBOX_NO_SAVE_WARNING, STARTUP_NO_SAVE_WARNING);
        } else if (answer == MSGBOX_SECOND_LABEL) {
            options_delete_file();
            // A file that cannot be deleted is reported; then the question comes again.
            if (file_result == FILE_RESULT_DONE)
                start_prompt(t);
            else
                ask(t, STARTUP_WORK_ANSWER, MSGBOX_DRIVE_ERROR, STARTUP_DELETE_FAILED);
        }
        return true;
    case STARTUP_NO_SAVE_WARNING:
        // "Okay": play without the save folder; "Cancel": the question again.
        if (answer == MSGBOX_FIRST_LABEL)
            t->state = STARTUP_START;
        else if (answer == MSGBOX_SECOND_LABEL)
            ask(t, STARTUP_WORK_ANSWER, t->work[STARTUP_WORK_QUESTION], STARTUP_DAMAGED_QUESTION);
        return true;
    case STARTUP_DELETE_FAILED:
        if (answer > MSGBOX_UNANSWERED)
            ask(t, STARTUP_WORK_ANSWER, t->work[STARTUP_WORK_QUESTION], STARTUP_DAMAGED_QUESTION);
        return true;
    default:  // waiting for the creation task
        return true;
    }
}

void title_sysdata_prompt_create(Task* t)
{
    t->depth = SYSDATA_DEPTH;
    t->update_fn = title_sysdata_prompt_update;
    t->queue_draw_fn = drawq_enqueue_self;
    t->draw_fn = obj_nop_callback;
    t->after_hit_fn = obj_callback_true;
    t->work[0] = 0;
    t->work[1] = 0;
    const Task* owner = static_cast<const Task*>(t->ptrs[0]);
    t->work[SYSDATA_WORK_OWNER_SERIAL] = owner ? int32_t(owner->serial) : 0;
    // It runs while the game is frozen, as it is while a file is written.
    t->pause_mask = TASK_PAUSE_NEVER;
}

bool title_sysdata_prompt_update(Task* t)
{
    switch (t->state) {
    case SYSDATA_START:
        t->state = SYSDATA_RESET;
        return true;
    case SYSDATA_RESET:
        file_phase = FILE_PHASE_CHECKING;
        file_result = FILE_RESULT_DONE;
        t->state = SYSDATA_WRITE;
        return true;
    case SYSDATA_WRITE: {
        options_pack();
        const int32_t result = options_create_file(options_buffer);
        if (file_phase != FILE_PHASE_WRITE_DONE)
            return true;
        // A write that failed leaves saving off: the player is told, and warned.
        if (result == FILE_RESULT_DONE) {
            system_flag_set(SYSF_SAVE_ENABLED);
            t->state = SYSDATA_HANDED_BACK;
        } else {
            ask(t, SYSDATA_WORK_ANSWER, MSGBOX_DRIVE_ERROR, SYSDATA_DRIVE_ERROR);
        }
        return true;
    }
    case SYSDATA_DRIVE_ERROR:
        if (t->work[SYSDATA_WORK_ANSWER] > MSGBOX_UNANSWERED)
            ask(t, SYSDATA_WORK_ANSWER, MSGBOX_NO_SAVE_WARNING, SYSDATA_NO_SAVE_WARNING);
        return true;
    case SYSDATA_NO_SAVE_WARNING:
        // "Okay" goes on without saving; "Cancel" tries the write again.
        if (t->work[SYSDATA_WORK_ANSWER] == MSGBOX_FIRST_LABEL)
            t->state = SYSDATA_HANDED_BACK;
        else if (t->work[SYSDATA_WORK_ANSWER] == MSGBOX_SECOND_LABEL)
            t->state = SYSDATA_RESET;
        return true;
    default:
        if (Task* owner = TaskRef(t->ptrs[0], t->work[SYSDATA_WORK_OWNER_SERIAL]).get())
            owner->state = 1;
        return false;
    }
}
