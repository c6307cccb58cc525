/*
 * Turns animation files into sets on the main heap and finds a set by its id. A file is read once
 * from front to back, cells first and sequences after, because the poses in the sequences point
 * into the set's own cell array. The parsing functions pass up a problem text, null for success,
 * and the outermost one empties the set when it gets one, so a bad file costs only its own
 * animation. Sets live in two tables, a base one and an extra one that can be swapped while the
 * base stays; the id decides which is searched.
 */
#include "render/anim_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/heap.h"
#include "core/system.h"
#include "data/datafile.h"

// Ids below ANIM_EXTRA_SET_FIRST index the first table directly, the rest index the second after
// that constant is subtracted. Each table owns its array of sets and all that hangs from them.
AnimSetTable anim_sets = {};
AnimSetTable anim_sets_extra = {};

// The order matters: mdd_parse_files puts name i into set i, so inserting or removing a name
// shifts the id of each set after it. The number ending a row is the index of that row's first
// name.
const char* const anim_file_names[ANIM_BASE_SET_COUNT] = {
    "anime/player_body.mdd", "anime/player_handB.mdd", "anime/player_handF.mdd", "anime/weapon.mdd",  // 0
    "anime/zanzou.mdd", "anime/skelton.mdd", "anime/tog.mdd", "anime/tobihana.mdd",  // 4
    "anime/kodamanezumi.mdd", "anime/argus.mdd", "anime/axehead.mdd", "anime/cockatrice.mdd",  // 8
    "anime/condor.mdd", "anime/people1.mdd", "anime/people2.mdd", "anime/maskman.mdd",  // 12
    "anime/noduchi.mdd", "anime/rockhand.mdd", "anime/ghost.mdd", "anime/jumboghost.mdd",  // 16
    "anime/skeltonL.mdd", "anime/bennu.mdd", "anime/cait-sith.mdd", "anime/mask.mdd",  // 20
    "anime/hedge.mdd", "anime/00item.mdd", "anime/01effect.mdd", "anime/evegXX.mdd", "anime/buer.mdd",  // 24
    "anime/sphinx.mdd", "anime/gyojin.mdd", "anime/gyojinsama.mdd", "anime/gyojinhonnin.mdd",  // 29
    "anime/hippocamp.mdd", "anime/kraken.mdd", "anime/waterleaper.mdd", "anime/nuckelavee.mdd",  // 33
    "anime/killerrock.mdd", "anime/slime.mdd", "anime/magmastone.mdd", "anime/kakouju.mdd",  // 37
    "anime/fire.mdd", "anime/mandragora.mdd", "anime/garuda.mdd", "anime/naga.mdd", "anime/blob.mdd",  // 41
    "anime/witch.mdd", "anime/druid.mdd", "anime/mage.mdd", "anime/seiren.mdd", "anime/sorceress.mdd",  // 46
    "anime/01ship.mdd", "anime/xingtian.mdd", "anime/sakushi.mdd", "anime/leucrocota.mdd",  // 51
    "anime/skalton.mdd", "anime/skilton.mdd", "anime/bonnacon.mdd", "anime/hushigihanamodoki.mdd",  // 55
    "anime/jiang-shi.mdd", "anime/monocoli.mdd", "anime/senounoshi.mdd", "anime/enkidu.mdd",  // 59
    "anime/hanuman.mdd", "anime/hun-dun.mdd", "anime/marchosias.mdd", "anime/pan.mdd",  // 63
    "anime/cailleach.mdd", "anime/di-hong.mdd", "anime/keselanpatharan.mdd", "anime/hakutaku.mdd",  // 67
    "anime/troll.mdd", "anime/yowie.mdd", "anime/blackdog.mdd", "anime/magma.mdd",  // 71
    "anime/salamander.mdd", "anime/skyfish.mdd", "anime/minianubis.mdd", "anime/toujin.mdd",  // 75
    "anime/aspic.mdd", "anime/kui.mdd", "anime/lizardman.mdd", "anime/sister.mdd", "anime/dialog.mdd",  // 79
    "anime/field_move.mdd", "anime/menu_soft.mdd", "anime/pause.mdd", "anime/subweapon.mdd",  // 84
    "anime/talk_shop.mdd", "anime/assassin.mdd", "anime/abaoaqu.mdd", "anime/andras.mdd",  // 88
    "anime/chonchon.mdd", "anime/cyclops.mdd", "anime/dakini.mdd", "anime/rusalii.mdd",  // 92
    "anime/yaksi.mdd", "anime/behemoth.mdd", "anime/halpas.mdd", "anime/turnwall.mdd",  // 96
    "anime/amon.mdd", "anime/devil.mdd", "anime/satan.mdd", "anime/mudman.mdd", "anime/blackmage.mdd",  // 100
    "anime/whitemage.mdd", "anime/pazuzu.mdd", "anime/hekaton_body.mdd", "anime/spriggans_body_f.mdd",  // 105
    "anime/pazuzu_wing.mdd", "anime/gozu.mdd", "anime/mezu.mdd", "anime/hekaton_hand.mdd",  // 109
    "anime/spriggans_head.mdd", "anime/spriggans_body_r.mdd", "anime/peruyon.mdd", "anime/shadow.mdd",  // 113
    "anime/zu.mdd", "anime/02giant1.mdd", "anime/02giant2.mdd", "anime/03trocco_rift.mdd",  // 117
    "anime/04chain.mdd", "anime/backbeard.mdd", "anime/tai-sui.mdd", "anime/beelzebub_fry.mdd",  // 121
    "anime/chi-you.mdd", "anime/ba_b.mdd", "anime/ba_l.mdd", "anime/ba_w.mdd", "anime/kamaitachi.mdd",  // 125
    "anime/kamaitachi_wipe.mdd", "anime/anubis.mdd", "anime/vimana.mdd", "anime/thunderbird.mdd",  // 130
    "anime/jyoka_body.mdd", "anime/jyoka_head.mdd", "anime/skanda.mdd", "anime/skanda_efx.mdd",  // 134
    "anime/01.mdd", "anime/02.mdd", "anime/03.mdd", "anime/04.mdd", "anime/05.mdd", "anime/06.mdd",  // 138
    "anime/07.mdd", "anime/08.mdd", "anime/09.mdd", "anime/10.mdd", "anime/11.mdd", "anime/12.mdd",  // 144
    "anime/13.mdd", "anime/14.mdd", "anime/15.mdd", "anime/16.mdd", "anime/girtablilu.mdd",  // 150
    "anime/kuusarikku.mdd", "anime/ushum.mdd", "anime/mushhusu.mdd", "anime/mushnahhu.mdd",  // 155
    "anime/ugallu.mdd", "anime/umu_dabrutu.mdd", "anime/urmahlullu.mdd", "anime/laham.mdd",  // 159
    "anime/kulullu.mdd", "anime/ushumgallu_body.mdd", "anime/ushumgallu_head.mdd", "anime/17.mdd",  // 163
    "anime/18.mdd", "anime/19.mdd", "anime/20.mdd", "anime/21.mdd", "anime/22.mdd", "anime/23.mdd",  // 167
    "anime/24.mdd", "anime/25.mdd", "anime/26.mdd", "anime/27.mdd", "anime/28.mdd", "anime/29.mdd",  // 173
    "anime/30.mdd", "anime/31.mdd", "anime/32.mdd", "anime/33.mdd", "anime/34.mdd", "anime/35.mdd",  // 179
    "anime/36.mdd", "anime/37.mdd", "anime/38.mdd", "anime/39.mdd", "anime/40.mdd", "anime/41.mdd",  // 185
    "anime/42.mdd", "anime/43.mdd", "anime/44.mdd", "anime/45.mdd", "anime/46.mdd", "anime/47.mdd",  // 191
    "anime/48.mdd", "anime/49.mdd", "anime/50.mdd", "anime/ushum_body.mdd",  // 197
    "anime/ushumgallu_tail.mdd", "anime/mushhusu_back.mdd", "anime/13balance.mdd", "anime/13grass.mdd",  // 201
    "anime/16laser.mdd", "anime/09sage.mdd", "anime/b00_b.mdd", "anime/b00_b_bone.mdd",  // 205
    "anime/b00_l.mdd", "anime/b00_l_bone.mdd", "anime/b00_r.mdd", "anime/b00_r_bone.mdd",  // 209
    "anime/b01_body.mdd", "anime/b01_armR.mdd", "anime/b01_armL.mdd", "anime/b01_legR.mdd",  // 213
    "anime/b01_legL.mdd", "anime/b01_weapon.mdd", "anime/b06_1.mdd", "anime/b06_body.mdd",  // 217
    "anime/b06_wing.mdd", "anime/01effect2.mdd", "anime/51.mdd", "anime/52.mdd", "anime/53.mdd",  // 221
    "anime/54.mdd", "anime/55.mdd", "anime/56.mdd", "anime/57.mdd", "anime/58.mdd", "anime/59.mdd",  // 226
    "anime/60.mdd", "anime/61.mdd", "anime/62.mdd", "anime/63.mdd", "anime/64.mdd", "anime/65.mdd",  // 232
    "anime/66.mdd", "anime/67.mdd", "anime/68.mdd", "anime/startdemo.mdd", "anime/startdemoline.mdd",  // 238
    "anime/b07.mdd", "anime/b07_tail.mdd", "anime/b07_mebius.mdd", "anime/b05_ve_a.mdd",  // 243
    "anime/b05_ve_b.mdd", "anime/b05_man.mdd", "anime/b05_bit.mdd", "anime/b04_body_r.mdd",  // 247
    "anime/b04_body_c.mdd", "anime/b04_body_f.mdd", "anime/b04_tentacle.mdd", "anime/b04_hand.mdd",  // 251
    "anime/b02.mdd", "anime/b02_head.mdd", "anime/b02_leg.mdd", "anime/b08-1.mdd",  // 255
    "anime/b08-5_body.mdd", "anime/b08-3.mdd", "anime/b08-3_tear.mdd", "anime/b08-3_thunder.mdd",  // 259
    "anime/b08-4_tentacle.mdd", "anime/b07_light.mdd", "anime/b08-5_tail.mdd", "anime/b08-5_baby.mdd",  // 263
    "anime/b07_backhair.mdd", "anime/b07_R1.mdd", "anime/b07_R2.mdd", "anime/b07_R3.mdd",  // 267
    "anime/b07_L1.mdd", "anime/b07_L2.mdd", "anime/b07_L3.mdd", "anime/b00_dance.mdd", "anime/b03.mdd",  // 271
    "anime/ending.mdd", "anime/b08-attack.mdd", "anime/hell.mdd", "anime/miniboss.mdd",  // 276
    "anime/theboss.mdd",  // 280
};

