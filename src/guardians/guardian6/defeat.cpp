// The second form's defeat: the fall to one side, the landing and the break-up
// under its glows, the crawl back raising pillars, the death with the defeat
// mark and its sparks, and the victory. Game thread only.
#include "audio/bgm.h"
#include "audio/se.h"
#include "core/maths.h"
#include "core/pacing.h"
#include "core/task_ref.h"
#include "effects/fx.h"
#include "guardians/guardian6/guardian6.h"
#include "guardians/guardian6/internal.h"
#include "guardians/guardian_steps.h"
#include "world/player_record.h"
#include "render/anim.h"
#include "render/view.h"
#include "world/objects.h"

using namespace guardian6;

namespace {

enum : int {
    SE_BEATEN = 134,
    SE_LANDING = 159,
    SE_DRAG = 161,
    SE_HUM = 10,
    SE_MARK = 20,
    CENTRE = 0x40,
    LAST_CENTRE_SEQUENCE = 8,
    SEQ_FALL = 15,   // + side
    SEQ_CRAWL = 17,  // + side
    SEQ_DIE = 19,    // + side
    SLOW_BLOW = 50,
    FADE = 5,
    GLOW_STEP = 15,
    FRAGMENT_FADE = 5,
    // One pillar every 12 frames over a 96-frame cycle gives the eight rows of crawl_pillars, so a
    // change to either number also needs a table of matching length.
    CRAWL_CYCLE = 96,
    CRAWL_GAP = 12,
    CRAWL_LEAST = 240,
    RISING_AT = 30,
    DEATH_FRAMES = 60,
    FIRST_FRAGMENT = 14,
    FRAGMENTS = 4,
    RISING_PARTS = 14,
    RISING_LIST = 15,
};

constexpr float SIDE_SPEED = 0.88f, CRAWL_SPEED = 0.92f;
constexpr float FALL_STEP = 0.15f, FALL_MAX = 8.0f, FLOOR_Y = 160.0f;
constexpr float LEFT_MOST = -80.0f, RIGHT_MOST = 400.0f;
constexpr float TEMPO = 1.0f;

// Each frame turn is added to the fragment's turning speed and move to its x, so the spin gathers
// pace while the slide stays even.
struct Drift {
    float turn, move;
};
constexpr Drift drifts[FRAGMENTS] = {{0.015f, 0.17f}, {0.023f, 0.23f}, {0.038f, 0.3f}, {0.021f, 0.21f}};

// The crawl's pillars by twelfth of its cycle, screen x by side.
constexpr float crawl_pillars[CRAWL_CYCLE / CRAWL_GAP][2] = {
    {220, 420}, {520, 120}, {280, 360}, {150, 490}, {480, 160}, {90, 550}, {380, 260}, {140, 500},
};

constexpr int SPARK_PARTS[] = {0, 1, 5, 8, 10, 13};

GuardianVictory victory()
{
    // Track 9 at once, kept playing when it already plays.
    GuardianVictory v = guardian_victory(4, 6, 0);
    v.music_mode = BGM_MODE_PLAY_KEEP;
    return v;
}

// The counter is reached through a pointer that may be null; the request is then dropped.
void set_slow(int32_t frames)
{
    if (slow_motion_frames)
        *slow_motion_frames = frames;
}

// Reads back the side that fall_to stored: 1 is the right, and any other value counts as the left.
// The result is therefore 0 or 1 and can be added to the sequence bases or index a column of
// crawl_pillars.
int32_t side_of(const Task* t)
{
    return t->work[GUARDIAN6_WORK_COUNT] == 1 ? 1 : 0;
}

TaskRef kept_ref(const Task* t)
{
    return TaskRef(t->ptrs[GUARDIAN6_PTR_MARK], t->work[GUARDIAN6_WORK_MARK_SERIAL]);
}

// Pointer and serial are written together because kept_ref reads them as one reference. The pair
// holds the defeat mark first and later whatever guardian_victory_start returns.
void keep(Task* t, Task* held)
{
    t->ptrs[GUARDIAN6_PTR_MARK] = held;
    t->work[GUARDIAN6_WORK_MARK_SERIAL] = int32_t(held->serial);
}

// Stores the side for the rest of the defeat, since the floor, crawl and death steps read it
// through side_of, and starts the matching fall: side 1 moves right at 0.88 a frame in sequence
// 16, side 0 left in sequence 15.
void fall_to(Task* t, int32_t side)
{
    t->work[GUARDIAN6_WORK_COUNT] = side;
    t->floats[GUARDIAN6_FLOAT_FALL_X] = side == 1 ? SIDE_SPEED : -SIDE_SPEED;
    AnimInstance* body = model(t, GUARDIAN6_PTR_BODY);
    if (body) {
        anim_set_sequence(uint16_t(SEQ_FALL + side), body, 0);
        anim_tween_next_key(body, TEMPO);
    }
}

// The glow cell steps every four frames once the body lies broken.
void shimmer(Task* t)
{
    if (t->work[GUARDIAN6_WORK_FORM] != GUARDIAN6_FORM_FALLEN)
        return;
    if (++t->work[GUARDIAN6_WORK_SHIMMER] > 3) {
        t->work[GUARDIAN6_WORK_SHIMMER] = 0;
        // anim_seq runs 0, 1, 2 and round again; the glow drawing adds it to its first cell
        // numbers.
        t->anim_seq = uint16_t((t->anim_seq + 1) % 3);
    }
}

// The glows brighten and the tint whitens a step.
void brighten(Task* t)
{
    int32_t& glow = t->work[GUARDIAN6_WORK_DEFEAT_GLOW];
    // Seventeen steps of 15 make exactly 255, so starting from 0 the glow stops on the limit
    // without passing it.
    if (glow < 255)
        glow += GLOW_STEP;
    // The first corner's red is taken as the present level of the whole tint. Stopping at 255
    // keeps the byte from wrapping round to black.
    const uint8_t red = t->sprite.corner_colours[0][0];
    if (red < 255)
        set_rgb(t, uint8_t(red + 1));
}

void fall(Task* t)
{
    // Takes back the slow motion set by the last blow as soon as the fall runs.
    set_slow(0);
    int32_t& glow = t->work[GUARDIAN6_WORK_GLOW];
    if (glow > 0)
        glow -= FADE;
    const Base b = screen_base(t);
    t->x += t->floats[GUARDIAN6_FLOAT_FALL_X];
    // The limits are measured from the screen base, not the world, so the body stays in this range
    // even if the view moves.
    if (t->x - b.x < LEFT_MOST)
        t->x = b.x + LEFT_MOST;
    if (t->x - b.x > RIGHT_MOST)
        t->x = b.x + RIGHT_MOST;
    float& speed = t->floats[GUARDIAN6_FLOAT_FALL_Y];
    // The test comes before the addition, so from rest the speed climbs 0.15, 0.30 and so on and
    // may end slightly above 8, by less than one step.
    if (speed < FALL_MAX)
        speed += FALL_STEP;
    t->y += speed;
    if (t->y - b.y <= FLOOR_Y)
        return;
    // The last step usually passes the floor, so y is set back to exactly 160 below the base
    // before the floor state takes over.
    t->y = b.y + FLOOR_Y;
    t->state = GUARDIAN6_FLOOR;
    thud(t);
    play(SE_LANDING, -27.5f);
}

// The four fragments slide off to the side they fell on and drop.
void drift(AnimInstance* body, int32_t side)
{
    for (int i = 0; i < FRAGMENTS; i++) {
        AnimPartState* p = body->parts_by_id[FIRST_FRAGMENT + i];
        if (!p)
            continue;
        // Side 0 mirrors side 1: the turn, the wrap at 360 degrees and the slide all change sign,
        // while the drop below is shared.
        if (side == 0) {
            p->step_angle -= drifts[i].turn;
            p->angle += p->step_angle;
            if (p->angle < 0.0f)
                p->angle += 360.0f;
            p->x -= drifts[i].move;
        } else {
            p->step_angle += drifts[i].turn;
            p->angle += p->step_angle;
            if (p->angle > 360.0f)
                p->angle -= 360.0f;
            p->x += drifts[i].move;
        }
        // The drop speeds up too. Over the 51 frames that the fragments take to fade it reaches
        // about 1.02 a frame, and the first fragment has slid 0.17 x 51, about 8.7.
        if (p->step_y < 2.0f)
            p->step_y += 0.02f;
        p->y += p->step_y;
    }
}

// Plays the fall sequence key by key. Keys 3, 4, 8, 9 and 10 have work tied to them, and the
// others go straight to the advance at the end. A case that returns early holds its key until its
// tween or fade is done.
void on_floor(Task* t, AnimInstance* body)
{
    if (t->work[GUARDIAN6_WORK_FORM] == GUARDIAN6_FORM_FALLEN) {
        shimmer(t);
        brighten(t);
    }
    const int32_t side = side_of(t);
    const Base b = screen_base(t);
    switch (body->key) {
    case 3:
        if (anim_tween_step(body)) {
            next_key(body, TEMPO);
            // The pillar's x is relative to the screen base, so the base is taken off the body's x
            // first; the offset depends on the side it fell on.
            guardian6_spawn_pillar(t, GUARDIAN6_PILLAR_AT_ONCE, t->x - b.x + (side == 0 ? 148.0f : 172.0f));
        }
        return;
    case 4:
        if (!anim_tween_step(body))
            return;
        next_key(body, TEMPO);
        set_slow(0);
        // From here the draw code takes its broken-body path and shimmer starts to act. The glow,
        // its counter and its cell are cleared in the same step so that the glows build up from
        // nothing.
        t->work[GUARDIAN6_WORK_FORM] = GUARDIAN6_FORM_FALLEN;
        // The floor steps never count this timer, so the crawl finds it at 0.
        t->work[GUARDIAN6_WORK_TIMER] = 0;
        t->work[GUARDIAN6_WORK_SHIMMER] = 0;
        t->work[GUARDIAN6_WORK_DEFEAT_GLOW] = 0;
        t->anim_seq = 0;
        t->after_hit_fn = nullptr;
        rumble(t, 30);
        play(131, -300.0f);
        play(149, 75.0f);
        play(85, -200.0f);
        t->work[GUARDIAN6_WORK_VOICE] = se_play_ex(SE_HUM, CENTRE, 30, 127, -3000);
        t->work[GUARDIAN6_WORK_VOICE_VOLUME] = 127;
        t->work[GUARDIAN6_WORK_VOICE_FADES] = 0;
        return;
    case 8:
        if (!anim_tween_step(body))
            return;
        next_key(body, TEMPO);
        // During the defeat this flag means that the fragments are drifting: the draw code then
        // splits them off and gives them their own alpha, starting at 255.
        t->work[GUARDIAN6_WORK_ATTACKING] = 1;
        t->work[GUARDIAN6_WORK_FRAGMENTS] = 255;
        for (int i = 0; i < FRAGMENTS; i++)
            if (AnimPartState* p = body->parts_by_id[FIRST_FRAGMENT + i])
                p->step_angle = p->step_y = 0.0f;
        return;
    case 9:
        // Returning before the advance holds key 9 while the fragments move. Alpha drops by 5 from
        // 255, so drift runs on 51 frames; the next one finds 0, clears the flag and moves to key
        // 10.
        if (t->work[GUARDIAN6_WORK_ATTACKING] == 1) {
            int32_t& alpha = t->work[GUARDIAN6_WORK_FRAGMENTS];
            if (alpha < 1) {
                alpha = 0;
                t->work[GUARDIAN6_WORK_ATTACKING] = 0;
                next_key(body, TEMPO);
            } else {
                alpha -= FRAGMENT_FADE;
                drift(body, side);
            }
            return;
        }
        break;
    case 10:
        if (!anim_tween_step(body))
            return;
        anim_set_key(uint16_t(body->key + 1), body);
        // Only the 15-frame blend into the crawl starts here. The body still carries the fall
        // sequence, and crawl switches it over when the blend ends.
        anim_tween_to_key(body, uint16_t(SEQ_CRAWL + side), 0, 15);
        // It crawls back against its fall: side 0 fell left, so it now moves right.
        t->floats[GUARDIAN6_FLOAT_FALL_X] = side == 0 ? CRAWL_SPEED : -CRAWL_SPEED;
        t->state = GUARDIAN6_CRAWL;
        return;
    default:
        break;
    }
    advance(body, TEMPO);
}

void crawl(Task* t, AnimInstance* body)
{
    const int32_t side = side_of(t);
    // The timer is raised before it is used, so the first pillar comes on frame 12 from row 1, at
    // x 520 for side 0 or 120 for side 1. Row 0 is first reached on frame 96.
    const int32_t at = ++t->work[GUARDIAN6_WORK_TIMER] % CRAWL_CYCLE;
    shimmer(t);
    if (at % CRAWL_GAP == 0) {
        guardian6_spawn_pillar(t, GUARDIAN6_PILLAR_AT_ONCE, crawl_pillars[at / CRAWL_GAP][side]);
        rumble(t, 15);
    }
    if (body->sequence == SEQ_CRAWL || body->sequence == SEQ_CRAWL + 1) {
        const uint16_t key = body->key;
        // Keys 2 and 5 are the rests between pulls, so x stands still in them; the other keys drag
        // the body along.
        if (key == 2) {
            advance(body, TEMPO);
        } else if (key == 5) {
            if (anim_tween_step(body)) {
                // The crawl can end only when key 5 finishes, so it never stops in mid-pull. Up to
                // frame 240 it goes round again, and the first such finish after that starts the
                // death.
                if (t->work[GUARDIAN6_WORK_TIMER] <= CRAWL_LEAST) {
                    next_key(body, TEMPO);
                } else {
                    anim_set_sequence(uint16_t(SEQ_DIE + side), body, 0);
                    anim_tween_next_key(body, TEMPO);
                    t->work[GUARDIAN6_WORK_TIMER] = 0;
                    t->state = GUARDIAN6_DEATH;
                }
            }
        } else {
            t->x += t->floats[GUARDIAN6_FLOAT_FALL_X];
            if (anim_tween_step(body)) {
                if (key == 1 || key == 4)
                    se_play_ex(SE_DRAG, CENTRE, SE_PRIORITY, 117, -400);
                next_key(body, TEMPO);
            }
        }
    } else if (anim_tween_step(body)) {
        anim_set_sequence(uint16_t(SEQ_CRAWL + side), body, 0);
        anim_tween_next_key(body, TEMPO);
    }
    brighten(t);
}

void death(Task* t, AnimInstance* body)
{
    shimmer(t);
    switch (body->key) {
    case 1:
        if (!anim_tween_step(body))
            return;
        next_key(body, TEMPO);
        // From this key on the body has no post-update step, and the tracked tasks are killed
        // before the defeat lock is set.
        t->post_update_fn = nullptr;
        task_kill_tracked_flagged();
        guardian_defeat_lock();
        set_slow(1);
        se_play_ex(SE_DRAG, CENTRE, SE_PRIORITY, 117, -800);
        return;
    case 4: {
        if (!anim_tween_step(body))
            return;
        next_key(body, TEMPO);
        Task* mark = fx_spawn_defeat_mark(320.0f, 200.0f, foreground_depth);
        // The mark must be kept: the victory state waits on this reference before it goes on.
        keep(t, mark);
        const Base b = screen_base(t);
        for (int id : SPARK_PARTS) {
            const GuardianPartPose p = guardian_part_pose(body, id);
            // The sparks take screen positions, so the base is subtracted; they start at the
            // listed parts and are tied to the mark.
            fx_spawn_converging_spark(mark, t->x - b.x + p.x, t->y - b.y + p.y);
        }
        se_play(SE_MARK, SE_PRIORITY);
        se_play_ex(SE_LANDING, CENTRE, SE_PRIORITY, 117, 290);
        return;
    }
    case 5:
        if (!anim_tween_step(body))
            return;
        next_key(body, TEMPO);
        t->work[GUARDIAN6_WORK_TIMER] = 0;
        t->work[GUARDIAN6_WORK_VOICE_FADES] = 1;
        return;
    case 6: {
        int32_t& frames = t->work[GUARDIAN6_WORK_TIMER];
        // An equality test lets the burst happen once, on frame 30, with one sprite for each of
        // parts 0 to 13. These positions stay in world space, unlike those of the sparks.
        if (++frames == RISING_AT)
            for (int id = 0; id < RISING_PARTS; id++) {
                const GuardianPartPose p = guardian_part_pose(body, id);
                fx_spawn_rising_sprite(uint8_t(rng_below(4)), RISING_LIST, t->x + p.x, t->y + p.y);
            }
        // The state changes on frame 61, and the timer is left at 0.
        if (frames > DEATH_FRAMES) {
            frames = 0;
            t->state = GUARDIAN6_DEATH_FADE;
        }
        return;
    }
    default:
        advance(body, TEMPO);
        return;
    }
}

}  // namespace

