/*
 * Holds the item counts and a byte table of menu slots and selections, and keeps the two in step.
 * A change goes through inv_add, which checks the id, lets apply_rule update the count with the
 * slots and selections that depend on it, and then announces a gain. A rule may call inv_add again
 * to grant ammunition, but it writes the counts of competing items directly so that their own
 * rules do not run. world_init_data allocates both arrays; before that inv_add and inv_count
 * answer 0. Experience and life are handled at the end, on the live player task.
 */
#include "player/inventory.h"

#include <cstring>
#include <initializer_list>

#include "audio/se.h"
#include "core/task.h"
#include "data/text.h"
#include "world/scriptdata.h"
#include "events/popup.h"
#include "player/equip.h"
#include "player/player.h"
#include "player/popup.h"
#include "world/flags.h"
#include "world/world.h"

uint8_t popup_index = 0;
uint32_t field_map_bits = 0;

namespace {

constexpr int16_t POPUP_LIST = 59;
constexpr int32_t ITEM_ACTION_FRAMES = 15;  // the player's work[6]
constexpr float WALK_SPEED_BOOSTED = 3.0f;
constexpr int SOUND_LEVEL_UP = 82;
constexpr uint16_t FLAG_ITEM_25 = 845;
constexpr uint16_t FLAG_EQUIPPABLES_A = 745;
constexpr uint16_t FLAG_EQUIPPABLES_B = 744;
constexpr int AREA_FLAG_FIRST = 209;
constexpr int AREA_FIELD_LAST = 18;

// Caps of items 105..116 (0: none), upwards only.
constexpr int16_t ammo_caps[12] = {100, 999, 150, 100, 80, 80, 30, 10, 80, 3, 0, 6};
// The caps of inv_clamp_to_cap by k = id - 105 (0: none).
constexpr int16_t clamp_caps[12] = {100, 0, 150, 100, 80, 80, 30, 10, 80, 3, 0, 6};
// Ammunition granted with the first of sub-weapons 8..14.
constexpr int16_t first_pickup_ammo[7] = {30, 20, 20, 20, 5, 2, 10};

// The reset column of the equipment table: 255 empty, else the value.
constexpr uint8_t E = INV_EMPTY_SLOT;
constexpr uint8_t reset_column[EQUIPMENT_TABLE_SIZE] = {
    0, E, E, E, E, 0, 0,                  // 0..6 main weapons, selection, cursor
    E, E, E, E, E, E, E, E, E, E,         // 7..16 sub-weapons and usables
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,         // 17..26
    E, 0,                                 // 27, 28 selected sub-weapon, cursor
    E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,  // 29..43 use-items
    E, 0, 0,                              // 44..46 selected use-item, cursor, spare
    35,                                   // 47
    E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,  // 48..67
    E, E, E, E, E, E, E, E, E, E, E, E, E,                       // 68..80
    E,                                    // 81
};
static_assert(sizeof reset_column == EQUIPMENT_TABLE_SIZE);

// The five menu lists that inv_count_equipment counts: first byte, end byte.
constexpr uint8_t menu_lists[5][2] = {{0, 5}, {7, 17}, {29, 44}, {47, 77}, {77, 82}};

// One buffer serves every inv_format_digits call, so a result lasts only until the next one.
uint16_t digit_buffer[INV_DIGITS_MAX];

bool restoring()
{
    return (flag_words[1] & FW1_RESTORING) != 0;
}

Task* live_player()
{
    return player_task && player_task->active ? player_task : nullptr;
}

int16_t& count_of(int id)
{
    return inv_counts[id];
}

bool owned(int id)
{
    return count_of(id) >= 1;
}

// Counts are 16-bit: a sum past the range wraps as the game's did.
void add_to(int id, int32_t delta)
{
    count_of(id) = int16_t(count_of(id) + delta);
}

// slot k <- id while the item is owned, else empty.
void slot_rule(int k, int id)
{
    equipment_table[k] = owned(id) ? uint8_t(id) : uint8_t(INV_EMPTY_SLOT);
}

// The selection byte becomes `to` when it holds `from`.
void reselect(int byte, int from, int to)
{
    if (equipment_table[byte] == from)
        equipment_table[byte] = uint8_t(to);
}

bool is_id_in(int id, std::initializer_list<int> ids)
{
    for (int v : ids)
        if (v == id)
            return true;
    return false;
}

// One of a group sharing a slot: owning it shows it there and takes the others
// away; losing it empties the slot.
void exclusive(int slot, int id, std::initializer_list<int> others)
{
    // Losing the item empties the slot without looking at the others, since gaining it had already
    // set their counts to 0.
    if (!owned(id)) {
        equipment_table[slot] = INV_EMPTY_SLOT;
        return;
    }
    equipment_table[slot] = uint8_t(id);
    for (int other : others)
        if (other != id)
            count_of(other) = 0;
}

void add_capped(int id, int32_t delta, int16_t cap)
{
    // The sum is made in 32 bits so that the cap is applied before narrowing: 95 of item 105 plus
    // 10 gives 105, stored as 100. There is no lower limit, so a removal larger than the stock
    // leaves a negative count, which owned() treats as not owned.
    int32_t sum = int32_t(count_of(id)) + delta;
    if (cap && sum > cap)
        sum = cap;
    count_of(id) = int16_t(sum);
}

// Applies the change for one id. Most cases update the count first, because the slot is then
// derived from what is owned afterwards. Ids without a case of their own fall through to the
// ranges below the switch.
void apply_rule(int id, int32_t delta, int32_t notify)
{
    uint8_t* eq = equipment_table;
    const int16_t before = count_of(id);
    switch (id) {
    case 0:
        add_to(id, delta);
        // Slot 0 shows the highest owned of items 0, 1 and 2, so gaining item 0 changes it only
        // when neither of the others is owned.
        if (!owned(0))
            eq[0] = owned(2) ? 2 : owned(1) ? 1 : uint8_t(INV_EMPTY_SLOT);
        else if (!owned(1) && !owned(2))
            eq[0] = 0;
        return;
    case 1:
        add_to(id, delta);
        if (!owned(1)) {
            eq[0] = owned(2) ? 2 : 0;
        } else {
            if (!owned(2))
                eq[0] = 1;
            // The selection follows an upgrade only if it was on the lower form; a player who has
            // selected something else keeps that choice.
            reselect(EQUIP_SLOT_MAIN_WEAPON, 0, 1);
        }
        return;
    case 2:
        add_to(id, delta);
        if (!owned(2)) {
            eq[0] = owned(1) ? 1 : 0;
        } else {
            eq[0] = 2;
            reselect(EQUIP_SLOT_MAIN_WEAPON, 0, 2);
            reselect(EQUIP_SLOT_MAIN_WEAPON, 1, 2);
        }
        return;
    case 3: add_to(id, delta); slot_rule(1, id); return;
    case 5: add_to(id, delta); slot_rule(3, id); return;
    case 6: add_to(id, delta); slot_rule(4, id); return;
    case 4: add_to(id, delta); slot_rule(2, id); return;
    case 7:
        add_to(id, delta);
        // Item 7 takes over slot 2 and the selection from item 4 but leaves the count of 4 alone,
        // so losing 7 can show 4 again.
        if (owned(7)) {
            eq[2] = 7;
            reselect(EQUIP_SLOT_MAIN_WEAPON, 4, 7);
        } else {
            eq[2] = owned(4) ? 4 : uint8_t(INV_EMPTY_SLOT);
        }
        return;
    case 8: case 9: case 10: case 11: case 12: case 13: case 14:
        add_to(id, delta);
        // Items 8 to 14 use slots 7 to 13, and their ammunition is item id + 99: the first item 8
        // brings 30 of item 107. The grant is skipped while restoring.
        slot_rule(id - 1, id);
        // The first pickup brings its ammunition, without a pop-up.
        if (count_of(id) == 1 && !restoring())
            inv_add(id + 99, first_pickup_ammo[id - 8], 0);
        return;
    case 15:
        add_to(id, delta);
        if (owned(15)) {
            eq[14] = 15;
            // Six is also the cap of item 116, so gaining item 15 fills that ammunition from any
            // count of 0 or more.
            if (!restoring())
                inv_add(116, 6, 1);
        } else {
            eq[14] = INV_EMPTY_SLOT;
        }
        return;
    case 16:
        add_to(id, delta);
        // Items 16, 17, 18 and 75 share slot 15, and 18 wins over 17, which wins over the other
        // two. Items 16 and 75 replace each other.
        if (owned(18)) {
            eq[15] = 18;
        } else if (owned(17)) {
            eq[15] = 17;
        } else if (owned(16)) {
            eq[15] = 16;
            reselect(EQUIP_SLOT_SUB_WEAPON, 75, 16);
            // Written directly, because removing 75 through inv_add would run its rule in the
            // middle of this one.
            count_of(75) = 0;
        } else {
            eq[15] = INV_EMPTY_SLOT;
            reselect(EQUIP_SLOT_SUB_WEAPON, 16, INV_EMPTY_SLOT);
        }
        return;
    case 17:
        add_to(id, delta);
        if (owned(18)) {
            eq[15] = 18;
        } else if (owned(17)) {
            eq[15] = 17;
            reselect(EQUIP_SLOT_SUB_WEAPON, 16, 17);
            reselect(EQUIP_SLOT_SUB_WEAPON, 75, 17);
            // Item 17 marks both lower forms as owned. If it is lost later, the slot can fall back
            // to 16.
            count_of(75) = 1;
            count_of(16) = 1;
        } else {
            eq[15] = owned(16) ? 16 : uint8_t(INV_EMPTY_SLOT);
        }
        return;
    case 18:
        add_to(id, delta);
        if (owned(18)) {
            eq[15] = 18;
            for (int from : {16, 17, 75})
                reselect(EQUIP_SLOT_SUB_WEAPON, from, 18);
            count_of(75) = 1;
            count_of(16) = 1;
        } else {
            eq[15] = owned(17) ? 17 : owned(16) ? 16 : uint8_t(INV_EMPTY_SLOT);
        }
        return;
    case 75:
        add_to(id, delta);
        if (owned(18)) {
            eq[15] = 18;
        } else if (owned(17)) {
            eq[15] = 17;
        } else if (owned(75)) {
            eq[15] = 75;
            reselect(EQUIP_SLOT_SUB_WEAPON, 16, 75);
            count_of(16) = 0;
        } else {
            eq[15] = INV_EMPTY_SLOT;
            reselect(EQUIP_SLOT_SUB_WEAPON, 75, INV_EMPTY_SLOT);
        }
        return;
    case 19:
        add_to(id, delta);
        if (owned(19)) {
            eq[16] = 19;
        } else {
            // The selection is compared with slot 16 while that still holds 19, so this test has
            // to come before the slot is emptied.
            if (eq[EQUIP_SLOT_SUB_WEAPON] == eq[16]) {
                eq[EQUIP_SLOT_SUB_WEAPON] = INV_EMPTY_SLOT;
                eq[EQUIP_SLOT_SUB_CURSOR] = INV_EMPTY_SLOT;
            }
            eq[16] = INV_EMPTY_SLOT;
        }
        return;
    case 25:
        flag_op(1, FLAG_OP_SET, FLAG_ITEM_25);
        add_to(id, delta);
        exclusive(34, id, {80});
        return;
    case 80:
        add_to(id, delta);
        exclusive(34, id, {25});
        return;
    case 29:
        add_to(id, delta);
        if (owned(29)) {
            // Item 29 replaces its variants 77 to 79: a selection on one of them moves to 29
            // before their counts are cleared.
            for (int from : {77, 78, 79})
                reselect(EQUIP_SLOT_USE_ITEM, from, 29);
            eq[38] = 29;
            count_of(77) = count_of(78) = count_of(79) = 0;
        } else {
            eq[38] = INV_EMPTY_SLOT;
        }
        return;
    case 77: case 78: case 79:
        add_to(id, delta);
        if (owned(id)) {
            // The selection changes only when it is already on a member of this group, so gaining
            // a variant does not pull it away from an unrelated use-item.
            if (is_id_in(eq[EQUIP_SLOT_USE_ITEM], {29, 77, 78, 79}))
                eq[EQUIP_SLOT_USE_ITEM] = uint8_t(id);
            eq[38] = uint8_t(id);
            for (int other : {77, 78, 79})
                if (other != id)
                    count_of(other) = 0;
        } else {
            eq[38] = 29;  // the base form shows again, owned or not
        }
        return;
    case 31: case 81:
        add_to(id, delta);
        if (owned(id)) {
            // The old content of slot 40 tells whether this slot is the selected one, so the test
            // must come before the slot is written. Two empty bytes match as well: with nothing
            // selected and the slot empty, the gained item becomes selected.
            if (eq[EQUIP_SLOT_USE_ITEM] == eq[40])
                eq[EQUIP_SLOT_USE_ITEM] = uint8_t(id);
            eq[40] = uint8_t(id);
        } else {
            eq[40] = INV_EMPTY_SLOT;
        }
        return;
    case 34: add_to(id, delta); slot_rule(43, id); return;
    case 72: case 73:
        add_to(id, delta);
        if (owned(id)) {
            // The forms follow each other in steps: 72 takes the selection from 34, and 73 takes
            // it from 72.
            reselect(EQUIP_SLOT_USE_ITEM, id == 72 ? 34 : 72, id);
            eq[43] = uint8_t(id);
        } else {
            eq[43] = INV_EMPTY_SLOT;
        }
        return;
    case 40: case 82: case 83:
        add_to(id, delta);
        exclusive(52, id, {40, 82, 83});
        return;
    case 50:
        add_to(id, delta);
        // Gaining 50 removes 71, while 71 below takes the slot without clearing the count of 50.
        exclusive(62, id, {71});
        return;
    case 71: add_to(id, delta); slot_rule(62, id); return;
    case 57:
        add_to(id, delta);
        if (count_of(57) != 0)
            player_set_speed_boost(1);
        else if (Task* p = live_player())
            p->floats[6] = PLAYER_WALK_SPEED;
        slot_rule(69, id);
        return;
    case ITEM_MAX_LIFE_UP:
        // The count stays: the upgrade takes effect at once. The save keeps the
        // maximum in one byte, where 256 would read as none and the slot as
        // damaged: it stops at 255.
        if (player_max_life < PLAYER_MAX_LIFE_LIMIT)
            player_max_life += 1;
        // Life is kept in 32 units per point of maximum, so a maximum of 5 fills to 160. A player
        // at 0 life is not revived. delta is not read: one call raises the maximum by one at most.
        if (Task* p = live_player(); p && p->life > 0)
            p->life = 32 * player_max_life;
        return;
    case ITEM_CAPACITY_UP:
        add_to(id, delta);
        // Item 35 is the standing entry of slot 47, as in the reset column, so the slot is not
        // left empty when 76 is lost.
        eq[47] = owned(76) ? 76 : 35;
        return;
    case 84: add_to(id, delta); slot_rule(81, id); return;
    case ITEM_EXPERIENCE:
        // Only the pop-up is made here; no count changes, and the points themselves are added by
        // player_add_exp. popup_index gives successive pop-ups different numbers and wraps from
        // 255 to 0.
        if (delta > 0 && (notify & 0xFF))
            inv_gain_popup_spawn(popup_index++, id, delta);
        return;
    case 116: add_capped(id, delta, ammo_caps[id - ITEM_LIFE]); return;
    default: break;
    }
    // These use-items sit at slot id + 9, so 20 goes to 29 and 33 to 42. The ids left out of the
    // range have cases above.
    if ((id >= 20 && id <= 24) || (id >= 26 && id <= 28) || id == 30 || id == 32 || id == 33) {
        add_to(id, delta);
        slot_rule(id + 9, id);
    } else if ((id >= 36 && id <= 39) || (id >= 41 && id <= 49) || (id >= 51 && id <= 56) ||
               (id >= 58 && id <= 68)) {
        // The same scheme with an offset of 12: item 36 goes to slot 48 and item 68 to slot 80.
        add_to(id, delta);
        slot_rule(id + 12, id);
    } else if (id >= 85 && id <= 104) {
        add_to(id, delta);
        // before was read ahead of the change, so the flags move when the count leaves 0 and not
        // for further copies.
        if (before == 0) {
            flag_op(1, FLAG_OP_ADD, FLAG_EQUIPPABLES_A);
            if (id >= 96)
                flag_op(1, FLAG_OP_ADD, FLAG_EQUIPPABLES_B);
            else if (id == 86 && !restoring())
                inv_equip(86);
        }
    } else if (id >= ITEM_LIFE && id <= 114) {
        add_capped(id, delta, ammo_caps[id - ITEM_LIFE]);
        // The pop-up receives the delta asked for, not what the cap let in: 990 coins plus 50
        // stores 999 and passes 50.
        if (delta > 0 && (notify & 0xFF))
            inv_gain_popup_spawn(popup_index++, id, delta);
    } else {
        add_to(id, delta);  // 35, 70, 74 and 117..254 only count
    }
}

}  // namespace

