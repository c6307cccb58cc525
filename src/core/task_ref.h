// A task that another task or routine holds on to: the record and the serial the
// task had when it was taken. A record is reused once its task ends and every
// reuse gets a new serial, so only the pair names one task.
//
// Objects keep the two halves in their own slots (a pointer argument and a work
// word); TaskRef(pointer, serial word) puts them back together for the test.
#pragma once
#include <cstdint>

#include "core/task.h"

struct TaskRef {
    Task* task = nullptr;
    uint32_t serial = 0;

    TaskRef() = default;
    // The task as it is now (null holds nothing).
    explicit TaskRef(Task* t) : task(t), serial(t ? t->serial : 0) {}
    // A pointer and a serial kept apart, for example in a pointer argument and a work word.
    TaskRef(void* t, int32_t kept_serial) : task(static_cast<Task*>(t)), serial(uint32_t(kept_serial)) {}

    // The task still lives: its record is in use and has not been handed to another
    // task since. A live task's serial is never 0, so an empty reference never lives.
    bool alive() const { return task && task->active && task->serial == serial; }
    // The task while it lives, else null.
    Task* get() const { return alive() ? task : nullptr; }
};
