/*
 * Turns big-endian map and placement images into heap records, and gives those records back. Each
 * parser takes a position in a bounded image and returns the position after what it read, so the
 * readers chain without any stored offsets. The first failed check sets the image's bad flag,
 * which turns later reads into zeros and ends the loops; the outermost parser then frees what was
 * built and reports one line. Maps must be read before placements, because the placement walk
 * takes its room and screen counts from the maps already loaded.
 */
#include "data/mapfile.h"

#include <cstdio>
#include <cstring>

#include "core/heap.h"
#include "core/system.h"
#include "data/datafile.h"

WorldMap msd_base_world = {};
WorldMap msd_pack_world = {};

void msd_reset()
{
    msd_base_world = {};
    msd_pack_world = {};
}

// ---- bounded reads ----

static bool msd_has(MsdImage& image, uint32_t pos, uint64_t n)
{
    // The comparison uses image.size - pos instead of pos + n, so it cannot wrap, and pos is
    // checked first so the subtraction stays nonnegative. With a size of 10 and pos 8, n = 2
    // passes and n = 3 fails. The flag is sticky: after one failure even a read at a good position
    // is refused.
    if (image.bad || pos > image.size || n > image.size - pos) {
        image.bad = true;
        return false;
    }
    return true;
}

static uint8_t msd_u8(MsdImage& image, uint32_t pos)
{
    return msd_has(image, pos, 1) ? image.bytes[pos] : 0;
}

static uint16_t msd_u16(MsdImage& image, uint32_t pos)
{
    // The high byte comes first: bytes 01 2C give 300. A read that would cross the end gives 0 as
    // a whole, not half a number.
    return msd_has(image, pos, 2) ? uint16_t(image.bytes[pos] << 8 | image.bytes[pos + 1]) : 0;
}

// A zeroed main-heap block; null when the heap is full or bytes is absurd.
static void* msd_alloc_zeroed(uint64_t bytes)
{
    // The size is still 64 bits wide here, so a product too large for the heap's 32-bit size is
    // refused before the cast could shorten it into a small block.
    if (bytes == 0 || bytes > UINT32_MAX - 64)
        return nullptr;
    void* p = heap_alloc(main_heap, uint32_t(bytes));
    if (p)
        std::memset(p, 0, size_t(bytes));
    return p;
}

// A zeroed array of count records; null for none. A full heap marks the image
// bad, so the file loads as empty rather than half-built.
template <typename T>
static T* msd_alloc(MsdImage& image, uint64_t count)
{
    // A zero count returns null without marking the image bad, so callers must treat a null array
    // as either empty or failed and look at image.bad to tell them apart.
    if (count == 0 || image.bad)
        return nullptr;
    T* p = static_cast<T*>(msd_alloc_zeroed(count * sizeof(T)));
    if (!p)
        image.bad = true;
    return p;
}

// count big-endian words at pos into a new array.
static uint16_t* msd_read_words(MsdImage& image, uint32_t pos, uint64_t count)
{
    // The whole range is checked before allocating, so a count larger than the file never asks the
    // heap for memory, and the loop below can index the bytes directly.
    if (!msd_has(image, pos, count * 2))
        return nullptr;
    uint16_t* words = msd_alloc<uint16_t>(image, count);
    for (uint64_t i = 0; words && i < count; i++)
        words[i] = uint16_t(image.bytes[pos + 2 * i] << 8 | image.bytes[pos + 2 * i + 1]);
    return words;
}

// ---- flag codes ----

int32_t msd_cond_code_to_flag_op(uint8_t code)
{
    static const int8_t low[] = {11, 12, 13, 17, 18, 19, 20};  // codes 0..6
    static const int8_t high[] = {14, 15, 16, 21, 22, 23, 24};  // codes 64..70
    if (code <= 6)
        return low[code];
    // The upper group is indexed from its own start: code 66 reads entry 2 and gives 16, while
    // code 2 gives 13 from the lower table. Codes 7 to 63 and those above 70 fall through.
    if (code >= 64 && code <= 70)
        return high[code - 64];
    return FLAG_OP_NONE;
}