void guardian6_defeat_begin(Task* t)
{
    play(SE_BEATEN, 0.0f, 100.0f / 127.0f);
    guardian_defeat_music();
    task_kill_tracked_flagged();
    set_slow(SLOW_BLOW);
    // The circle winds down and fades on its own.
    if (Task* c = TaskRef(t->ptrs[GUARDIAN6_PTR_CIRCLE], t->work[GUARDIAN6_WORK_CIRCLE_SERIAL]).get())
        c->state = GUARDIAN6_CIRCLE_ENDING;
    t->ptrs[GUARDIAN6_PTR_CIRCLE] = nullptr;
    t->work[GUARDIAN6_WORK_GLOW] = 0;
    t->work[GUARDIAN6_WORK_ATTACKING] = 0;
    // This slot held the second form's draw offset and now becomes the fall speed. Adding it to y
    // first keeps the body where it was last drawn, and clearing it lets the fall start from rest.
    t->y += t->floats[GUARDIAN6_FLOAT_FALL_Y];
    t->floats[GUARDIAN6_FLOAT_FALL_Y] = 0.0f;
    // The last blow may find the body partly faded, and the defeat needs it fully visible.
    set_alpha(t, 255);
    t->state = GUARDIAN6_DEFEAT;
    const AnimInstance* body = model(t, GUARDIAN6_PTR_BODY);
    // Sequences above 8 belong to the sides of the screen, where the stored side already holds and
    // is used again.
    if (body && body->sequence > LAST_CENTRE_SEQUENCE) {
        fall_to(t, side_of(t));
        return;
    }
    // From the centre it falls away from the player; with no player, to the right.
    int32_t side = 1;
    Task* proxy = TaskRef(t->ptrs[GUARDIAN6_PTR_PROXY], t->work[GUARDIAN6_WORK_PROXY_SERIAL]).get();
    if (proxy && player_task) {
        const GuardianPartPose p = guardian_part_pose(body, GUARDIAN6_PART_WEAK);
        // The side test works from the proxy's own position, so the proxy is first moved to the
        // weak part and its scroll position refreshed.
        proxy->x = t->x + p.x;
        proxy->y = t->y + p.y;
        obj_refresh_scroll(proxy);
        // A result of 1 sends the body left; any other sends it right.
        side = obj_hit_side(proxy, -10.0f) == 1 ? 0 : 1;
    }
    fall_to(t, side);
}