void inventory_reset()
{
    inv_counts = nullptr;
    equipment_table = nullptr;
    popup_index = 0;
    field_map_bits = 0;
}

int32_t inv_add(int32_t id, int32_t delta, int32_t notify)
{
    if (id < 0 || id >= INV_ITEM_COUNT || !inv_counts || !equipment_table)
        return 0;
    // Leaving here keeps a change of 0 from running a rule, which could rewrite slots or raise a
    // pop-up.
    if (delta == 0)
        return count_of(id);
    // The rule comes before the announcement. Ammunition it grants through a nested inv_add has an
    // id of 105 or more, so that call does not open a second item pop-up below.
    apply_rule(id, delta, notify);

    const bool announce = !(flag_words[1] & (uint32_t(FW1_RESTORING) | INV_FW1_NO_POPUP | INV_FW1_POPUPS_OFF)) &&
                          !(flag_words[0] & INV_FW0_NO_POPUP) && (notify & 0xFF) && id < ITEM_LIFE && delta > 0;
    if (announce) {
        task_push_int(id);
        // When no task takes the pushed id, it is dropped, or the next task created would receive
        // it as an argument.
        if (!task_create(POPUP_LIST, popup_item_get_create))
            task_int_args.count = 0;
        task_pause_bits |= TASK_PAUSE_TRANSITION;
        if (Task* p = live_player())
            p->work[6] = ITEM_ACTION_FRAMES;
        flag_words[3] |= INV_FW3_ITEM_ACTION;
        flag_words[0] |= INV_FW0_ITEM_GAINED;
        // The limit of 32 keeps the shift within the width of the word.
        if (id == ITEM_MAP && cur_field < 32)
            field_map_bits |= 1u << cur_field;
    }
    return count_of(id);
}