int32_t msd_action_code_to_flag_op(uint8_t code)
{
    static const int8_t ops[] = {1, 7, 8, 9, 10, 4, 5, 6};  // codes 0..7
    return code <= 7 ? int32_t(ops[code]) : int32_t(FLAG_OP_NONE);
}

// ---- placements ----

static uint32_t msd_read_flag_ops(MsdImage& image, uint32_t pos, uint8_t count, PlacementFlagOp** out,
                                  int32_t (*translate)(uint8_t))
{
    *out = nullptr;
    // Each operation takes four bytes: a 16-bit flag, an 8-bit value and an 8-bit code. A failure
    // returns the image size as the position, and since bad is set, nothing is read from there.
    if (!msd_has(image, pos, uint64_t(count) * 4))
        return image.size;
    PlacementFlagOp* ops = msd_alloc<PlacementFlagOp>(image, count);
    for (uint8_t i = 0; ops && i < count; i++, pos += 4) {
        ops[i].flag = msd_u16(image, pos);
        ops[i].value = msd_u8(image, pos + 2);
        ops[i].op = translate(msd_u8(image, pos + 3));
    }
    *out = ops;
    return image.bad ? image.size : pos;
}

// A record is four header bytes, four position bytes unless without_position is set, four per
// condition and action, and two per parameter. With counts 0x21, three parameters and a position
// it has two conditions and one action, and takes 4 + 4 + 12 + 6 = 26 bytes.
uint32_t msd_read_placement(uint32_t pos, MsdImage& image, Placement* out, bool without_position)
{
    *out = Placement{};
    out->type = msd_u16(image, pos);
    uint8_t counts = msd_u8(image, pos + 2);
    out->param_count = msd_u8(image, pos + 3);
    pos += 4;
    if (out->param_count > PLACEMENT_PARAM_MAX)
        image.bad = true;  // the record has room for 32
    // The flag changes the record's length as well as its meaning, so a wrong one shifts every
    // later read by four bytes. For a stored position, 30 becomes 600 pixels and 65535 becomes
    // -20, because 1310700 cut to 16 bits is 65516, read as signed.
    if (without_position) {
        out->x = out->y = -1.0f;
    } else {
        // Units of 20 pixels; the product is cut to a signed 16-bit number.
        out->x = float(int16_t(uint16_t(msd_u16(image, pos) * MAP_TILE)));
        out->y = float(int16_t(uint16_t(msd_u16(image, pos + 2) * MAP_TILE)));
        pos += 4;
    }
    // Leaving before the counts are set keeps them at 0 beside their null arrays, and a parameter
    // count above 32 never reaches the loop that fills params.
    if (image.bad)
        return image.size;
    out->cond_count = counts >> 4;
    out->action_count = counts & 15;
    pos = msd_read_flag_ops(image, pos, out->cond_count, &out->conds, msd_cond_code_to_flag_op);
    pos = msd_read_flag_ops(image, pos, out->action_count, &out->actions, msd_action_code_to_flag_op);
    // Parameters are signed 16-bit numbers widened to 32 bits, so the bytes FF FF give -1.
    for (uint8_t i = 0; i < out->param_count && !image.bad; i++, pos += 2)
        out->params[i] = int16_t(msd_u16(image, pos));
    return image.bad ? image.size : pos;
}

// count placements into a new array; the first `unpositioned` have no position.
static uint32_t msd_read_objects(MsdImage& image, uint32_t pos, uint16_t count, uint32_t unpositioned,
                                 uint8_t* out_count, Placement** out)
{
    // The records count in 8 bits; a larger count would hide placements that
    // the file holds and desynchronise everything after them.
    if (count > 255 || unpositioned > count) {
        image.bad = true;
        return image.size;
    }
    *out_count = uint8_t(count);
    *out = msd_alloc<Placement>(image, count);
    // The array starts zeroed, so when a record fails halfway, the ones after it hold null
    // pointers and zero counts and can still go through msd_free_placements.
    for (uint32_t i = 0; *out && i < count && !image.bad; i++)
        pos = msd_read_placement(pos, image, &(*out)[i], i < unpositioned);
    return image.bad ? image.size : pos;
}

