#include "support/object_bench.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/game.h"
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/task_ref.h"
#include "effects/sparks.h"
#include "objects/object_types.h"
#include "player/player.h"
#include "render/anim_file.h"
#include "render/compose.h"
#include "render/texture.h"
#include "render/view.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "support/png_writer.h"
#include "world/hitbox.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/solid.h"
#include "world/world.h"

ObjectBench* ObjectBench::current = nullptr;

const char* const ObjectBench::system_texture_names[6] = {"00prof.png", "01effect.png", "02comenemy.png",
                                                         "00item.png", "01menu.png",   "02shop.png"};

namespace {

constexpr int BENCH_PICTURE_SIZE = 256;
constexpr const char* BENCH_AREA_NAMES[2] = {"map00_1.png", "eveg00.png"};
constexpr const char* BENCH_FIELD_TEXTURE_NAME = "b00.png";
// Each picture its own colour, so a wrong one shows in a frame as well.
constexpr uint32_t BENCH_SYSTEM_COLOURS[5] = {0xC08040FFu, 0xF0D070FFu, 0x70C060FFu, 0x6080E0FFu, 0xB070D0FFu};
constexpr uint32_t BENCH_AREA_COLOURS[2] = {0x60A060FFu, 0xA08060FFu};

TextureRecord bench_load_picture(int w, int h, const std::vector<uint8_t>& rgba, const char* name = nullptr)
{
    // The pixels are encoded as a PNG and loaded back through gpu_load_png, so a bench picture
    // takes the same way in as an image file's bytes.
    std::vector<uint8_t> png;
    if (!png_write_memory(w, h, rgba.data(), png))
        return {};
    const GpuImage image = gpu_load_png(png.data(), png.size(), GPU_POOL_MANAGED, name);
    // Without a device the record keeps the picture's size, so that sprites on it still emit.
    if (!image.texture && !gpu_device_exists())
        return {nullptr, uint16_t(w), uint16_t(h)};
    return {image.texture, uint16_t(image.width), uint16_t(image.height)};
}

// ---- the taps ----

void bench_se_tap(int key, int priority, float volume, float pitch, float pan)
{
    if (ObjectBench* b = ObjectBench::current)
        b->sounds.push_back({BenchSound::effect, key, priority, volume, pitch, pan, 0, 0});
}

void bench_bgm_tap(int32_t track, int32_t mode, int32_t fade)
{
    if (ObjectBench* b = ObjectBench::current)
        b->sounds.push_back({BenchSound::music, track, 0, 0.0f, 0.0f, 0.0f, mode, fade});
}

// ---- the player stand-in ----

void bench_player_screen_position(Task* t)
{
    float sx = 0.0f, sy = 0.0f;
    room_get_scroll(view_index, &sx, &sy);
    t->x = t->base_x - sx;
    t->y = t->base_y - sy;
}

bool bench_player_update(Task* t)
{
    bench_player_screen_position(t);
    return true;
}

void bench_player_post_update(Task* t)
{
    const ObjectBench* b = ObjectBench::current;
    if (!b)
        return;
    for (const BenchPlayerBox& box : b->player_boxes)
        hitbox_register(box.category, box.value, t->x + box.x, t->y + box.y, box.width, box.height, t, box.attack_id,
                        box.attribute, box.direction);
}

bool bench_player_after_hit(Task* t)
{
    ObjectBench* b = ObjectBench::current;
    // A frame without damage, attack hit or hit flags leaves no entry. The frame number is the one
    // step has just counted up, so the first step records 1.
    if (b && (t->damage || t->attack_hit || t->hit_flags))
        b->strikes.push_back({b->frame, t->damage, t->attack_hit, t->hit_flags, t->hit_kind, t->hit_dir, t->hit_angle});
    return true;
}

void bench_player_create(Task* t)
{
    t->update_fn = bench_player_update;
    t->post_update_fn = bench_player_post_update;
    t->after_hit_fn = bench_player_after_hit;
    t->state = PLAYER_GROUND;
    t->pause_mask = 0;
    t->depth = object_depth_base + PLAYER_DEPTH_OFFSET;
    t->z = float(int16_t(t->depth));
}

// ---- device state of the recorded stream ----

int bench_blend_preset(uint32_t src, uint32_t dst)
{
    static const struct {
        uint32_t src, dst;
        int preset;
    } presets[] = {
        {GPU_BLEND_ZERO, GPU_BLEND_ZERO, 1},
        {GPU_BLEND_SRCALPHA, GPU_BLEND_INVSRCALPHA, 2},
        {GPU_BLEND_SRCALPHA, GPU_BLEND_ONE, 4},
        {GPU_BLEND_ZERO, GPU_BLEND_SRCCOLOR, 6},
        {GPU_BLEND_ONE, GPU_BLEND_INVSRCCOLOR, 7},
        {GPU_BLEND_DESTCOLOR, GPU_BLEND_INVSRCALPHA, 9},
        {GPU_BLEND_INVDESTALPHA, GPU_BLEND_INVSRCALPHA, 11},
        {GPU_BLEND_INVDESTCOLOR, GPU_BLEND_INVSRCCOLOR, 12},
    };
    // Turns a pair of blend factors back into its preset number: source alpha with one gives 4. A
    // pair outside the table gives 0.
    for (const auto& p : presets)
        if (p.src == src && p.dst == dst)
            return p.preset;
    return 0;
}

void bench_push_args(const BenchArgs& args)
{
    // Each kind is pushed in the order given. Call this right before making the task, since
    // task_spawn_pos is shared and the next spawn overwrites it.
    for (int32_t v : args.ints)
        task_push_int(v);
    for (float v : args.floats)
        task_push_float(v);
    for (void* v : args.ptrs)
        task_push_ptr(v);
    task_spawn_pos.x = args.x;
    task_spawn_pos.y = args.y;
}

uint32_t bench_rng_step(uint32_t x)
{
    // The state has 15 bits: 0 steps to 1021 and then to 112310 & 0x7FFF = 14006. With this
    // multiplier and an odd increment the sequence passes through all 32768 states before it
    // repeats.
    return (x * 109 + 1021) & 0x7FFF;
}

}  // namespace

