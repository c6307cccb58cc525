/*
 * Keeps the equipped items in three forms that must agree: a list without gaps ended by its first
 * 0, one flag per item and a running weight total. Putting an item on or taking it off changes all
 * three and then recounts the combination flags from the list. inv_equip does not test the
 * capacity itself, so a caller that wants the limit kept asks inv_equip_fits first. The weights
 * are 0 until equip_new_game has read them.
 */
#include "player/equip.h"

#include <cstring>

#include "world/scriptdata.h"
#include "data/text.h"
#include "player/inventory.h"
#include "player/player.h"
#include "world/flags.h"

uint16_t equip_weight[EQUIP_ITEM_COUNT] = {};
int32_t equip_weight_total = 0;

namespace {

constexpr int32_t WEIGHT_TEXT = 5;
constexpr int32_t WEIGHT_LINE_STEP = 9;  // item i's line is 9 x (i - 85)
constexpr int ITEM_PAIR_A = 102, ITEM_PAIR_B = 103, ITEM_COUNTED = 92;
constexpr int ITEM_EFFECT_CHOICE = 93;

bool equippable(int32_t item)
{
    return item >= EQUIP_FIRST_ITEM && item <= EQUIP_LAST_ITEM;
}

}  // namespace

void equip_reset()
{
    std::memset(equip_list, 0, sizeof equip_list);
    std::memset(equip_flags, 0, sizeof equip_flags);
    std::memset(equip_weight, 0, sizeof equip_weight);
    equip_weight_total = 0;
}

bool inv_equip(int32_t item)
{
    // The range test has to come first, because the flag index is item - 85 and would otherwise
    // leave the array.
    if (!equippable(item) || equip_flags[item - EQUIP_FIRST_ITEM])
        return false;
    int place = 0;
    while (place < EQUIP_ITEM_COUNT && equip_list[place] != 0)
        place++;
    if (place == EQUIP_ITEM_COUNT) {
        inv_equip_recount();
        return false;
    }
    equip_list[place] = uint8_t(item);
    equip_weight_total += equip_weight[item - EQUIP_FIRST_ITEM];
    equip_flags[item - EQUIP_FIRST_ITEM] = 1;
    inv_equip_recount();
    return true;
}

bool inv_unequip(int32_t item)
{
    if (item == ITEM_EFFECT_CHOICE)
        menu_effect_choice = -1;
    if (!equippable(item) || !equip_flags[item - EQUIP_FIRST_ITEM])
        return false;
    int place = 0;
    while (place < EQUIP_ITEM_COUNT && equip_list[place] != item)
        place++;
    equip_weight_total -= equip_weight[item - EQUIP_FIRST_ITEM];
    equip_flags[item - EQUIP_FIRST_ITEM] = 0;
    // Closes the gap so that the first 0 still ends the list: 85, 90, 93 without 90 becomes 85,
    // 93, 0.
    for (; place + 1 < EQUIP_ITEM_COUNT; place++)
        equip_list[place] = equip_list[place + 1];
    equip_list[EQUIP_ITEM_COUNT - 1] = 0;
    inv_equip_recount();
    return true;
}

bool inv_equip_fits(int32_t item)
{
    if (!equippable(item))
        return false;
    const int32_t capacity = inv_count(ITEM_CAPACITY_UP) >= 1 ? EQUIP_CAPACITY_RAISED : EQUIP_CAPACITY;
    // With 950 equipped, a weight of 60 makes 1010 and is refused at capacity 1000 but fits at
    // 2000. An item already equipped is counted twice here.
    return equip_weight[item - EQUIP_FIRST_ITEM] + equip_weight_total <= capacity;
}

void inv_equip_recount()
{
    int pair = 0, counted = 0;
    for (int i = 0; i < EQUIP_ITEM_COUNT && equip_list[i] != 0; i++) {
        // inv_equip refuses duplicates, so a sum of 2 means one of each and not the same item
        // twice.
        pair += equip_list[i] == ITEM_PAIR_A || equip_list[i] == ITEM_PAIR_B;
        counted += equip_list[i] == ITEM_COUNTED;
    }
    if (inv_count(ITEM_COUNTED) >= 1)
        counted++;
    // Written as bytes, not through the flag operations; the log notes a 1.
    game_flags[EQUIP_FLAG_PAIR] = pair == 2 ? 1 : 0;
    scriptdata_log_flag(EQUIP_FLAG_PAIR);
    if (counted == 2) {
        game_flags[EQUIP_FLAG_ITEM92] = 2;
    } else if (counted == 1) {
        game_flags[EQUIP_FLAG_ITEM92] = 1;
        scriptdata_log_flag(EQUIP_FLAG_ITEM92);
    }
}

void equip_new_game()
{
    std::memset(equip_list, 0, sizeof equip_list);
    std::memset(equip_flags, 0, sizeof equip_flags);
    equip_weight_total = 0;
    for (int i = 0; i < EQUIP_ITEM_COUNT; i++) {
        uint16_t weight = 0;
        scriptdata_get_number(text_get_line(WEIGHT_TEXT, WEIGHT_LINE_STEP * i), 1, &weight);
        equip_weight[i] = weight;
    }
}