uint32_t msd_read_field_objects(uint32_t pos, FieldMap* field, MsdImage& image, uint16_t count)
{
    // Passing count as the number of unpositioned placements as well makes every field-wide object
    // read without position bytes; rooms do the same.
    return msd_read_objects(image, pos, count, count, &field->placement_count, &field->placements);
}

uint32_t msd_read_room_objects(uint32_t pos, RoomMap* room, MsdImage& image, uint16_t count)
{
    return msd_read_objects(image, pos, count, count, &room->placement_count, &room->placements);
}

uint32_t msd_read_screen_objects(MsdImage& image, uint32_t pos, ScreenMap* screen, uint16_t count,
                                 uint8_t unpositioned)
{
    return msd_read_objects(image, pos, count, unpositioned, &screen->placement_count, &screen->placements);
}

// ---- freeing ----

void msd_free_placements(uint32_t count, Placement* placements)
{
    // Only the operation lists inside the records are freed here. The placement array belongs to
    // the caller, which must free it afterwards, since these pointers are reached through it.
    for (uint32_t i = 0; placements && i < count; i++) {
        heap_free(placements[i].conds);
        heap_free(placements[i].actions);
        placements[i].conds = placements[i].actions = nullptr;
        placements[i].cond_count = placements[i].action_count = 0;
    }
}

void msd_free_layers(uint32_t count, MapLayer* layers)
{
    for (uint32_t i = 0; layers && i < count; i++) {
        heap_free(layers[i].tiles);
        layers[i].tiles = nullptr;
    }
}

// Unlike msd_free_placements, this also frees the placement array, along with the screen name. The
// exits stay as they are; msd_drop_placements clears them itself.
static void msd_free_screen_objects(ScreenMap& screen)
{
    msd_free_placements(screen.placement_count, screen.placements);
    heap_free(screen.placements);
    heap_free(screen.name);
    screen.placements = nullptr;
    screen.name = nullptr;
    screen.placement_count = 0;
}

void msd_free_screens(uint32_t count, ScreenMap* screens)
{
    for (uint32_t i = 0; screens && i < count; i++)
        msd_free_screen_objects(screens[i]);
}

void msd_free_rooms(uint32_t count, RoomMap* rooms)
{
    for (uint32_t i = 0; rooms && i < count; i++) {
        RoomMap& room = rooms[i];
        // The contents of the screens, layers and placements go first, because the arrays freed
        // below hold the only pointers to them.
        msd_free_screens(room.screen_count, room.screens);
        msd_free_layers(room.layer_count, room.layers);
        msd_free_placements(room.placement_count, room.placements);
        heap_free(room.screens);
        heap_free(room.layers);
        heap_free(room.placements);
        heap_free(room.cells);
        room = RoomMap{};
    }
}

void msd_free_field(FieldMap* field)
{
    if (!field)
        return;
    for (uint32_t i = 0; field->anims && i < field->anim_count; i++)
        heap_free(field->anims[i].frames);
    heap_free(field->anims);
    msd_free_placements(field->placement_count, field->placements);
    heap_free(field->placements);
    msd_free_rooms(field->room_count, field->rooms);
    heap_free(field->rooms);
    // The index is the field's number in its world and not something read from the file, so it
    // survives the clearing.
    uint16_t index = field->index;
    *field = FieldMap{};
    field->index = index;
}

void msd_free_world()
{
    // The fields must be emptied before the array that holds them is freed. Clearing the world
    // afterwards makes a second call find no fields.
    for (uint32_t i = 0; msd_pack_world.fields && i < msd_pack_world.field_count; i++)
        msd_free_field(&msd_pack_world.fields[i]);
    heap_free(msd_pack_world.fields);
    msd_pack_world = {};
}

// ---- map files ----