ObjectBench::ObjectBench() = default;

ObjectBench::~ObjectBench()
{
    stop();
}

bool ObjectBench::start(const BenchOptions& options)
{
    // Ends an earlier run first, so the same bench can be started again.
    stop();
    runtime_fresh(options.heap_size);
    on_gl = options.gl;
    if (on_gl ? !gl_frames_start() : options.device && !gl_device_make_ready(640, 480, false))
        return false;
    current = this;
    // Set ahead of the allocations below, so that after a failure there stop still has its work to
    // do.
    running = true;

    math_init(options.seed);
    solid_alloc_lists();
    hitbox_alloc_arrays();
    if (!slot_alloc_arrays())
        return false;
    world_reset();
    game_root_task = task_create(0, world_root_task_create);
    std::memset(counts, 0, sizeof counts);
    std::memset(equipment, 0, sizeof equipment);
    // The inventory globals must point at the bench's zeroed arrays before inv_new_game runs.
    inv_counts = counts;
    equipment_table = equipment;
    inv_new_game();
    slow_motion_frames = &game_slow_motion_count;

    // The empty parentheses value-initialise the sets; anim_set frees a set before filling it,
    // even the first time, and must not find stray pointers there.
    sets = new AnimSet[ANIM_BASE_SET_COUNT]();
    anim_file_reset();
    anim_sets = AnimSetTable{ANIM_BASE_SET_COUNT, sets};

    for (int n = 0; n < 5; n++)
        set_system_texture(n, BENCH_PICTURE_SIZE, BENCH_PICTURE_SIZE,
                           png_solid_pixels(BENCH_PICTURE_SIZE, BENCH_PICTURE_SIZE, BENCH_SYSTEM_COLOURS[n]));
    FieldBuffer& buffer = field_buffers[field_buffer_index];
    buffer.field = 0;
    TextureRecord* area[2] = {&buffer.first_picture, &buffer.second_picture};
    for (int i = 0; i < 2; i++) {
        *area[i] = bench_load_picture(BENCH_PICTURE_SIZE, BENCH_PICTURE_SIZE,
                                      png_solid_pixels(BENCH_PICTURE_SIZE, BENCH_PICTURE_SIZE, BENCH_AREA_COLOURS[i]));
        // consume_commands names a draw by looking up its texture here, so a picture missing from
        // the map would show up as "(other)".
        texture_files[area[i]->d3d_texture] = BENCH_AREA_NAMES[i];
    }

    room = std::make_unique<PictureRoom>(options.room_columns, options.room_rows);
    room->show();
    cur_screen = 0;

    // The taps go in after the setup, so sounds requested during it are not recorded. The lists
    // are cleared here because stop leaves sounds and strikes readable after a run.
    se_request_tap = bench_se_tap;
    bgm_request_tap = bench_bgm_tap;
    sounds.clear();
    strikes.clear();
    player_boxes.clear();
    frame = 0;
    // The tracker starts from the fresh device's state and sees every command from here on.
    device = DeviceState{};
    // Runs the setup's commands through the tracker so that the states they set are known; any
    // draws among them are dropped on the next line.
    consume_commands();
    frame_draws.clear();
    return true;
}