void anim_file_reset()
{
    // Only the pointers are forgotten here and nothing goes back to the heap, unlike
    // mdd_free_extra_pack, which releases the sets before clearing its table.
    anim_sets = AnimSetTable{};
    anim_sets_extra = AnimSetTable{};
}

AnimSet* anim_set_by_id(uint16_t id)
{
    // With an id of ANIM_EXTRA_SET_FIRST + 2 the extra table is searched at index 2. A table that
    // is not loaded, or an index past its count, gives null. A file that failed to load still
    // gives a set, an empty one, so callers need to handle both cases.
    const AnimSetTable& table = id < ANIM_EXTRA_SET_FIRST ? anim_sets : anim_sets_extra;
    const uint16_t index = id < ANIM_EXTRA_SET_FIRST ? id : uint16_t(id - ANIM_EXTRA_SET_FIRST);
    if (table.sets == nullptr || index >= table.count) return nullptr;
    return &table.sets[index];
}

// ---------------------------------------------------------------- reading

namespace {

// Every read is checked against what is left of the file.
struct MddReader {
    // Borrowed from the caller, who frees it after parsing.
    const uint8_t* bytes;
    uint32_t size;
    // Never passes size, since it advances only after a successful check; that keeps the unsigned
    // size - pos in the readers from wrapping to a huge value.
    uint32_t pos;
};

bool mdd_u8(MddReader& r, uint8_t& v)
{
    // A failed read leaves both the position and the output as they were.
    if (r.size - r.pos < 1) return false;
    v = r.bytes[r.pos++];
    return true;
}

bool mdd_u16(MddReader& r, uint16_t& v)
{
    if (r.size - r.pos < 2) return false;
    // Words are stored high byte first, so the bytes 01 2C read as 300 on any host.
    v = uint16_t(r.bytes[r.pos] << 8 | r.bytes[r.pos + 1]);
    r.pos += 2;
    return true;
}

bool mdd_s16(MddReader& r, float& v)
{
    uint16_t u = 0;
    if (!mdd_u16(r, u)) return false;
    // The cast to int16_t brings back the sign before widening: FF F6 reads as 65526 and becomes
    // -10.0.
    v = float(int16_t(u));
    return true;
}

// A zeroed main-heap array of n records; none for n = 0. False only when the heap
// is full.
template <typename T>
bool mdd_alloc(T*& out, uint32_t n)
{
    // Cleared first, so that an empty array and a failed allocation both leave null, which
    // mdd_free_set relies on.
    out = nullptr;
    if (n == 0) return true;
    out = static_cast<T*>(heap_alloc(main_heap, uint32_t(n * sizeof(T))));
    if (out == nullptr) return false;
    // Zeroing makes a half-read set freeable: records not yet reached hold null pointers and zero
    // counts.
    std::memset(static_cast<void*>(out), 0, n * sizeof(T));
    return true;
}

// Problem texts are static strings that nobody frees; mdd_parse_bytes prints them after the file
// name.
constexpr const char* MDD_SHORT = "shorter than its counts claim";
constexpr const char* MDD_NO_MEMORY = "the main heap is full";

const char* mdd_parse_cells(AnimSet* set, MddReader& r)
{
    uint8_t count = 0;
    if (!mdd_u8(r, count)) return MDD_SHORT;
    // Stored before the array exists. If the allocation then fails, the count is nonzero beside a
    // null pointer, which the loops in mdd_free_set test for.
    set->cell_count = count;
    if (!mdd_alloc(set->cells, count)) return MDD_NO_MEMORY;
    for (AnimCell* cell = set->cells; cell != set->cells + count; ++cell) {
        // A cell is four signed words and a point count byte, followed by that many pairs of
        // signed words.
        if (!mdd_s16(r, cell->x) || !mdd_s16(r, cell->y) || !mdd_s16(r, cell->width) || !mdd_s16(r, cell->height) ||
            !mdd_u8(r, cell->point_count))
            return MDD_SHORT;
        if (!mdd_alloc(cell->points, cell->point_count)) return MDD_NO_MEMORY;
        for (AnimPoint* point = cell->points; point != cell->points + cell->point_count; ++point) {
            float px = 0.0f, py = 0.0f;
            if (!mdd_s16(r, px) || !mdd_s16(r, py)) return MDD_SHORT;
            // The file measures points from the cell's corner, while joints turn about its centre,
            // so points are kept in polar form around the centre. In a 32 by 16 cell the point
            // (19, 12) has dx = 3 and dy = 4, giving distance 5 and an angle of about 0.927
            // radians. Pose angles are degrees, so the two need converting before they are added.
            const float dx = px - cell->width * 0.5f;
            const float dy = py - cell->height * 0.5f;
            point->angle = std::atan2(dy, dx);
            point->distance = std::sqrt(dx * dx + dy * dy);
            // Mirroring left to right negates dx only, so the distance serves both ways; the same
            // point gets about 2.214 radians.
            point->mirrored_angle = std::atan2(dy, -dx);
        }
    }
    return nullptr;
}

// The joint of a part must name a point of its own cell and a part of the same key
// whose cell has the parent point; the part that names the parent is the last of
// its id, as the instances' table by id keeps it. Returns the joints refused.
uint32_t mdd_check_joints(AnimKey* key)
{
    uint32_t refused = 0;
    // Runs over the finished key, because a parent may stand later in the list than the part that
    // hangs on it.
    for (AnimPose* pose = key->poses; pose != key->poses + key->part_count; ++pose) {
        if ((pose->flags & ANIM_POSE_JOINTED) == 0) continue;
        const AnimPose* parent = nullptr;
        // No early exit, so the last match wins: with part ids 3, 5, 3 and parent id 3 the third
        // pose is taken.
        for (const AnimPose* p = key->poses; p != key->poses + key->part_count; ++p)
            if (p->part_id == pose->parent_id) parent = p;
        if (pose->own_point < pose->cell->point_count && parent != nullptr &&
            pose->parent_point < parent->cell->point_count)
            continue;
        // Only the joint is dropped. The part stays in the key with the position and angle it was
        // read with.
        pose->flags = uint8_t(pose->flags & ~ANIM_POSE_JOINTED);
        pose->own_point = pose->parent_id = pose->parent_point = 0;
        refused++;
    }
    return refused;
}

const char* mdd_parse_key(AnimSet* set, AnimKey* key, bool long_form, MddReader& r, uint32_t& refused_joints)
{
    uint8_t parts = 0, duration = 0, tween = 0;
    // The tween byte exists only in the long form; a short-form key keeps a tween length of 0.
    if (!mdd_u8(r, parts) || !mdd_u8(r, duration) || (long_form && !mdd_u8(r, tween))) return MDD_SHORT;
    key->part_count = parts;
    key->duration = duration;
    key->tween_length = tween;
    // A running maximum over all keys of the set; instances size their array of part states by it,
    // so it must cover the largest key.
    if (parts > set->largest_part_count) set->largest_part_count = parts;
    if (!mdd_alloc(key->poses, parts)) return MDD_NO_MEMORY;
    for (AnimPose* pose = key->poses; pose != key->poses + parts; ++pose) {
        uint16_t cell = 0, angle_word = 0;
        // A pose takes 9 bytes, or 12 when joint data follows, so poses cannot be skipped by a
        // fixed stride.
        if (!mdd_u16(r, cell) || !mdd_u8(r, pose->part_id) || !mdd_s16(r, pose->x) || !mdd_s16(r, pose->y) ||
            !mdd_u16(r, angle_word))
            return MDD_SHORT;
        // Checked before the address is formed. Unlike a bad joint, this rejects the whole file,
        // as a pose has nothing to show without a cell.
        if (cell >= set->cell_count) return "a part names a cell the file does not have";
        // Points into the set's array without owning it, so the cells must neither move nor be
        // freed while poses are in use.
        pose->cell = &set->cells[cell];
        // The low 14 bits are the angle, bit 15 the mirror flag and bit 14 the joint flag. 0x805A
        // is 90 mirrored; 0xC05A in a long-form key is the same with a joint.
        pose->angle = float(angle_word & 0x3FFF);
        pose->flags = (angle_word & 0x8000) != 0 ? ANIM_POSE_MIRRORED : 0;
        // The short form has no joints, whatever bit 14 says.
        if (long_form && (angle_word & 0x4000) != 0) {
            pose->flags |= ANIM_POSE_JOINTED;
            // These three bytes are present only when the joint flag is set; reading them at any
            // other time would put the rest of the file out of step.
            if (!mdd_u8(r, pose->own_point) || !mdd_u8(r, pose->parent_id) || !mdd_u8(r, pose->parent_point))
                return MDD_SHORT;
        }
    }
    refused_joints += mdd_check_joints(key);
    return nullptr;
}

const char* mdd_parse_sequences(AnimSet* set, MddReader& r, uint32_t& refused_joints)
{
    uint8_t count = 0;
    if (!mdd_u8(r, count)) return MDD_SHORT;
    set->sequence_count = count;
    if (!mdd_alloc(set->sequences, count)) return MDD_NO_MEMORY;
    for (AnimSequence* seq = set->sequences; seq != set->sequences + count; ++seq) {
        uint8_t head = 0;
        if (!mdd_u8(r, head)) return MDD_SHORT;
        // The top bit picks the form for all keys of the sequence and the low seven count them:
        // 0x83 means three long-form keys. A sequence thus has at most 127 keys.
        const bool long_form = (head & 0x80) != 0;
        seq->key_count = uint8_t(head & 0x7F);
        if (!mdd_alloc(seq->keys, seq->key_count)) return MDD_NO_MEMORY;
        for (AnimKey* key = seq->keys; key != seq->keys + seq->key_count; ++key) {
            const char* problem = mdd_parse_key(set, key, long_form, r, refused_joints);
            if (problem != nullptr) return problem;
        }
    }
    return nullptr;
}

}  // namespace

