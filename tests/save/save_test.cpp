// The save image: a game built and restored field by field (flags 0 to 99 read
// 0), big-endian numbers, the seen-key count, a log longer than this run's,
// damaged images from a table that change nothing, and the slot reads.
#include <algorithm>
#include <string>
#include <vector>

#include "world/objects.h"
#include "core/maths.h"
#include "data/image_bytes.h"
#include "data/text_draw.h"
#include "events/fieldctl.h"
#include "gimmicks/timers.h"
#include "player/equip.h"
#include "player/inventory.h"
#include "player/player.h"
#include "save/save_screen.h"
#include "save_env.h"

namespace {

// A game with something in every part of the image.
void play_a_little(Task* player)
{
    play_time_ms = 123456;
    // The fraction is lost in the image, which keeps 100. The negative y tests the sign: -20 is
    // stored as 0xFFEC.
    player->x = 100.7f;
    player->y = -20.0f;
    // Two different bytes, 258 in all, so a swapped order would show.
    player->life = 0x0102;
    player_max_life = 9;
    player_exp = 77;
    // Values run from 1 to 251 and are never 0, so a dropped flag shows. The cycle of 251 also
    // shows a shift by 256: flag 0 holds 1, flag 256 holds 6.
    for (int i = 0; i < FLAG_COUNT; i++)
        game_flags[i] = uint8_t(i % 251 + 1);
    inv_add(2, 1, 0);
    inv_add(9, 1, 0);
    inv_add(16, 1, 0);
    inv_add(ITEM_COINS, 640, 0);
    inv_add(200, -3, 0);
    inv_add(102, 1, 0);
    inv_add(103, 1, 0);
    inv_equip(102);
    inv_equip(103);
    equipment_table[EQUIP_SLOT_SUB_WEAPON] = 16;
    equipment_table[EQUIP_SLOT_SUB_CURSOR] = 8;
    equipment_table[EQUIP_SLOT_USE_ITEM] = 255;
    equipment_table[EQUIP_SLOT_USE_CURSOR] = 14;
    message_log_ids[0] = 901;
    message_log_times[0] = 5000;
    message_log_lines[0] = 1;
    message_log_ids[1] = 903;
    message_log_times[1] = 7000;
    message_log_lines[1] = -1;
    // The log arrays are filled directly, so the count has to be set by hand to match the two
    // entries.
    message_log_count = 2;
    world_remember_key(5);
    world_remember_key(600);
    marker_records[3] = MarkerRecord{3, 1, 1, 2, 3, 4, 0xFFFE, 9};
    marker_table[2] = 1;
    // The highest and lowest bits are both set, so all four bytes have to be kept in order.
    field_map_bits = 0x80000005;
}

TEST_F(SaveTest, ImageHoldsEveryFieldBigEndian)
{
    play_a_little(player);
    save_build_image();
    const uint8_t* image = save_build_buffer;
    // A first byte of 1 marks an image in use. An image of zeros restores nothing.
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(be32_get(image + 1), 123456u);
    EXPECT_EQ(image[5], 1);
    EXPECT_EQ(image[6], 2);
    EXPECT_EQ(image[7], 1);
    EXPECT_EQ(be16_get(image + 8), 100);
    EXPECT_EQ(be16_get(image + 10), 0xFFEC);
    EXPECT_EQ(image[12], 9);
    EXPECT_EQ(image[13], 0x01);
    EXPECT_EQ(image[14], 0x02);
    EXPECT_EQ(be16_get(image + 15), 77);
    // Flags take one byte each from 17, so the last of the 4096 is byte 4112 and the counts begin
    // at 4113. Its value is 4095 % 251 + 1 = 80.
    EXPECT_EQ(image[17 + 4095], 4095 % 251 + 1);
    EXPECT_EQ(be16_get(image + 4113 + 2 * ITEM_COINS), 640);
    EXPECT_EQ(be16_get(image + 4113 + 2 * 200), 0xFFFD);
    EXPECT_EQ(be16_get(image + 4113 + 2 * 108), 20);
    // The three selections come first, main, sub and use, then their three cursors in the same
    // order. A use-item of 255 is accepted on restore, although 35 is damage.
    const std::vector<uint8_t> selections(image + 4623, image + 4629);
    EXPECT_EQ(selections, (std::vector<uint8_t>{2, 16, 255, 0, 8, 14}));
    // The log stores its capacity, its count, then 8 bytes a place: id in two, time in four, line
    // in two. Unused places are written as well, so the tail's position depends on the capacity
    // and not on the count.
    EXPECT_EQ(be16_get(image + 4629), 7) << "every place of the log";
    EXPECT_EQ(be16_get(image + 4631), 2);
    EXPECT_EQ(be16_get(image + 4633 + 8), 903);
    EXPECT_EQ(be32_get(image + 4633 + 10), 7000u);
    EXPECT_EQ(be16_get(image + 4633 + 14), 0xFFFF);
    // With 7 places the tail starts at 4633 + 56 = 4689. It holds 20 bytes of equip list, three
    // two-byte keys, the 14-byte marker records, the marker table and the map bits.
    const uint32_t m = 4633 + 8 * 7;
    EXPECT_EQ(image[m], 102);
    EXPECT_EQ(image[m + 1], 103);
    EXPECT_EQ(be16_get(image + m + 20), 5);
    EXPECT_EQ(be16_get(image + m + 22), 600);
    EXPECT_EQ(be16_get(image + m + 24), 0);
    // Record 3 starts 3 * 14 = 42 bytes into the records.
    const uint8_t* marker = image + m + 26 + 3 * 14;
    EXPECT_EQ(marker[0], 3);
    EXPECT_EQ(be16_get(marker + 11), 0xFFFE);
    EXPECT_EQ(marker[13], 9);
    EXPECT_EQ(image[m + 26 + 280 + 2], 1);
    EXPECT_EQ(be32_get(image + m + 26 + 290), 0x80000005u);
    // Bytes behind the last field must be zero up to the end of the slot, with nothing left over
    // from an earlier build.
    for (uint32_t i = m + 26 + 294; i < SAVE_SLOT_SIZE; i++)
        ASSERT_EQ(image[i], 0) << i;
}

TEST_F(SaveTest, RestoredGameRebuildsTheSameImage)
{
    play_a_little(player);
    save_build_image();
    const std::vector<uint8_t> saved = built();

    // The game is emptied first, so the values checked below must come from the image.
    world_new_game();
    ASSERT_TRUE(save_restore_image(saved.data()));

    // The player is started where and as it was saved.
    Task* started = last_task_on(WORLD_PLAYER_LIST);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->create_fn, player_create);
    EXPECT_EQ(player_task, started);
    EXPECT_EQ(started->life, 258) << "life 0x0102";
    EXPECT_EQ(player_max_life, 9);
    EXPECT_EQ(started->x, 100.0f);
    EXPECT_EQ(started->y, -20.0f);
    EXPECT_EQ(player_exp, 77);
    EXPECT_EQ(cur_field, 1);
    EXPECT_EQ(cur_room, 2);
    EXPECT_EQ(cur_screen, 1);
    Task* controls = last_task_on(0);
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->create_fn, fieldctl_create);
    EXPECT_EQ(play_time_ms, 123456) << "the controller took the saved time";
    EXPECT_EQ(tasks_made_by(game_frame_clear_create), 1);
    EXPECT_EQ(popup_pending, -1);
    EXPECT_FALSE(flag_words[1] & FW1_RESTORING);

    // Each saved flag was non-zero, so the zeros below 100 show that restoring drops them and does
    // not merely find them empty.
    for (int i = 0; i < FLAG_COUNT; i++)
        ASSERT_EQ(game_flags[i], i < 100 ? 0 : saved[SAVE_FLAGS + i]) << "flag " << i;
    EXPECT_EQ(game_flags[1000], 1000 % 251 + 1);
    EXPECT_EQ(equipment_table[0], 2) << "the slots are rebuilt";
    EXPECT_EQ(equipment_table[15], 16);
    EXPECT_EQ(inv_counts[108], 20) << "restored, not granted again";
    EXPECT_EQ(equip_list[0], 102);
    EXPECT_EQ(equip_list[1], 103);

    // Everything but the flags of the screen and the room comes back.
    play_time_ms = 123456;
    save_build_image();
    std::vector<uint8_t> again = built();
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(again[SAVE_FLAGS + i], 0);
    // The dropped flags have just been checked to be 0. They are filled in from the first image so
    // that the loop below can compare every byte without an exception.
    std::copy(saved.begin() + SAVE_FLAGS, saved.begin() + SAVE_FLAGS + 100, again.begin() + SAVE_FLAGS);
    for (uint32_t i = 0; i < SAVE_SLOT_SIZE; i++)
        ASSERT_EQ(again[i], saved[i]) << "byte " << i;
}