void ObjectBench::stop()
{
    // Makes a second call harmless, as happens when the destructor follows an explicit stop.
    if (!running)
        return;
    running = false;
    se_request_tap = nullptr;
    bgm_request_tap = nullptr;
    // Textures are released before runtime_teardown, while the runtime they were loaded under is
    // still up.
    for (FieldBuffer& buffer : field_buffers) {
        tex_release(&buffer.first_picture);
        tex_release(&buffer.second_picture);
    }
    tex_release(&field_texture);
    anim_file_reset();
    player_reset();
    runtime_teardown();
    math_reset();
    // anim_sets points into this array, so it goes only after the animation files are reset and
    // the runtime is down.
    delete[] sets;
    sets = nullptr;
    stand_in = nullptr;
    // Slots and spawn gates were given pointers into these entries, so they have to outlive the
    // tasks.
    stored.clear();
    texture_files.clear();
    frame_draws.clear();
    room.reset();
    // A bench started later may have taken over current, and then keeps it.
    if (current == this)
        current = nullptr;
}

// ---- the room ----

void ObjectBench::show_room(const char* picture, const CellLegend& legend, int x0, int y0, float scroll_x,
                            float scroll_y)
{
    // Draws into the room as it stands, so calls add up: light_scene_start fills its room one row
    // per call.
    room->draw(picture, legend, x0, y0);
    room->show();
    cur_screen = 0;
    scroll_to(scroll_x, scroll_y);
}

void ObjectBench::scroll_to(float x, float y)
{
    view_records[view_index].scroll_x = x;
    view_records[view_index].scroll_y = y;
}

// ---- pictures and animation sets ----

void ObjectBench::set_system_texture(int n, int w, int h, const std::vector<uint8_t>& rgba)
{
    TextureRecord& record = system_textures[n];
    // The old name goes while the record still holds its pointer. Left behind, it could be given
    // to a later texture created at the same address.
    texture_files.erase(record.d3d_texture);
    tex_release(&record);
    record = bench_load_picture(w, h, rgba);
    texture_files[record.d3d_texture] = system_texture_names[n];
}

// Finds the screen y of the topmost visible texel in one column of a drawn cell. The first quad of
// the last frame whose texture and top-left texel (cx, cy) match is used, and its height is shared
// out over ch rows: a quad from y 100 to 164 with ch = 32 and first ink in row 8 gives 116. column
// counts from the picture's left edge, not the cell's. The result is -1 when no quad matches or
// the column is blank.
float ObjectBench::ink_top(const std::string& texture, const std::vector<uint8_t>& picture, int size, int cx, int cy,
                           int ch, int column) const
{
    const auto texel = [size](float f) { return int(std::lround(f * float(size))); };
    for (const BenchDraw& d : frame_draws)
        for (size_t i = 0; d.texture == texture && i < d.quad_count(); i++) {
            const GpuVertex* q = d.quad(i);
            // Taking the smaller coordinate lets a quad with swapped u values, as a mirrored
            // sprite has, still match its cell.
            if (texel(std::min(q[0].u, q[1].u)) != cx || texel(std::min(q[0].v, q[3].v)) != cy)
                continue;
            for (int row = 0; row < ch; row++)
                if (picture[(size_t(cy + row) * size_t(size) + size_t(column)) * 4 + 3] > 0)
                    return q[0].y + float(row) * (q[3].y - q[0].y) / float(ch);
            return -1.0f;
        }
    return -1.0f;
}