// The set is overwritten without being freed, so it must own nothing on entry. The bytes are only
// read, and the name is used only in messages.
void mdd_parse_bytes(AnimSet* set, const uint8_t* bytes, uint32_t size, const char* name)
{
    *set = AnimSet{};
    // Null bytes count as an empty file: the first read fails and the set ends up empty with a
    // message.
    MddReader r{bytes, bytes != nullptr ? size : 0, 0};
    uint32_t refused_joints = 0;
    // A stop at quit leaves the set as far as it got.
    if (system_flag(SYSF_STOPPING)) return;
    const char* problem = mdd_parse_cells(set, r);
    if (problem == nullptr && !system_flag(SYSF_STOPPING)) problem = mdd_parse_sequences(set, r, refused_joints);
    if (problem != nullptr) {
        // Releases whatever was read before the problem and zeroes the set, so nobody sees cells
        // without their sequences.
        mdd_free_set(set);
        std::fprintf(stderr, "%s: %s; the animation loads empty\n", name, problem);
    } else if (refused_joints != 0) {
        std::fprintf(stderr, "%s: %u jointed parts name a point or parent that does not exist; left unjointed\n", name,
                     refused_joints);
    }
}

// Overwrites the table without freeing what it held; mdd_load_extra_pack therefore empties its
// table first.
void mdd_parse_files(AnimSetTable* table, uint16_t count, const char* const* names)
{
    AnimSet* sets = nullptr;
    if (!mdd_alloc(sets, count)) {
        std::fprintf(stderr, "animation files: the main heap is full; no sets loaded\n");
        // Together with the null array this leaves a consistent empty table, and lookups in it
        // return null.
        count = 0;
    }
    // The table is filled in before any file is read. The sets are already zeroed, so after a stop
    // at quit the unread ones are found as empty sets.
    table->count = count;
    table->sets = sets;
    for (uint16_t i = 0; i < count; ++i) {
        if (system_flag(SYSF_STOPPING)) return;
        void* bytes = nullptr;
        const uint32_t size = file_read_data(&bytes, names[i]);
        if (size == 0) continue;  // missing or unreadable: the set stays empty
        mdd_parse_bytes(&sets[i], static_cast<const uint8_t*>(bytes), size, names[i]);
        // The parser copied every value it kept, so no set points into this buffer.
        heap_free(bytes);
    }
}

