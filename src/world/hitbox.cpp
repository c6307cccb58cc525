/*
 * Collects hit boxes into fixed-size arrays, one per category, and once per frame tests chosen
 * category pairs for overlap. A strike is written into the tasks that own the boxes (damage,
 * hit_angle, hit_kind, attack_hit), and later passes read those same fields, so the order of the
 * passes decides which hit counts. Player attacks also carry an id that the struck owner
 * remembers, so an attack lasting several frames strikes once per contact. Owners are read during
 * the resolve, so a task must outlive the boxes it registered for the frame.
 */
#include "world/hitbox.h"

#include <cmath>
#include <initializer_list>

#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "effects/fx.h"
#include "world/flags.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/solid.h"
#include "world/world.h"

// Indexed by the category constants. The 0 at index 11 leaves that category without an array, so
// hitbox_register stores nothing there.
const int32_t hitbox_capacity[HITBOX_CATEGORY_COUNT] = {4, 5, 1, 300, 300, 300, 40, 40, 300, 300, 300, 0, 40};
HitBox* hitbox_arrays[HITBOX_CATEGORY_COUNT] = {};
int32_t hitbox_counts[HITBOX_CATEGORY_COUNT] = {};
// hitbox_next_id steps before it returns, so the first id handed out is 2.
int32_t hitbox_id_counter = 1;