void ObjectBench::set_field_texture(int w, int h, const std::vector<uint8_t>& rgba)
{
    texture_files.erase(field_texture.d3d_texture);
    tex_release(&field_texture);
    // Named as the draw readers name it, for what the device's tap reads too.
    field_texture = bench_load_picture(w, h, rgba, BENCH_FIELD_TEXTURE_NAME);
    texture_files[field_texture.d3d_texture] = BENCH_FIELD_TEXTURE_NAME;
}

AnimSet* ObjectBench::anim_set(uint16_t id, const MddFileDesc& desc)
{
    // The description passes through the file format and the game's own parser, so its limits
    // apply. The set is refilled in place: the pointer stays the same for an id until stop, but
    // what was read from the old contents does not.
    const std::vector<uint8_t> bytes = mdd_write(desc);
    mdd_free_set(&sets[id]);
    mdd_parse_bytes(&sets[id], bytes.data(), uint32_t(bytes.size()), "bench.mdd");
    return &sets[id];
}

// Cells run row by row: with 32 columns of 32 x 32 from (0, 0), cell 33 lies at (32, 32). The
// count must stay within 255, as the file keeps it in one byte. The lone sequence has one key
// showing cell 0.
AnimSet* ObjectBench::anim_grid(uint16_t id, int count, int w, int h, int columns, int x0, int y0)
{
    MddFileDesc desc;
    for (int i = 0; i < count; i++)
        desc.cells.push_back({int16_t(x0 + i % columns * w), int16_t(y0 + i / columns * h), int16_t(w), int16_t(h), {}});
    desc.sequences = {{false, {{1, 0, {MddPartSpec{0, 0, 0, 0, 0}}}}}};
    return anim_set(id, desc);
}

void ObjectBench::effect_sheets()
{
    anim_grid(FX_EFFECT_SET, 112, 32, 32, 32);
    anim_grid(FX_EFFECT2_SET, 6, 64, 64, 6, 0, 512);
}

// ---- objects ----

Task* ObjectBench::create(int16_t list, TaskFn creator, const BenchArgs& args)
{
    bench_push_args(args);
    return task_create(list, creator);
}

Task* ObjectBench::spawn(int16_t list, TaskFn creator, const BenchArgs& args)
{
    bench_push_args(args);
    return slot_spawn(list, creator);
}

Task* ObjectBench::place(const BenchPlacement& want)
{
    // The slot and the gate keep the address of this entry's placement, so stored must never move
    // its elements as it grows.
    Stored& s = stored.emplace_back();
    s.conds = want.conds;
    s.actions = want.actions;
    Placement& p = s.placement;
    p.type = want.type;
    // Parameters beyond PLACEMENT_PARAM_MAX are dropped.
    p.param_count = uint8_t(std::min<size_t>(want.params.size(), PLACEMENT_PARAM_MAX));
    for (uint8_t i = 0; i < p.param_count; i++)
        p.params[i] = want.params[i];
    p.x = want.x;
    p.y = want.y;
    p.cond_count = uint8_t(s.conds.size());
    p.action_count = uint8_t(s.actions.size());
    // Points at the copies in the stored entry, since the caller's lists may be gone by the time
    // the conditions are looked at.
    p.conds = s.conds.empty() ? nullptr : s.conds.data();
    p.actions = s.actions.empty() ? nullptr : s.actions.data();
    p.spawnable = 1;

    // What the room's spawn path pushes for the gate.
    TaskFn creator = want.creator ? want.creator : want.type < OBJECT_TYPE_COUNT ? object_type_table[want.type] : nullptr;
    // The creator pushed last is the caller's own if given, otherwise the table's entry for the
    // type, or null when the type is outside the table.
    task_push_int(p.cond_count);
    task_push_int(p.param_count);
    task_push_ptr(p.conds);
    task_push_ptr(&p);
    task_push_ptr(reinterpret_cast<void*>(creator));
    task_spawn_pos.x = p.x;
    task_spawn_pos.y = p.y;
    const int16_t list = want.list >= 0 ? want.list : room_list_by_type(want.type);
    slot_spawn_screen_placement(screen_list_index, list, cur_field, cur_room, cur_screen, &p);
    // Null while the gate still holds the slot; calling placed again after some steps finds the
    // object once it has been made.
    return placed(stored.size() - 1);
}

Placement* ObjectBench::placement(size_t i)
{
    return i < stored.size() ? &stored[i].placement : nullptr;
}