int32_t inv_count(int32_t id)
{
    if (id < 0 || id >= INV_ITEM_COUNT || !inv_counts)
        return 0;
    if (id == ITEM_MAP && cur_field <= AREA_FIELD_LAST) {
        // For fields 0 to 18 the map is a flag per field, with the first two swapped: field 0
        // reads 210, field 1 reads 209 and field 5 reads 214. Higher fields use the plain count.
        const int flag = AREA_FLAG_FIRST + (cur_field == 0 ? 1 : cur_field == 1 ? 0 : cur_field);
        scriptdata_log_flag(flag);
        return game_flags[flag] != 0;
    }
    return count_of(id);
}

bool inv_is_at_cap(int32_t id)
{
    // Coins and experience are never reported as full, whatever their count.
    if (!inv_counts || id < ITEM_LIFE || id > 116 || id == ITEM_COINS || id == ITEM_EXPERIENCE)
        return false;
    return count_of(id) >= ammo_caps[id - ITEM_LIFE];
}

void inv_clamp_to_cap(int32_t value, int32_t k, int32_t id)
{
    if (!inv_counts || k < 0 || k > 11 || id < 0 || id >= INV_ITEM_COUNT)
        return;
    // k chooses the cap and id the count to overwrite; the value replaces the old count instead of
    // adding to it. With k 0, a value of 120 is stored as 100, while k 1 has no cap.
    const int16_t cap = clamp_caps[k];
    count_of(id) = int16_t(cap && value > cap ? cap : value);
}