// The animated-tile lists at offset 0; returns the position of the field header.
static uint32_t msd_parse_anim_lists(MsdImage& image, FieldMap* field)
{
    // First pass: count the lists up to the 0 word.
    uint32_t pos = 0, count = 0;
    // Each pass moves forward by at least the header word, and a read past the end sets bad, so a
    // file without the 0 word still ends the loop.
    for (;;) {
        uint16_t header = msd_u16(image, pos);
        pos += 2;
        if (image.bad || header == 0)
            break;
        // The lists are kept with 8-bit frame and list counts, and the animator
        // shows a list's first frame: anything outside 1..255 is no list.
        uint16_t frames = header & 0x7FFF;
        // Bit 15 is masked off before the test, so header 0x8002 is a list of two frames taking
        // six bytes with its header. The 256th list is refused, because anim_count could not hold
        // its number.
        if (frames == 0 || frames > 255 || count == 255) {
            image.bad = true;
            break;
        }
        pos += uint32_t(frames) * 2;
        if (pos >= image.size) {  // a list running into the end leaves no field header
            image.bad = true;
            break;
        }
        count++;
    }
    if (image.bad)
        return image.size;
    field->anim_count = uint8_t(count);
    field->anims = msd_alloc<AnimTileList>(image, count);
    uint32_t at = 0;
    // The second pass walks the same lists again, now with the array size known. The first pass
    // proved that bits 8 to 14 are 0, so the low byte alone is the frame count.
    for (uint32_t i = 0; field->anims && i < count; i++) {
        AnimTileList& list = field->anims[i];
        list.header = msd_u16(image, at);
        list.frames = msd_read_words(image, at + 2, list.header & 0xFF);
        at += 2 + 2 * (list.header & 0xFF);
    }
    return pos;
}

// One room record at pos; returns the position after it.
static uint32_t msd_parse_room(MsdImage& image, uint32_t pos, RoomMap* room)
{
    room->header = msd_u8(image, pos);
    room->layer_count = msd_u8(image, pos + 1);
    room->main_layer = msd_u8(image, pos + 2);
    room->coll_width = msd_u16(image, pos + 3);
    room->coll_height = msd_u16(image, pos + 5);
    pos += 7;
    // Both sizes can be 65535, so the product is made in 64 bits. Once msd_has accepts it, it fits
    // the file and the narrowing casts below lose nothing.
    uint64_t cells = uint64_t(room->coll_width) * room->coll_height;
    if (!msd_has(image, pos, cells))
        return image.size;
    room->cells = msd_alloc<uint8_t>(image, cells);
    if (room->cells)
        std::memcpy(room->cells, image.bytes + pos, size_t(cells));
    pos += uint32_t(cells);

    room->layers = msd_alloc<MapLayer>(image, room->layer_count);
    for (uint32_t l = 0; room->layers && l < room->layer_count && !image.bad; l++) {
        MapLayer& layer = room->layers[l];
        layer.width = msd_u16(image, pos);
        layer.height = msd_u16(image, pos + 2);
        uint8_t depth = msd_u8(image, pos + 4);
        pos += 5;
        if (depth > 127) {  // a negative plane count in the size computation
            image.bad = true;
            break;
        }
        layer.depth = depth;
        // Width, height and depth multiply in 64 bits for the same reason. A layer with any of
        // them 0 has no words, gets a null tile array and is still valid.
        uint64_t words = uint64_t(layer.width) * layer.height * depth;
        layer.tiles = msd_read_words(image, pos, words);
        if (image.bad)
            break;
        pos += uint32_t(words * 2);
        // Whole screens only are counted: a main layer of 70 x 48 tiles gives 2 x 2 = 4, and the
        // last six columns belong to no screen. If main_layer is not below layer_count, this never
        // matches and the room has no screens.
        if (l == room->main_layer) {
            // Screens exist only through the main layer. The screen index of a
            // position must stay inside the array, so a count past 8 bits is refused.
            uint32_t screens = uint32_t(layer.height / MAP_SCREEN_TILES_Y) * (layer.width / MAP_SCREEN_TILES_X);
            if (screens > 255) {
                image.bad = true;
                break;
            }
            room->screen_count = uint8_t(screens);
            room->screens = msd_alloc<ScreenMap>(image, screens);
        }
    }
    return image.bad ? image.size : pos;
}