Task* ObjectBench::placed(size_t i)
{
    const Placement* p = placement(i);
    ObjectSlot* slots = screen_slots.slots[screen_list_index];
    for (int k = 0; p && slots && k < SLOT_SCREEN_CAPACITY; k++) {
        const ObjectSlot& s = slots[k];
        if (s.state == SLOT_FREE || s.placement != p || !s.task)
            continue;
        Task* t = s.task;
        // A pool entry can be reused by another task, so the serial must match too. A task still
        // created by the gate is not yet the object.
        if (t->active && t->serial == uint32_t(s.owner_serial) && t->create_fn != room_spawn_gate_create)
            return t;
    }
    return nullptr;
}

// ---- the player stand-in ----

Task* ObjectBench::player(float base_x, float base_y)
{
    stand_in = task_create(PLAYER_LIST, bench_player_create);
    if (!stand_in)
        return nullptr;
    player_task = player_ref = stand_in;
    player_ref_valid = 1;
    player_state.view = view_index;
    player_state.facing = PLAYER_RIGHT;
    // Sets the screen position now, so objects made before the first step already find it right.
    player_move(base_x, base_y);
    return stand_in;
}

void ObjectBench::player_move(float base_x, float base_y)
{
    if (!stand_in)
        return;
    stand_in->base_x = base_x;
    stand_in->base_y = base_y;
    bench_player_screen_position(stand_in);
}

void ObjectBench::player_face(bool right)
{
    player_state.facing = right ? PLAYER_RIGHT : PLAYER_LEFT;
}

void ObjectBench::player_forget()
{
    player_ref_valid = 0;
}

// ---- frames ----

void ObjectBench::step(int n)
{
    for (int i = 0; i < n; i++) {
        // Takes in state set between steps before the frame's own commands; draws found here are
        // then dropped, so frame_draws holds this frame alone.
        consume_commands();
        frame_draws.clear();
        frame++;
        slot_sweep();
        frame_step(1);
        consume_commands();
    }
}

void ObjectBench::consume_commands()
{
    if (on_gl)
        return;
    // Copied out before the recording is cleared. Device state is kept in the member, because a
    // frame may draw with a texture or blend set in an earlier one.
    const std::vector<GpuRecordedCommand> commands = gpu_recorded_commands();
    gpu_recording_clear();
    for (const GpuRecordedCommand& c : commands) {
        switch (c.op) {
        case GpuOp::set_texture:
            if (c.a == 0)
                device.texture = c.texture;
            break;
        case GpuOp::set_render_target:
            device.target = c.texture;
            break;
        case GpuOp::set_render_state:
            if (c.a == GPU_RS_SRCBLEND)
                device.src_blend = c.b;
            else if (c.a == GPU_RS_DESTBLEND)
                device.dst_blend = c.b;
            break;
        case GpuOp::set_texture_stage_state:
            if (c.a == 0 && c.b == GPU_TSS_COLOROP)
                device.colour_op = c.c;
            break;
        case GpuOp::draw_primitive:
        case GpuOp::draw_indexed_primitive: {
            // Draws to other targets are left out, though state changes made around them have been
            // tracked above.
            if (!gx_main_target || device.target != gx_main_target)
                break;
            BenchDraw d;
            const auto file = texture_files.find(device.texture);
            // An untextured draw has an empty name, a bench picture its file name and another
            // texture "(other)".
            d.texture = !device.texture ? "" : file != texture_files.end() ? file->second : "(other)";
            d.blend = bench_blend_preset(device.src_blend, device.dst_blend);
            // Subtraction decides first and gives 4 with or without a texture; otherwise 2 is
            // textured and 3 is plain.
            d.stage = device.colour_op == GPU_TOP_SUBTRACT ? 4 : device.texture ? 2 : 3;
            d.type = c.a;
            d.primitives = c.b;
            d.vertices = c.vertices;
            for (GpuVertex& v : d.vertices) {
                // Moves the corners by half a pixel, so one recorded at 99.5 reads as 100.
                v.x += 0.5f;
                v.y += 0.5f;
            }
            frame_draws.push_back(std::move(d));
            break;
        }
        default:
            break;
        }
    }
}

bool ObjectBench::read_frame(std::vector<uint8_t>& rgba) const
{
    // Works on GL only; without it there are no pixels to read and the result is false.
    return on_gl && gl_read_back_rgba(rgba);
}