// Runs one defeat state a frame. Where the body's model is missing, the floor, crawl and death
// states simply wait, because only their handlers move them on.
bool guardian6_defeat(Task* t)
{
    AnimInstance* body = model(t, GUARDIAN6_PTR_BODY);
    switch (t->state) {
    case GUARDIAN6_DEFEAT:
        fall(t);
        return true;
    case GUARDIAN6_FLOOR:
        if (body)
            on_floor(t, body);
        return true;
    case GUARDIAN6_CRAWL:
        if (body)
            crawl(t, body);
        return true;
    case GUARDIAN6_DEATH:
        if (body)
            death(t, body);
        return true;
    case GUARDIAN6_DEATH_FADE: {
        int32_t& glow = t->work[GUARDIAN6_WORK_DEFEAT_GLOW];
        if (glow > 0)
            glow -= GLOW_STEP;
        // At 5 a frame a full alpha of 255 lasts 51 frames, while the glows, losing 15, are gone
        // after 17.
        if (alpha_of(t) == 0 || fade_alpha(t, -FADE) == 0)
            t->state = GUARDIAN6_VICTORY;
        return true;
    }
    case GUARDIAN6_VICTORY:
        if (guardian_mark_idle(kept_ref(t))) {
            // The argument reads the mark's reference before keep overwrites it, so the old mark
            // is handed over and the new task takes its slot.
            keep(t, guardian_victory_start(kept_ref(t), victory()));
            t->work[GUARDIAN6_WORK_TIMER] = 0;
            t->state = GUARDIAN6_BANNER;
        }
        return true;
    case GUARDIAN6_BANNER:
        if (guardian_victory_wait(t->work[GUARDIAN6_WORK_TIMER], victory()))
            t->state = GUARDIAN6_END_FADE;
        return true;
    default:
        // The end step reports true when it is done, which is turned round here because false ends
        // the guardian.
        return !guardian_victory_end(kept_ref(t));
    }
}