TEST_F(SaveTest, ANewGameSavedAtOnceRestoresItself)
{
    save_build_image();
    const std::vector<uint8_t> saved = built();
    const uint32_t m = SAVE_LOG + 8 * 7;
    // Covers the seven log places and the 20 bytes of equip list behind them.
    for (uint32_t i = SAVE_LOG; i < m + 20; i++)
        ASSERT_EQ(saved[i], 0) << "no log entries and an empty equip list at " << i;
    EXPECT_EQ(be16_get(saved.data() + SAVE_COUNTS + 2 * 47), 0);
    // A new game holds 255 as its sub-weapon, so the check must let that value through or a fresh
    // save would not load.
    EXPECT_EQ(saved[SAVE_EQUIPMENT + 1], 255);
    ASSERT_TRUE(save_restore_image(saved.data()));
    play_time_ms = 0;
    save_build_image();
    EXPECT_EQ(built(), saved);
}

// A copied or edited slot that holds a count for the life upgrade (a game never
// keeps one) raises the maximum as the count is replayed; at the byte's top the
// game saved again must still load.
TEST_F(SaveTest, AFullMaximumLifeWithAnUpgradesCountSavesAgainIntoASlotThatLoads)
{
    save_build_image();
    std::vector<uint8_t> image = built();
    image[SAVE_MAX_LIFE] = 255;
    // Replaying one upgrade on top of 255 would wrap a byte to 0, and a maximum of 0 is refused as
    // damage. The maximum has to stay at 255.
    be16_put(image.data() + SAVE_COUNTS + 2 * ITEM_MAX_LIFE_UP, 1);
    ASSERT_TRUE(save_restore_image(image.data()));
    EXPECT_EQ(player_max_life, 255);
    save_build_image();
    EXPECT_EQ(built()[SAVE_MAX_LIFE], 255);
    EXPECT_EQ(save_image_check(built().data(), nullptr), SAVE_IMAGE_VALID);
}

