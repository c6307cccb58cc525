// A clean runtime with the inventory's buffers in place, a new game's counts and
// equipment, and a stand-in player task whose fields the inventory reads and writes.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "core/task.h"
#include "events/popup.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "support/frame_stepper.h"
#include "world/flags.h"
#include "world/world.h"

struct InventoryTest : ::testing::Test {
    int16_t counts[INV_ITEM_COUNT] = {};
    uint8_t table[EQUIPMENT_TABLE_SIZE] = {};
    Task* player = nullptr;

    void SetUp() override
    {
        runtime_fresh();
        inv_counts = counts;
        equipment_table = table;
        inv_new_game();
        equip_reset();
        player = task_create(5, [](Task*) {});
        ASSERT_NE(player, nullptr);
        player->life = 32;
        player->floats[6] = 2.4f;
        player_task = player;
    }
    void TearDown() override { runtime_teardown(); }

    static int popups()
    {
        int n = 0;
        for (int i = 0; i < task_capacity; i++)
            n += task_pool[i].active && task_pool[i].create_fn == popup_item_get_create;
        return n;
    }
    // Counts owned before a case: id, count.
    void own(std::initializer_list<std::pair<int, int16_t>> items)
    {
        for (auto [id, n] : items)
            counts[id] = n;
    }
};