namespace {

// The order in which hitbox_publish_lists lays the categories out.
constexpr int hitbox_publish_order[12] = {3, 5, 6, 12, 0, 1, 2, 9, 4, 8, 10, 7};

constexpr double HITBOX_RAD_TO_DEG = 57.29577951308232;

// Flag word 0 while time stands still: attackers frozen by it (pause-mask bit 0)
// do not hurt.
constexpr uint32_t HITBOX_FW0_TIME_STOP = 0x800;
// Weapon owners learn what they struck through their damage field.
enum : int32_t {
    // The passes assign these codes in the order 2, 1, 3, so an attack that newly strikes a
    // category 6 target and a creature body in one frame ends with 1.
    HITBOX_STRUCK_BODY = 1,
    HITBOX_STRUCK_TARGET = 2,
    HITBOX_STRUCK_TARGET_B = 3,
};

// The boxes of one category registered so far in this frame.
struct HitList {
    HitBox* box;
    int32_t count;
    HitBox* begin() const { return box; }
    HitBox* end() const { return box + count; }
};

HitList hitbox_list(int category)
{
    // A missing array gives a null box with count 0, so begin equals end and loops over the
    // category do nothing.
    HitBox* boxes = hitbox_arrays[category];
    return {boxes, boxes ? hitbox_counts[category] : 0};
}

bool hitbox_overlap(const HitBox& a, const HitBox& b)
{
    return math_rects_overlap(a.x, a.y, a.width, a.height, b.x, b.y, b.width, b.height);
}

void hitbox_pass_touch_sensors()
{
    for (const HitBox& body : hitbox_list(HITBOX_PLAYER_BODY))
        for (const HitBox& sensor : hitbox_list(HITBOX_TOUCH_SENSOR))
            if (hitbox_overlap(body, sensor))
                sensor.owner->damage = HITBOX_TOUCH_VALUE;
}

// A blocked shot is spent: its value goes to 0 so no later pass counts it. Once
// the shield has taken a shot, others of the frame pass it by.
void hitbox_pass_shield()
{
    HitList bodies = hitbox_list(HITBOX_PLAYER_BODY);
    for (const HitBox& shield : hitbox_list(HITBOX_SHIELD)) {
        for (int category : {HITBOX_BLOCKABLE_SHOT, HITBOX_BLOCKABLE_SHOT_B}) {
            for (HitBox& shot : hitbox_list(category)) {
                // The shield's damage is read again for each shot, so the first one taken shuts
                // out the rest. A shot of value 3 leaves 3 on the shield and 0 on itself, and
                // hitbox_hurts then rejects it.
                if (!hitbox_overlap(shield, shot) || shield.owner->damage != 0 || shot.value <= 0)
                    continue;
                shield.owner->damage = shot.value;
                shield.owner->hit_angle = hitbox_angle(shield, shot);
                shot.owner->attack_hit = 1;
                // Without a body box of this frame there is no centre to turn to.
                if (bodies.count > 0)
                    shot.owner->hit_angle = hitbox_angle(shot, bodies.box[0]);
                shot.value = 0;
            }
        }
    }
}

// Every pair that hurts the player needs the player unhurt so far this frame.
bool hitbox_hurts(const HitBox& body, const HitBox& box)
{
    return hitbox_overlap(body, box) && body.owner->damage == 0 && box.value > 0;
}

// Asked only for creature attacks and category 5 shots; contact boxes, damage zones and category 9
// shots still hurt while time stands still.
bool hitbox_attacker_frozen(const HitBox& box)
{
    return (flag_words[0] & HITBOX_FW0_TIME_STOP) && (box.owner->pause_mask & TASK_PAUSE_TIME_STOP);
}

// The body's owner struck by the box: damage, the angle toward it, its attribute.
void hitbox_strike_player(const HitBox& body, const HitBox& box)
{
    Task* p = body.owner;
    p->damage = box.value;
    p->hit_angle = hitbox_angle(body, box);
    p->hit_kind = uint32_t(box.attribute);
}

// A damage zone adds its value to the body's owner, with the angles both ways,
// its attribute and the side it hurts from.
void hitbox_strike_with_zone(const HitBox& body, const HitBox& zone)
{
    Task* t = body.owner;
    // Both callers require damage to be 0 beforehand, so damage becomes the zone's value.
    // damage_sum keeps the zone's share apart, which lets obj_accept_hit_from_direction take it
    // back without touching damage from player attacks.
    t->damage += zone.value;
    t->damage_sum += zone.value;
    t->hit_angle = hitbox_angle(body, zone);
    t->hit_flags |= 1;
    t->hit_kind = uint32_t(zone.attribute);
    t->hit_dir = zone.direction;
    zone.owner->hit_angle = hitbox_angle(zone, body);
}

void hitbox_pass_player_damage()
{
    // Leaves before any pair is tested, so the attackers' attack_hit and hit_angle stay unwritten
    // too.
    if (player_state.invuln != 0)
        return;
    HitList bodies = hitbox_list(HITBOX_PLAYER_BODY);
    for (const HitBox& body : bodies) {
        for (const HitBox& box : hitbox_list(HITBOX_CREATURE_ATTACK)) {
            // No return follows a strike here: the strike leaves damage above 0, so hitbox_hurts
            // refuses further boxes against that owner.
            if (hitbox_attacker_frozen(box) || !hitbox_hurts(body, box))
                continue;
            hitbox_strike_player(body, box);
            box.owner->hit_angle = hitbox_angle(box, body);
            box.owner->attack_hit = 2;
        }
        for (const HitBox& box : hitbox_list(HITBOX_BLOCKABLE_SHOT)) {
            if (hitbox_attacker_frozen(box) || !hitbox_hurts(body, box))
                continue;
            hitbox_strike_player(body, box);
            box.owner->attack_hit = 2;
            return;
        }
    }
    // A second walk over the bodies, so that creature attacks and category 5 shots on any body box
    // come before contact, zones and category 9 shots on the first one.
    for (const HitBox& body : bodies) {
        Task* p = body.owner;
        for (const HitBox& box : hitbox_list(HITBOX_CONTACT_DAMAGE)) {
            if (!hitbox_hurts(body, box))
                continue;
            hitbox_strike_player(body, box);
            box.owner->attack_hit = 1;
            box.owner->hit_angle = hitbox_angle(box, body);
        }
        for (const HitBox& zone : hitbox_list(HITBOX_DAMAGE_ZONE)) {
            if (!hitbox_hurts(body, zone))
                continue;
            hitbox_strike_with_zone(body, zone);
            return;
        }
        for (const HitBox& box : hitbox_list(HITBOX_BLOCKABLE_SHOT_B)) {
            if (!hitbox_hurts(body, box))
                continue;
            p->damage += box.value;
            p->hit_angle = hitbox_angle(body, box);
            p->hit_kind = uint32_t(box.attribute);
            box.owner->attack_hit = 2;
            return;
        }
    }
}

// Every player attack on a box of the category whose owner has not yet
// remembered the attack's id: one strike per contact.
template <typename Fn>
void hitbox_each_new_contact(int category, Fn strike)
{
    // The overlap must be tested first, because hitbox_note_contact changes the owner's memory. A
    // known id is marked touched again but does not strike, and an id that finds no room does not
    // strike either.
    for (const HitBox& attack : hitbox_list(HITBOX_PLAYER_ATTACK))
        for (const HitBox& target : hitbox_list(category))
            if (hitbox_overlap(attack, target) &&
                hitbox_note_contact(attack.attack_id, target.owner) == HITBOX_CONTACT_NEW)
                strike(attack, target);
}

void hitbox_pass_weapon_targets()
{
    hitbox_each_new_contact(HITBOX_WEAPON_TARGET, [](const HitBox& attack, const HitBox& target) {
        Task* t = target.owner;
        // Added, so two attacks of 3 and 4 landing in one frame give 7. The angle runs from the
        // attack to the target, the reverse of the player's own hits, which point at the attacker.
        t->damage += attack.value;
        t->attack_hit = 1;
        t->hit_angle = hitbox_angle(attack, target);
        t->hit_kind = uint32_t(attack.attribute);
        attack.owner->damage = HITBOX_STRUCK_TARGET;
        attack.owner->attack_hit = 1;
        float scroll_x, scroll_y;
        room_get_scroll(view_index, &scroll_x, &scroll_y);
        fx_spawn_hit_spark(t, target.x + scroll_x, target.y + scroll_y, target.width, target.height, 0);
    });
}

void hitbox_pass_zones_on_creatures()
{
    for (const HitBox& body : hitbox_list(HITBOX_CREATURE_BODY)) {
        // Only creatures with option bit 0 are hurt by zones, and only by the first that overlaps,
        // since damage is then no longer 0. This must precede hitbox_pass_creature_bodies, whose
        // damage would otherwise shut the zone out.
        if (!(body.owner->opt_bits & 1))
            continue;
        for (const HitBox& zone : hitbox_list(HITBOX_DAMAGE_ZONE)) {
            Task* c = body.owner;
            if (!hitbox_overlap(body, zone) || c->damage != 0 || zone.value <= 0)
                continue;
            hitbox_strike_with_zone(body, zone);
        }
    }
}

void hitbox_pass_creature_bodies()
{
    hitbox_each_new_contact(HITBOX_CREATURE_BODY, [](const HitBox& attack, const HitBox& body) {
        Task* c = body.owner;
        c->damage += attack.value;
        // Bit 8 marks a player attack, bit 1 a zone; both can be set in the same frame.
        c->hit_flags |= 8;
        c->hit_kind = uint32_t(attack.attribute);
        c->hit_angle = hitbox_angle(attack, body);
        attack.owner->damage = HITBOX_STRUCK_BODY;
    });
}

// Second-kind targets keep their contacts in their owners' own memory, like the
// other struck objects.
void hitbox_pass_second_targets()
{
    hitbox_each_new_contact(HITBOX_WEAPON_TARGET_B, [](const HitBox& attack, const HitBox& target) {
        target.owner->damage += attack.value;
        attack.owner->damage = HITBOX_STRUCK_TARGET_B;
    });
}

}  // namespace