bool ObjectBench::save_frame_png(const std::string& path) const
{
    std::vector<uint8_t> rgba;
    return read_frame(rgba) && png_write_file(path, 640, 480, rgba.data());
}

// ---- sounds ----

std::vector<int> ObjectBench::sound_ids() const
{
    // Ids come in the order of the requests since start, repeats included.
    std::vector<int> ids;
    for (const BenchSound& s : sounds)
        if (s.kind == BenchSound::effect)
            ids.push_back(s.id);
    return ids;
}

std::vector<int> ObjectBench::music_tracks() const
{
    std::vector<int> tracks;
    for (const BenchSound& s : sounds)
        if (s.kind == BenchSound::music)
            tracks.push_back(s.id);
    return tracks;
}

// ---- random numbers ----

void ObjectBench::seed(uint32_t state)
{
    rng_state = state;
}

int ObjectBench::rng_draws_between(uint32_t before, uint32_t after)
{
    uint32_t x = before;
    // Equal states are 0 draws apart, and 0 to 14006 is 2. The full cycle is 32768 steps, so -1
    // means that after does not fit in 15 bits.
    for (int n = 0; n <= 0x8000; n++) {
        if (x == after)
            return n;
        x = bench_rng_step(x);
    }
    return -1;
}

int32_t ObjectBench::rng_seed_giving(int n, int value)
{
    // Tries each state and returns the lowest one that gives the value. For n = 10, state 0 steps
    // to 1021, then 112310 % 32767 = 14009 and 14009 % 10 = 9. n must be above 0, and a value
    // outside 0 to n - 1 gives -1.
    for (uint32_t s = 0; s < 0x8000; s++)
        if (int((bench_rng_step(s) * 109 + 1021) % 32767 % uint32_t(n)) == value)
            return int32_t(s);
    return -1;
}

// ---- census ----

int ObjectBench::live_tasks()
{
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        n += task_pool[i].active;
    return n;
}

int ObjectBench::count_made_by(TaskFn creator)
{
    int n = 0;
    for (int i = 0; i < task_capacity; i++)
        n += task_pool[i].active && task_pool[i].create_fn == creator;
    return n;
}

std::vector<Task*> ObjectBench::made_by(TaskFn creator)
{
    std::vector<Task*> out;
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == creator)
            out.push_back(&task_pool[i]);
    return out;
}

Task* ObjectBench::only(TaskFn creator)
{
    const std::vector<Task*> all = made_by(creator);
    // A wrong number fails the test but does not stop it: with several tasks the first in the pool
    // is returned, with none null.
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? nullptr : all[0];
}

int ObjectBench::frames_until_end(Task* t, int limit)
{
    return frames_until_end(t, limit, [](int) {});
}

int ObjectBench::screen_slots_in_use()
{
    const ObjectSlot* slots = screen_slots.slots[screen_list_index];
    int n = 0;
    for (int k = 0; slots && k < SLOT_SCREEN_CAPACITY; k++)
        n += slots[k].state != SLOT_FREE;
    return n;
}

void ObjectBench::fill_screen_slots(int left_free)
{
    // The fillers' update keeps returning true and does nothing else, so they just hold their
    // slots. An inert task means the spawn failed; giving up then avoids an endless loop.
    while (screen_slots_in_use() < SLOT_SCREEN_CAPACITY - left_free)
        if (task_is_inert(slot_spawn(30, [](Task* t) { t->update_fn = [](Task*) { return true; }; })))
            return;
}

// It walks the arena's links, which the sanitized build keeps poisoned. The
// blocks a checked build holds back from reuse are free all the same.
__attribute__((no_sanitize("address"))) uint32_t ObjectBench::heap_free_bytes(HeapArena* arena)
{
    uint32_t total = arena ? heap_quarantine_bytes(arena) : 0;
    for (uint32_t bin = 0; arena && bin < HEAP_BIN_COUNT; bin++) {
        // Links are byte offsets from the arena's start, and offset 0 ends a bin's list.
        for (uint32_t off = arena->bins[bin]; off;) {
            const HeapBlock* block = reinterpret_cast<const HeapBlock*>(reinterpret_cast<const uint8_t*>(arena) + off);
            // The low three bits are not part of the size: a stored 41 counts as 40 bytes.
            total += block->size & ~uint32_t(7);
            off = block->next;
        }
    }
    return total;
}
