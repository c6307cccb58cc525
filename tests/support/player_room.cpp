/*
 * Builds and takes down the world a player test runs in, and looks into the task pool and sound
 * voices for its checks. SetUp must run before a spawn, since it prepares the runtime, collision
 * lists and inventory. The lookups read the live global tables at the time of the call and keep
 * nothing.
 */
#include "support/player_room.h"

#include <string>
#include <vector>

#include "audio/se.h"
#include "audio/snd.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/datafile.h"
#include "data/text.h"
#include "player/player.h"
#include "support/frame_stepper.h"
#include "support/temp_dirs.h"
#include "support/test_sounds.h"
#include "world/hitbox.h"
#include "world/solid.h"

// Defined here, where temp_dirs.h is included, because the unique_ptr member needs the complete
// TempDataDir type to destroy it.
PlayerRoomTest::PlayerRoomTest() = default;
PlayerRoomTest::~PlayerRoomTest() = default;

void PlayerRoomTest::SetUp()
{
    runtime_fresh();
    math_init(1);
    solid_alloc_lists();
    hitbox_alloc_arrays();
    // The inventory globals point into the fixture's own arrays, so own() changes what the game
    // reads. They are set before inv_new_game so that it works on these buffers.
    inv_counts = counts;
    equipment_table = equipment;
    inv_new_game();
    room.show();
    input_script_start();
}

void PlayerRoomTest::TearDown()
{
    snd_reset();
    runtime_teardown();
    math_reset();
    sound_data.reset();
}

Task* player_spawn_at(float x, float y)
{
    task_push_int(32);
    task_push_int(1);
    task_push_float(x);
    task_push_float(y);
    return task_create(PLAYER_LIST, player_create);
}

Task* PlayerRoomTest::spawn(float x, float y)
{
    Task* p = player_spawn_at(x, y);
    EXPECT_NE(p, nullptr);
    return p;
}

Task* PlayerRoomTest::stand_at(float x)
{
    room.draw(std::string(64, '#').c_str(), {}, 0, 40);
    Task* p = spawn(x, 352);
    frame_step(2);
    EXPECT_EQ(p->state, PLAYER_GROUND);
    EXPECT_EQ(p->y, 352.0f);
    return p;
}

void PlayerRoomTest::use_base_texts(const std::vector<TextCodes>& entries)
{
    const std::vector<uint8_t> bytes = text_table_bytes(entries);
    text_image.resize(bytes.size() / 2);
    for (size_t i = 0; i < text_image.size(); i++)
        text_image[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    TextTable t{};
    // The table is indexed over the 16-bit words joined above, high byte first (0x12, 0x34 gives
    // 0x1234), but the length passed is in bytes.
    ASSERT_TRUE(text_index_entries(text_image.data(), uint32_t(bytes.size()), &t.count, &t.entries, "test"));
    text_base_table = t;  // the image stays with the test, so it is not the heap's to free
}

void PlayerRoomTest::start_sounds(std::initializer_list<int> ids)
{
    sound_data = std::make_unique<TempDataDir>();
    test_sounds_load(*sound_data, ids);
}

bool PlayerRoomTest::sound_on(int id)
{
    return sound_voice(id) >= 0;
}

int PlayerRoomTest::sound_voice(int id)
{
    // A matching key alone is not enough: a voice with a negative priority is passed over. With
    // several matches the lowest voice number wins.
    for (int v = 0; v < SE_VOICE_COUNT; v++)
        if (se_voices[v].key == id && se_voices[v].priority >= 0)
            return v;
    return -1;
}

float PlayerRoomTest::sound_ratio(int id)
{
    float ratio = 0.0f;
    const int v = sound_voice(id);
    if (v >= 0 && se_voices[v].source)
        FAudioSourceVoice_GetFrequencyRatio(se_voices[v].source, &ratio);
    return ratio;
}

int PlayerRoomTest::tasks_made_by(void (*creator)(Task*))
{
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        n += task_pool[i].active && task_pool[i].create_fn == creator;
    return n;
}

Task* PlayerRoomTest::task_made_by(void (*creator)(Task*))
{
    // First means the lowest place in the pool, which need not be the task created first.
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == creator)
            return &task_pool[i];
    return nullptr;
}