TEST_F(SaveTest, ARestoredGameEndsTheTimerTaskOfTheGameBefore)
{
    save_build_image();
    const std::vector<uint8_t> saved = built();
    for (int32_t v : {100, 50, 0, 30})
        task_push_int(v);
    // The timer must really exist before the restore, or finding none afterwards would prove
    // nothing.
    ASSERT_NE(task_create(59, gim_timer_task_init), nullptr);
    ASSERT_TRUE(save_restore_image(saved.data()));
    EXPECT_EQ(tasks_made_by(gim_timer_task_init), 0);
}

TEST_F(SaveTest, EmptyImageRestoresNothing)
{
    std::vector<uint8_t> empty(SAVE_SLOT_SIZE, 0);
    game_flags[500] = 4;
    EXPECT_FALSE(save_restore_image(empty.data()));
    EXPECT_EQ(game_flags[500], 4);
    // The same player task is still there, so the image was turned down before the running game
    // was taken apart.
    EXPECT_EQ(last_task_on(WORLD_PLAYER_LIST), player);
}

// One patch on a good image: the bytes replace those at the offset. Two-byte fields are given high
// byte first, as the image stores them.
struct Damage {
    const char* label;
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

TEST_F(SaveTest, DamagedImagesChangeNothing)
{
    play_a_little(player);
    save_build_image();
    const std::vector<uint8_t> good = built();
    const uint32_t m = SAVE_LOG + 8 * 7;
    // Each row spoils one field and leaves the rest good. For the log, a count of 8 exceeds its 7
    // places, and 65535 places would need 524280 bytes, a product that no longer fits 16 bits.
    // 0x05B7 is 1463 places, ending at byte 16337 with the tail still to come.
    const Damage damages[] = {
        {"field past the world", SAVE_FIELD, {26}},
        {"room past the field", SAVE_ROOM, {3}},
        {"screen past the room", SAVE_SCREEN, {4}},
        {"no life container", SAVE_MAX_LIFE, {0}},
        {"main weapon 8", SAVE_EQUIPMENT, {8}},
        {"sub-weapon 20", SAVE_EQUIPMENT + 1, {20}},
        {"use-item 35", SAVE_EQUIPMENT + 2, {35}},
        {"main cursor 5", SAVE_EQUIPMENT + 3, {5}},
        {"sub cursor 10", SAVE_EQUIPMENT + 4, {10}},
        {"use cursor 15", SAVE_EQUIPMENT + 5, {15}},
        {"equipped item 84", m + 2, {84}},
        {"equipped item 105", m, {105}},
        {"log count above its places", SAVE_LOG_COUNT, {0, 8}},
        {"log places past the image", SAVE_LOG_CAPACITY, {0x07, 0xD0}},
        {"log places of 65535", SAVE_LOG_CAPACITY, {0xFF, 0xFF}},
        {"log places just past the image", SAVE_LOG_CAPACITY, {0x05, 0xB7}},
    };
    world_new_game();
    // These marks differ from the good image, where flag 700 is 199 and the experience is 77, so
    // even a partial restore would be seen.
    game_flags[700] = 7;
    inv_counts[3] = 2;
    player_exp = 5;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.label);
        std::vector<uint8_t> image = good;
        std::copy(d.bytes.begin(), d.bytes.end(), image.begin() + d.offset);
        // The count of tasks shows a restore that starts or ends some before it notices the
        // damage.
        const int16_t tasks = task_used_count;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(save_image_check(image.data(), nullptr), SAVE_IMAGE_DAMAGED);
        EXPECT_FALSE(save_restore_image(image.data()));
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The capture spans both the check and the restore, and together they may print just one
        // line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("damaged"), std::string::npos) << said;
        EXPECT_EQ(task_used_count, tasks);
        EXPECT_EQ(game_flags[700], 7);
        // Would be 151 if the flags had been copied before the image was refused.
        EXPECT_EQ(game_flags[150], 0);
        EXPECT_EQ(inv_counts[3], 2);
        EXPECT_EQ(player_exp, 5);
        EXPECT_EQ(message_log_count, 0);
    }
    // The largest log that fits is no damage.
    std::vector<uint8_t> image = good;
    // The room behind the log's start, less the fixed tail and 6 bytes for three keys, is divided
    // by 8 bytes a place and rounded down.
    be16_put(image.data() + SAVE_LOG_CAPACITY, (uint32_t(SAVE_SLOT_SIZE) - SAVE_LOG - SAVE_TAIL_FIXED - 6) / 8);
    EXPECT_EQ(save_image_check(image.data(), nullptr), SAVE_IMAGE_VALID);
}