void hitbox_alloc_arrays()
{
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++) {
        hitbox_arrays[c] = hitbox_capacity[c] > 0
                               ? static_cast<HitBox*>(heap_alloc(main_heap, sizeof(HitBox) * hitbox_capacity[c]))
                               : nullptr;
        hitbox_counts[c] = 0;
    }
}

void hitbox_new_game()
{
    // The arrays stay allocated, unlike in hitbox_reset, which drops the pointers as well.
    for (int32_t& count : hitbox_counts)
        count = 0;
    hitbox_id_counter = 1;
}

void hitbox_reset()
{
    for (int c = 0; c < HITBOX_CATEGORY_COUNT; c++) {
        hitbox_arrays[c] = nullptr;
        hitbox_counts[c] = 0;
    }
    hitbox_id_counter = 1;
}

int32_t hitbox_register(int32_t category, int32_t value, float x, float y, float width, float height, Task* owner,
                        int32_t attack_id, int32_t attribute, uint8_t direction)
{
    if (category < 0 || category >= HITBOX_CATEGORY_COUNT)
        return 0;
    int32_t& count = hitbox_counts[category];
    // The count returned for a refused box equals that for the last one stored: with the shield's
    // capacity of 1, the first and second calls both return 1.
    if (!hitbox_arrays[category] || count >= hitbox_capacity[category])
        return count;
    hitbox_arrays[category][count++] = {x, y, width, height, value, category, owner, attack_id, attribute, direction};
    return count;
}

int32_t hitbox_next_id()
{
    // Counted unsigned: the step past 0x7FFFFFFF wraps to 0, then to 1.
    hitbox_id_counter = int32_t((uint32_t(hitbox_id_counter) + 1u) & 0x7FFFFFFFu);
    // An id of 0 would match an empty contact word and be taken as known, so its attack would
    // never strike.
    if (hitbox_id_counter == 0)
        hitbox_id_counter = 1;
    return hitbox_id_counter;
}