static void msd_complain(const char* name, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", name ? name : "?", what);
}

// The old contents of field are overwritten without being freed, so a field that still owns
// records must go through msd_free_field first. A null image counts as size 0, fails on the first
// read and gives the malformed result.
bool msd_parse_field(uint32_t size, FieldMap* field, const uint8_t* image_bytes, const char* name)
{
    uint16_t index = field->index;
    *field = FieldMap{};
    field->index = index;
    MsdImage image{image_bytes, image_bytes ? size : 0, false};

    uint32_t pos = msd_parse_anim_lists(image, field);
    field->graphics = msd_u8(image, pos);
    field->header = msd_u8(image, pos + 1);
    field->room_count = msd_u8(image, pos + 2);
    pos += 3;
    field->rooms = msd_alloc<RoomMap>(image, field->room_count);
    for (uint32_t r = 0; field->rooms && r < field->room_count && !image.bad; r++)
        pos = msd_parse_room(image, pos, &field->rooms[r]);
    if (!image.bad)
        return true;
    // Everything built so far already hangs from the field, so this one call releases a half-read
    // map and still keeps the index.
    msd_free_field(field);
    msd_complain(name, "malformed map file, loaded as an empty field");
    return false;
}

void msd_load_field(const char* name, FieldMap* field)
{
    *field = FieldMap{};
    // This overwrites any index the caller had set, which is why msd_load_world numbers each field
    // again after loading it.
    field->index = MAP_FIELD_NONE;
    void* image = nullptr;
    uint32_t size = file_read_data(&image, name);
    if (size == 0)
        return;
    msd_parse_field(size, field, static_cast<const uint8_t*>(image), name);
    heap_free(image);
}

// ---- the placement file ----

// Drops everything the placement file gave, as if it could not be read.
static void msd_drop_placements(WorldMap* world)
{
    // Only what the placement file supplied is removed; tiles, cells, animations and the screen
    // arrays themselves stay, so the maps remain usable and another placement file can be read
    // into them.
    for (uint32_t f = 0; f < world->field_count; f++) {
        FieldMap& field = world->fields[f];
        msd_free_placements(field.placement_count, field.placements);
        heap_free(field.placements);
        field.placements = nullptr;
        field.placement_count = 0;
        for (uint32_t r = 0; field.rooms && r < field.room_count; r++) {
            RoomMap& room = field.rooms[r];
            msd_free_placements(room.placement_count, room.placements);
            heap_free(room.placements);
            room.placements = nullptr;
            room.placement_count = 0;
            for (uint32_t s = 0; room.screens && s < room.screen_count; s++) {
                msd_free_screen_objects(room.screens[s]);
                std::memset(room.screens[s].exits, 0, sizeof room.screens[s].exits);
            }
        }
    }
}

// One screen record; false when the system is stopping.
static bool msd_parse_screen(MsdImage& image, uint32_t& pos, ScreenMap* screen)
{
    // A screen starts with four bytes: name length in bytes, a 16-bit object count and the number
    // of unpositioned objects. The objects come next, then the name, then 12 bytes of exits.
    uint8_t name_bytes = msd_u8(image, pos);
    uint16_t count = msd_u16(image, pos + 1);
    uint8_t unpositioned = msd_u8(image, pos + 3);
    pos = msd_read_screen_objects(image, pos + 4, screen, count, unpositioned);
    uint32_t codes = name_bytes / 2;
    if (codes && msd_has(image, pos, uint64_t(codes) * 2)) {
        // The extra zeroed element ends the name, also when a stop cuts the copying short. A
        // length of 8 bytes gives four codes and a five-element array.
        screen->name = msd_alloc<uint16_t>(image, codes + 1);
        for (uint32_t i = 0; screen->name && i < codes; i++, pos += 2) {
            if (system_flag(SYSF_STOPPING))
                return false;
            screen->name[i] = msd_u16(image, pos);
        }
    }
    for (int e = 0; e < 4; e++, pos += 3)
        for (int k = 0; k < 3; k++)
            screen->exits[e][k] = msd_u8(image, pos + k);
    // True does not mean the record was good: malformed data is reported through image.bad, which
    // the caller's loops test.
    return true;
}

