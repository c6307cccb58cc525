// Animation files (".mdd") and the two tables of parsed sets: the base sets read
// once at start-up from the built-in name list, and the active extra pack's sets.
// Game thread only.
//
// A file describes one figure: sprite cells (texel rectangles of the texture the
// playing object binds, each with attachment points) and sequences of keys, each
// key a pose of the figure's parts. Big-endian, no header, read strictly in order.
#pragma once
#include <cstdint>

// Base set ids run 0..280; an id of 1000 or more is extra set id - 1000.
enum : uint16_t {
    ANIM_BASE_SET_COUNT = 281,
    ANIM_EXTRA_SET_FIRST = 1000,
    // The sheet that creatures' alternate look is cut from.
    ANIM_ALTERNATE_LOOK_SET = 278,
};

// Pose flag bits.
enum : uint8_t {
    ANIM_POSE_MIRRORED = 0x01,
    ANIM_POSE_JOINTED = 0x80,
};

// An attachment point in polar form about its cell's centre; angles are radians
// from +x toward +y.
struct AnimPoint {
    float angle;
    float distance;
    float mirrored_angle;  // the same point in the horizontally mirrored cell
};

// Objects read the texel rectangle directly: it stays the record's first four floats.
struct AnimCell {
    float x, y, width, height;
    uint8_t point_count;
    AnimPoint* points;  // null when there are none
};

struct AnimPose {
    AnimCell* cell;
    float x, y;          // centre of the cell relative to the object, pixels
    float angle;         // degrees, clockwise on screen
    uint8_t flags;       // ANIM_POSE_MIRRORED, ANIM_POSE_JOINTED
    uint8_t own_point;   // point of this part's cell joined to the parent
    uint8_t parent_id;   // part id of the parent
    uint8_t parent_point;
    uint8_t part_id;     // names the part across the keys of the set
};

struct AnimKey {
    uint16_t part_count;
    AnimPose* poses;
    uint16_t duration;      // frames the key is held
    uint16_t tween_length;  // frames of the move toward the next key
};

struct AnimSequence {
    uint8_t key_count;
    AnimKey* keys;
};

struct AnimSet {
    uint8_t sequence_count;
    AnimSequence* sequences;
    uint8_t largest_part_count;  // of any key of the set: the part states an instance needs
    uint8_t cell_count;
    AnimCell* cells;
};

struct AnimSetTable {
    uint16_t count;
    AnimSet* sets;
};

extern AnimSetTable anim_sets;        // base sets, ids 0..280
extern AnimSetTable anim_sets_extra;  // the active extra pack's, ids from 1000
extern const char* const anim_file_names[ANIM_BASE_SET_COUNT];

// Start-up state: both tables empty (what they held is forgotten, not freed), for tests.
void anim_file_reset();

// The set with that id, or null when the id lies outside its table.
AnimSet* anim_set_by_id(uint16_t id);

// Sets the table's count, allocates that many sets and parses names[i] (relative to
// the data folder) into set i. A file that cannot be read leaves its set empty;
// a malformed one loads empty with one line on stderr. Returns early, leaving the
// table partly filled, once the program is stopping.
void mdd_parse_files(AnimSetTable* table, uint16_t count, const char* const* names);
// One file's bytes into an empty set; name only labels the stderr line.
void mdd_parse_bytes(AnimSet* set, const uint8_t* bytes, uint32_t size, const char* name);

// Enters a pack's animations ("<pack>/anime/1000.mdd" onward) into the extra table,
// after freeing the previous pack's.
void mdd_load_extra_pack(const char* pack_folder);
void mdd_free_extra_pack();
// Gives every array of the set back to the main heap and leaves it empty.
void mdd_free_set(AnimSet* set);

// Texel position of cell `cell` of set 278 minus that of cell 0 of set `set_id`;
// (0, 0) when either cell does not exist.
void anim_get_frame_offset(float* out_x, float* out_y, uint16_t set_id, uint16_t cell);