// ---------------------------------------------------------------- freeing

void mdd_free_set(AnimSet* set)
{
    // Children go before the array that holds them. The null tests cover a count whose allocation
    // failed. Records with no children pass null to heap_free.
    for (AnimSequence* seq = set->sequences; seq != nullptr && seq != set->sequences + set->sequence_count; ++seq) {
        for (AnimKey* key = seq->keys; key != nullptr && key != seq->keys + seq->key_count; ++key)
            heap_free(key->poses);
        heap_free(seq->keys);
    }
    heap_free(set->sequences);
    for (AnimCell* cell = set->cells; cell != nullptr && cell != set->cells + set->cell_count; ++cell)
        heap_free(cell->points);
    heap_free(set->cells);
    *set = AnimSet{};
}

void mdd_free_extra_pack()
{
    if (anim_sets_extra.sets == nullptr) return;
    // Pointers into these sets, such as those anim_set_by_id returned for extra ids, dangle from
    // here on.
    for (uint16_t i = 0; i < anim_sets_extra.count; ++i)
        mdd_free_set(&anim_sets_extra.sets[i]);
    heap_free(anim_sets_extra.sets);
    // Clearing the table makes a second call do nothing and lets lookups of extra ids return null.
    anim_sets_extra = AnimSetTable{};
}