int32_t inv_ammo_count(int32_t kind)
{
    if (!inv_counts)
        return -1;
    // Sub-weapons 8 to 14 map to items 107 to 113, the same offset apply_rule uses for the first
    // grant. -1 means the kind has no count, which differs from an empty stock of 0.
    if (kind >= 8 && kind <= 14)
        return count_of(kind + 99);
    switch (kind) {
    case 15: return count_of(116);
    case 19: return count_of(19);
    case 114: return count_of(114);
    default: return -1;
    }
}

const uint16_t* inv_format_digits(int32_t n, int32_t value)
{
    if (n < 0)
        n = 0;
    if (n > INV_DIGITS_MAX)
        n = INV_DIGITS_MAX;
    // Negating as unsigned also works for the lowest 32-bit value, whose positive form does not
    // fit int32_t. The sign itself is not written.
    uint32_t v = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    uint16_t* p = digit_buffer + INV_DIGITS_MAX;
    // Fills from the end of the buffer and always writes n digits: with n 3, 7 becomes 007 and
    // 1234 becomes 234. No terminator follows, so the caller must remember n.
    for (int32_t i = 0; i < n; i++) {
        *--p = world_script_shorts[v % 10];
        v /= 10;
    }
    return p;
}

void inv_reset_equipment()
{
    if (equipment_table)
        std::memcpy(equipment_table, reset_column, EQUIPMENT_TABLE_SIZE);
}