bool msd_parse_placements(WorldMap* world, const uint8_t* image_bytes, uint32_t size, const char* name)
{
    msd_drop_placements(world);  // a second read replaces the first
    MsdImage image{image_bytes, image_bytes ? size : 0, false};
    uint32_t pos = 2;  // two bytes nobody reads
    // The result is ignored on purpose of the flag alone: an image shorter than two bytes becomes
    // bad here, even for a world with no fields to read.
    msd_has(image, 0, 2);
    for (uint32_t f = 0; f < world->field_count && !image.bad; f++) {
        if (system_flag(SYSF_STOPPING))
            return true;
        FieldMap* field = &world->fields[f];
        uint8_t name_length = msd_u8(image, pos);
        uint16_t count = msd_u16(image, pos + 1);
        // The field name is stepped over, not stored: with a name length of 6, the objects start 9
        // bytes after the field's first byte.
        pos = msd_read_field_objects(pos + 3 + name_length, field, image, count);
        for (uint32_t r = 0; field->rooms && r < field->room_count && !image.bad; r++) {
            if (system_flag(SYSF_STOPPING))
                return true;
            RoomMap* room = &field->rooms[r];
            pos = msd_read_room_objects(pos + 2, room, image, msd_u16(image, pos));
            for (uint32_t s = 0; room->screens && s < room->screen_count && !image.bad; s++) {
                // A stop returns true and keeps the placements read so far, so true does not
                // promise that the whole file was read.
                if (system_flag(SYSF_STOPPING) || !msd_parse_screen(image, pos, &room->screens[s]))
                    return true;
            }
        }
    }
    if (!image.bad)
        return true;
    msd_drop_placements(world);
    msd_complain(name, "placement file does not fit its maps, no placements loaded");
    return false;
}

void msd_load_world(uint8_t last_field, WorldMap* world, const char* placements_name, bool pack_names)
{
    *world = WorldMap{};
    // The sum is cut to 8 bits, so last_field 255 wraps to 0 and leaves the world empty, while 254
    // gives the largest world of 255 fields.
    uint8_t count = uint8_t(last_field + 1);
    if (count == 0)
        return;
    world->fields = static_cast<FieldMap*>(msd_alloc_zeroed(uint64_t(count) * sizeof(FieldMap)));
    if (!world->fields)
        return;
    world->field_count = count;
    // All fields are numbered before any is loaded, so a stop partway leaves the rest as empty
    // fields that still carry their right index.
    for (uint32_t i = 0; i < count; i++)
        world->fields[i].index = uint16_t(i);
    for (uint32_t i = 0; i < count; i++) {
        if (system_flag(SYSF_STOPPING))
            return;
        char builtin[32];
        const char* name = builtin;
        if (pack_names) {
            // A pack with fewer maps than fields repeats its first one: with three names, field 5
            // loads name 0. With no names at all the field stays empty.
            name = data_map_count ? data_map_names[i < data_map_count ? i : 0] : nullptr;
        } else {
            std::snprintf(builtin, sizeof builtin, "mapdata/map%02u.msd", i);
        }
        if (name)
            msd_load_field(name, &world->fields[i]);
        world->fields[i].index = uint16_t(i);
    }
    void* image = nullptr;
    uint32_t size = file_read_data(&image, placements_name);
    if (size == 0)
        return;
    // This runs after all the maps, since their room and screen counts steer the reading. The
    // result can be ignored because a failed parse has already dropped the placements, leaving the
    // maps in place.
    msd_parse_placements(world, static_cast<const uint8_t*>(image), size, placements_name);
    heap_free(image);
}