void mdd_load_extra_pack(const char* pack_folder)
{
    // The old pack goes first, even if the new folder turns out to have no files; then no extra
    // sets remain.
    mdd_free_extra_pack();
    uint16_t count = 0;
    char** names = data_list_anime_files(pack_folder, &count);
    if (count == 0 || names == nullptr) return;
    mdd_parse_files(&anim_sets_extra, count, names);
    // The names are needed only during parsing. The count is still the listed one, since
    // mdd_parse_files took it by value and zeroes only its own copy when the heap is full.
    data_free_anime_names(names, count);
}

// ---------------------------------------------------------------- alternate look

void anim_get_frame_offset(float* out_x, float* out_y, uint16_t set_id, uint16_t cell)
{
    *out_x = 0.0f;
    *out_y = 0.0f;
    // The result is the distance from the set's first cell to the given cell of the alternate
    // sheet: with x = 40 there and 8 here, out_x is 32. The cell number applies to the sheet only.
    // When either set is absent, the own set has no cells or the number is out of range, the
    // offset stays zero.
    const AnimSet* sheet = anim_set_by_id(ANIM_ALTERNATE_LOOK_SET);
    const AnimSet* own = anim_set_by_id(set_id);
    if (sheet == nullptr || own == nullptr || cell >= sheet->cell_count || own->cell_count == 0) return;
    *out_x = sheet->cells[cell].x - own->cells[0].x;
    *out_y = sheet->cells[cell].y - own->cells[0].y;
}