int32_t inv_count_equipment()
{
    int32_t n = 0;
    // The ranges skip the selection and cursor bytes, which are not items. Right after a reset the
    // result is 2: item 0 in slot 0 and item 35 in slot 47.
    for (const auto& list : menu_lists)
        for (int k = list[0]; equipment_table && k < list[1]; k++)
            n += equipment_table[k] != INV_EMPTY_SLOT;
    return n;
}

void inv_new_game()
{
    // The counts are cleared directly, without the rules, so the table has to be reset as well to
    // match them.
    if (inv_counts)
        std::memset(inv_counts, 0, sizeof(int16_t) * INV_ITEM_COUNT);
    popup_index = 0;
    field_map_bits = 0;
    inv_reset_equipment();
}

void player_add_exp(int32_t amount)
{
    // Owning item 56 doubles the amount before it is added.
    if (inv_counts && owned(56))
        amount *= 2;
    player_exp += amount;
    const int32_t full = 32 * player_max_life;
    // The guard also keeps the remainder below from dividing by 0. Reaching the threshold exactly
    // is not enough; it has to be passed.
    if (full <= 0 || player_exp <= full)
        return;
    flag_words[3] |= INV_FW3_LEVEL_UP;
    if (Task* p = live_player())
        p->life = full;
    // With a maximum of 10 the threshold is 320, so 300 points plus 50 leave 30. A gain spanning
    // several thresholds still raises one level-up: 700 leaves 60.
    player_exp %= full;
    se_play_ex(SOUND_LEVEL_UP, 0x40, 15, 100, 0);
}

int32_t player_add_life(int32_t amount)
{
    Task* p = live_player();
    if (!p)
        return 0;
    const int32_t full = 32 * player_max_life;
    // Only the upper end is limited, so a negative amount can take life below 0.
    p->life = p->life + amount < full ? p->life + amount : full;
    return p->life;
}

void player_set_speed_boost(int32_t on)
{
    // The speed is stored on the player task itself, so a call without a live player has no
    // effect.
    if (Task* p = live_player())
        p->floats[6] = on ? WALK_SPEED_BOOSTED : PLAYER_WALK_SPEED;
}