TEST_F(SaveTest, ShortSlotFileIsReportedAndLoadsNothing)
{
    // The first byte is 1, so this does not pass for an empty slot. It is the missing length that
    // must be noticed.
    std::vector<uint8_t> part(1000, 1);
    ASSERT_TRUE(temp_write_file(slot_path(4), part.data(), part.size()));
    game_flags[700] = 7;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(save_load_slot(4));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("vq_04.sav"), std::string::npos) << said;
    EXPECT_EQ(game_flags[700], 7);
    EXPECT_FALSE(save_load_slot(5)) << "a missing slot";
}

TEST_F(SaveTest, ALongerSavedLogKeepsWhatThisLogHolds)
{
    play_a_little(player);
    save_build_image();
    std::vector<uint8_t> image = built();
    // Two more places, both used, put in before the tail.
    const uint32_t m = SAVE_LOG + 8 * 7;
    // Two places of 8 bytes. Only the first gets an id; the rest stays zero.
    std::vector<uint8_t> extra(16, 0);
    be16_put(extra.data(), 905);
    image.insert(image.begin() + m, extra.begin(), extra.end());
    // The insert made the image 16 bytes longer. Cutting it back loses only zeros, since the tail
    // ends well before the end of the slot.
    image.resize(SAVE_SLOT_SIZE);
    be16_put(image.data() + SAVE_LOG_CAPACITY, 9);
    be16_put(image.data() + SAVE_LOG_COUNT, 9);
    ASSERT_TRUE(save_restore_image(image.data()));
    // The capacity belongs to the running game and is not taken from the image. Of the nine saved
    // entries the first seven are kept.
    EXPECT_EQ(message_log_capacity, 7);
    EXPECT_EQ(message_log_count, 7);
    EXPECT_EQ(message_log_ids[1], 903);
    EXPECT_EQ(message_log_lines[1], -1);
    EXPECT_EQ(equip_list[0], 102) << "the tail is found after all nine places";
    EXPECT_EQ(seen_keys[1], 600);
}