void hitbox_publish_lists()
{
    // Counts are copied, but the array pointers lead to the live boxes, which later registrations
    // overwrite once the frame is resolved.
    CollQueryResult* r = coll_result();
    for (int k = 0; k < 12; k++) {
        r->word[k] = hitbox_counts[hitbox_publish_order[k]];
        r->ref[k] = hitbox_arrays[hitbox_publish_order[k]];
    }
}

bool hitbox_body_on_line(float x, float y, float width)
{
    // Publishing overwrites the first 12 word and ref slots of the shared query result, so a
    // caller must read an earlier result before asking. Only boxes registered since the last
    // resolve are found.
    hitbox_publish_lists();
    const CollQueryResult* r = coll_result();
    // Slot 0 holds category 3, the creature bodies, because hitbox_publish_order starts with 3;
    // changing that order would break this read.
    const HitBox* bodies = static_cast<const HitBox*>(r->ref[0]);
    for (int i = 0; bodies && i < r->word[0]; i++) {
        const HitBox& b = bodies[i];
        float centre = b.x + b.width / 2.0f;
        // A box at x 10, y 70, 20 wide and 30 high has its centre at 20 and its bottom at 100, so
        // it stands on the line y 100 from x 15 with width 10.
        if (std::fabs(b.y + b.height - y) < 1.0f && centre > x && centre < x + width)
            return true;
    }
    return false;
}

int32_t hitbox_add(int32_t attack_id, Task* owner, float x, float y, float width, float height, int32_t value,
                   int32_t category)
{
    return hitbox_register(category, value, x, y, width, height, owner, attack_id, 0, 0);
}

int32_t hitbox_add_with_attr(int32_t attribute, int32_t attack_id, float x, float y, float width, float height,
                             Task* owner, int32_t value, int32_t category)
{
    return hitbox_register(category, value, x, y, width, height, owner, attack_id, attribute, 0);
}

float hitbox_angle(const HitBox& from, const HitBox& to)
{
    const float dx = (to.x + to.width / 2.0f) - (from.x + from.width / 2.0f);
    const float dy = (to.y + to.height / 2.0f) - (from.y + from.height / 2.0f);
    // atan2 gives -180 to 180 degrees and negatives are moved up a turn: a target straight above
    // gives -90, hence 270. Coinciding centres give 0.
    double angle = std::atan2(double(dy), double(dx)) * HITBOX_RAD_TO_DEG;
    if (angle < 0.0)
        angle += 360.0;
    return float(angle);
}

int32_t hitbox_note_contact(int32_t attack_id, Task* owner)
{
    const uint32_t id = uint32_t(attack_id) & HITBOX_CONTACT_ID;
    // All words are searched for the id before an empty one is used. With the words 0 and 7, a
    // single loop would store id 7 a second time in the first word.
    for (uint32_t& word : owner->contacts) {
        if ((word & HITBOX_CONTACT_ID) == id) {
            word |= HITBOX_CONTACT_TOUCHED;
            return HITBOX_CONTACT_KNOWN;
        }
    }
    for (uint32_t& word : owner->contacts) {
        if (word == 0) {
            word = id | HITBOX_CONTACT_TOUCHED;
            return HITBOX_CONTACT_NEW;
        }
    }
    return HITBOX_CONTACT_FULL;
}

void hitbox_age_contacts(Task* owner)
{
    // An owner with several boxes comes here once per box. Without this guard the word 0x80000007
    // would become 7 on the first call and 0 on the second, and the attack would strike again next
    // frame.
    if (owner->contacts_aged)
        return;
    owner->contacts_aged = 1;
    for (uint32_t& word : owner->contacts)
        word = (word & HITBOX_CONTACT_TOUCHED) ? word & HITBOX_CONTACT_ID : 0;
}

void hitbox_resolve_frame()
{
    // The shield goes before player damage so that blocked shots are already worth 0.
    hitbox_pass_touch_sensors();
    hitbox_pass_shield();
    hitbox_pass_player_damage();
    hitbox_pass_weapon_targets();
    hitbox_pass_zones_on_creatures();
    hitbox_pass_creature_bodies();
    hitbox_pass_second_targets();
    // Ageing clears the touched bits that the strike passes set, so it follows them, and it still
    // needs the lists, so they are emptied last.
    for (int category : {HITBOX_WEAPON_TARGET, HITBOX_CREATURE_BODY, HITBOX_WEAPON_TARGET_B})
        for (const HitBox& box : hitbox_list(category))
            hitbox_age_contacts(box.owner);
    for (int32_t& count : hitbox_counts)
        count = 0;
}
