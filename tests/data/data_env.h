// A clean data layer for the data tests: a fresh main heap, the file layer
// ready, the lists, worlds and system flags back to start-up.
#pragma once

#include <gtest/gtest.h>

#include "core/heap.h"
#include "core/system.h"
#include "data/datafile.h"
#include "data/mapfile.h"
#include "data/userfiles.h"

inline void data_env_reset()
{
    heap_reset_all();
    datafile_reset();
    msd_reset();
    userfiles_reset();
    system_flags.store(0);
}

struct DataTest : ::testing::Test {
    void SetUp() override
    {
        data_env_reset();
        main_heap = heap_create(32u << 20);
        file_layer_ready = 1;
    }
    void TearDown() override { data_env_reset(); }
};