TEST_F(SaveTest, AKeyListOver32KeepsThreeKeysBothWays)
{
    use_texts(40);
    progress_alloc();
    ASSERT_EQ(seen_key_capacity, 40);
    // Remembers 11, 22, 33, 44 and 55. Only the first three have a place in the image, so 44 and
    // 55 are gone after a restore.
    for (int key = 1; key <= 5; key++)
        world_remember_key(key * 11);
    save_build_image();
    const std::vector<uint8_t> saved = built();
    const uint32_t keys = SAVE_LOG + 8 * 7 + 20;
    EXPECT_EQ(be16_get(saved.data() + keys + 4), 33);
    // Three keys take 6 bytes, so the first marker record has to start here. A fourth key would
    // push the tail out of step with the reader.
    EXPECT_EQ(saved[keys + 6], MARKER_FREE) << "the marker records follow three keys";
    world_new_game();
    ASSERT_TRUE(save_restore_image(saved.data()));
    EXPECT_EQ(seen_keys[2], 33);
    EXPECT_EQ(seen_keys[3], 0);
    EXPECT_EQ(marker_records[0].id, MARKER_FREE);
}

TEST_F(SaveTest, ASavePointBuildsAtItsOwnPlace)
{
    player->x = 5.0f;
    player->y = 6.0f;
    // The position is passed in and cut to 300 and 40. The player stands elsewhere and must not be
    // moved by the build.
    save_build_image_at(300.9f, 40.0f);
    EXPECT_EQ(be16_get(save_build_buffer + SAVE_X), 300);
    EXPECT_EQ(be16_get(save_build_buffer + SAVE_Y), 40);
    EXPECT_EQ(player->x, 5.0f);
    EXPECT_EQ(player->y, 6.0f);
    EXPECT_EQ(save_image_ready, 1);
    // The teardown before the game-over screen and the title keeps the image to go back to.
    world_new_game();
    EXPECT_EQ(save_image_ready, 1);
    // Unlike the plain teardown above, starting a new game drops the image, so there is no earlier
    // save point to return to.
    world_start_new_game(100.0f, 100.0f);
    EXPECT_EQ(save_image_ready, 0) << "a new game has none";
}

TEST_F(SaveTest, ALogTooLongForTheImageKeepsWhatFits)
{
    std::vector<uint16_t> ids(3000, 7);
    std::vector<int32_t> times(3000, 1), lines(3000, 2);
    message_log_ids = ids.data();
    message_log_times = times.data();
    message_log_lines = lines.data();
    // 3000 places would need 24000 bytes, more than the slot has behind the log's start.
    message_log_capacity = 3000;
    message_log_count = 2000;
    save_build_image();
    const uint32_t fit = (uint32_t(SAVE_SLOT_SIZE) - SAVE_LOG - SAVE_TAIL_FIXED - 6) / 8;
    EXPECT_EQ(be16_get(save_build_buffer + SAVE_LOG_CAPACITY), fit);
    // The count of 2000 is cut along with the capacity, because a count above its places would
    // make the image damaged.
    EXPECT_EQ(be16_get(save_build_buffer + SAVE_LOG_COUNT), fit);
    EXPECT_EQ(save_image_check(save_build_buffer, nullptr), SAVE_IMAGE_VALID);
    // The log pointers lead into vectors that are gone when this test returns. A capacity of 0
    // leaves no places to reach through them.
    message_log_capacity = 0;
}

TEST_F(SaveTest, RestoringBringsBackAKeptRandomState)
{
    save_build_image();
    // Set after the image was built, so the state is not part of it. Restoring puts 1234 in place
    // of the live 5 and clears the mark, so it is used once.
    rng_saved_state = 1234;
    rng_saved = 1;
    rng_state = 5;
    ASSERT_TRUE(save_restore_image(save_build_buffer));
    EXPECT_EQ(rng_state, 1234u);
    EXPECT_EQ(rng_saved, 0);
}

TEST_F(SaveTest, SlotTimesAndUsedSlots)
{
    // A failed query must leave the caller's time as it was, which the sevens show.
    FileTime t{7, 7};
    EXPECT_FALSE(save_get_slot_time(&t, 2));
    EXPECT_EQ(t.sec, 7);
    std::vector<uint8_t> empty(SAVE_SLOT_SIZE, 0);
    ASSERT_TRUE(temp_write_file(slot_path(2), empty.data(), empty.size()));
    EXPECT_TRUE(save_get_slot_time(&t, 2));
    EXPECT_NE(t.sec, 7);
    // A slot of zeros has a file time but does not count as used; the first byte decides that.
    EXPECT_FALSE(save_any_slot_exists());
    empty[0] = 1;
    // Slot 14 is the highest one, so the search has to run to the end and may not stop at the
    // empty slot 2.
    ASSERT_TRUE(temp_write_file(slot_path(14), empty.data(), empty.size()));
    EXPECT_TRUE(save_any_slot_exists());
}

}  // namespace
