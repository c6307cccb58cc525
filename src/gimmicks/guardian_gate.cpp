/*
 * Runs the gates that lead into the guardian rooms, in two families that share one state machine
 * and differ by a GateFamily record. A field gate starts by appearing, waiting or ready, an entry
 * gate starts ready. The post-update offers a box to weapons only while the gate is ready, the hit
 * callback marks it struck, and the following updates play the opening, fade the screen and enter
 * the room. Failing conditions lead to the same entering without a strike. The glow's alpha lives
 * in the sprite's corner colour, the other timers and alphas in work slots. The particles are
 * separate tasks that read the values pushed just before their spawn.
 */
#include "gimmicks/guardian_gate.h"

#include <cmath>
#include <initializer_list>

#include "audio/bgm.h"
#include "audio/se.h"
#include "core/drawq.h"
#include "core/maths.h"
#include "data/mapfile.h"
#include "effects/fx.h"
#include "gimmicks/gim_shared.h"
#include "guardians/bossroom.h"
#include "player/inventory.h"
#include "player/player.h"
#include "player/player_action.h"
#include "render/fade.h"
#include "render/gx.h"
#include "render/sprite.h"
#include "render/view.h"
#include "world/flags.h"
#include "world/hitbox.h"
#include "world/objects.h"
#include "world/scriptdata.h"

uint8_t gate_music_variant = 0;
uint8_t entry_gate_music_variant = 0;

namespace {

// Some slots change their use with the state. W_CORE is the core's alpha until the strike and then
// times the glow's swing; F_GLOW_W is the core's size while the gate appears and the glow's width
// afterwards.
enum : int {
    P_ROOM = 0,       // 201, 46
    P_DEPTH = 0,      // 202, 192
    P_DEPTH_STEP = 1,
    W_TIMER = 0,
    W_PULSE = 1,
    W_CLOCK = 2,
    W_CORE = 3,
    W_AURA = 4,
    W_BEAM_ALPHA = 5,
    W_BEAM_PHASE = 6,
    W_FIELD_MUSIC = GIM_GATE_WORK_FIELD_MUSIC,
    W_MUSIC_ON = GIM_GATE_WORK_MUSIC_ON,
    W_RAN = 9,
    W_FIELD = 10,
    W_LAST = 10,
    F_GLOW_W = 0,
    F_GLOW_H = 1,
    F_BEAM_W = 2,
    F_BEAM_H = 3,
    A_SEEN = 0,
    A_FIELD_ENTER = 1,
    A_ENTRY_ENTER = 0,
    // particle slots
    I_KIND = 0,
    I_LAYER = 1,
    I_LOOK = 2,
    I_SPEED = 3,
    I_LIFE = 4,
    I_DIRECTION = 5,
    I_ROLL_DEPTH = 6,
    I_SPARK_DEPTH = 5,
    // A spark's heading arrives in floats[0], the slot a rising particle uses for its sway, and is
    // read once at creation.
    PF_SWAY = 0,
    PF_ALPHA = 1,
    PF_VX = 2,
    PF_VY = 3,
    PF_SPIN = 4,
    PF_UP = 5,
    PF_DOWN = 6,
    PW_FRAMES = 0,
    PW_PHASE = 1,
    PW_TURN = 2,  // the sway factor heads for -limit (1) or +limit (0)
};

enum : int32_t {
    PULSE_DIMMING = 0,
    PULSE_BRIGHTENING = 1,
    PULSE_FADING = 2,
    ALPHA_STEP = 5,
    DIM_ALPHA = 205,
    FULL_ALPHA = 255,
    APPEAR_CELL_FRAMES = 6,
    READY_CELL_FRAMES = 5,
    READY_CELLS = 5,
    CLOCK_END = 100,
    FADE_AT = 3,
    RESUME_FROM = 14,
    FADE_RED = 200,
    FADE_GREEN = 200,
    FADE_BLUE = 255,
    FADE_ADDITIVE = 1,
    FADE_STEP = 15,
    SE_APPEAR = 115,
    SE_STRIKE = 14,
    SE_REFUSED = 7,
    MUSIC_FADE = 40,
    MUSIC_OFF_FADE = 60,
    DEPTH_FIELD = 3,
    LAYER = 10,
    PARTICLE_DEPTH = 3,
    SPIN_STEP = 60,
};

constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
// The steps fit together: alpha goes from 255 to 205 in ten steps of 5, and in those ten the glow
// loses 10 in width and 6 in height, from 92 by 60 to 82 by 54.
constexpr float GLOW_W = 92.0f, GLOW_H = 60.0f, DIM_W = 82.0f, DIM_H = 54.0f;
constexpr float GLOW_W_STEP = 1.0f, GLOW_H_STEP = 0.6f;
constexpr float APPEAR_SIZE = 70.0f, CORE_SIZE = 40.0f;

// What tells the two families apart.
struct GateFamily {
    bool field;           // 201, 46
    uint8_t* music;       // the family's music byte
    float box_x, box_w;   // the struck box, 40 high, at (x + box_x, y)
    uint32_t bit;         // the attacker bit that opens it
    float spark_y;        // the strike's sparks at (x + 20, y + spark_y)
    int32_t odd_angle;    // the sixth spark's heading
    TaskFn particle;
};

const GateFamily field_family{true, &gate_music_variant, 12.0f, 15.0f, GIM_GATE_PROBE_BIT, 20.0f, 231,
                              gim_gate_particle_create};
const GateFamily entry_family{false, &entry_gate_music_variant, 0.0f, 40.0f, GIM_GATE_ENTRY_BIT, 100.0f, 342,
                              gim_entry_gate_particle_create};

// The ready gate's particles by the particle clock: the field gates' place, the
// entry gates' place, sway, lifetime and direction.
struct ReadyParticle {
    int32_t clock;
    float fx, fy, ex, ey;
    int32_t sway, life, direction;
};
constexpr ReadyParticle ready_particles[] = {
    {0, 30, 5, 40, 10, 50, 60, 1},  {0, 5, 25, -10, 15, 40, 50, 0},   {0, 13, 10, 6, 20, 20, 70, 0},
    {22, 27, 13, 34, 26, 60, 60, 0}, {44, 5, 25, -10, 15, 40, 70, 0}, {52, 30, 5, 40, 10, 40, 48, 0},
};

// The strike's sparks: kind, layer, look, speed, lifetime, heading in degrees
// (the sixth's heading is the family's).
struct StrikeSpark {
    int32_t kind, layer, look, speed, life, angle;
};
// Screen y grows downwards, so heading 270 sends a spark straight up. The row with -1 takes the
// family's own heading, 231 or 342. Kind 2 does not fade and goes only when it leaves the screen.
constexpr StrikeSpark strike_sparks[] = {
    {2, 8, 1, 8, 45, 270}, {1, 11, 0, 3, 34, 320}, {1, 11, 0, 3, 46, 162}, {1, 11, 0, 3, 30, 310},
    {1, 11, 0, 3, 42, 191}, {1, 11, 0, 3, 60, 284}, {1, 11, 0, 3, 40, -1},  {1, 11, 0, 3, 50, 12},
};

const GateFamily& family_of(const Task* t)
{
    // The update callback doubles as the family mark. It must be set before anything asks for the
    // family, and replacing it on an entry gate would turn that gate into a field gate.
    return t->update_fn == gim_field_entry_gate_update ? entry_family : field_family;
}

int32_t alpha_of(const Task* t)
{
    return t->sprite.corner_colours[0][3];
}

void set_alpha(Task* t, int32_t alpha)
{
    // The clamp lets callers step past either end: 255 plus 5 stays 255 and does not wrap to 4.
    sprite_set_colours(&t->sprite, 0, 0, 0, uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
}

void glow_size(Task* t, float w, float h)
{
    t->floats[F_GLOW_W] = w;
    t->floats[F_GLOW_H] = h;
}

void grow_glow(Task* t, float sign)
{
    t->floats[F_GLOW_W] += sign * GLOW_W_STEP;
    t->floats[F_GLOW_H] += sign * GLOW_H_STEP;
}

void music_on(Task* t)
{
    bgm_request(GIM_GATE_MUSIC, BGM_MODE_PLAY, MUSIC_FADE);
    t->work[W_MUSIC_ON] = 1;
}

// The field's music back when this gate switched it away.
void give_music_back(Task* t, bool allowed)
{
    // A gate that has not run an update, or has not switched the music, has nothing to give back.
    if (!t->work[W_RAN] || !t->work[W_MUSIC_ON])
        return;
    // Cleared before the request, because a locked gate calls this at every update and its destroy
    // calls it once more; only the first call may act.
    t->work[W_MUSIC_ON] = 0;
    if (*family_of(t).music && allowed)
        bgm_request(t->work[W_FIELD_MUSIC], BGM_MODE_PLAY, MUSIC_FADE);
}

void become_ready(Task* t)
{
    // Only field gates come through here, so their music byte is read directly. An entry gate is
    // created ready and starts its music itself.
    if (gate_music_variant)
        music_on(t);
    glow_size(t, GLOW_W, GLOW_H);
    t->work[W_TIMER] = 0;
    t->work[W_PULSE] = PULSE_DIMMING;
    t->anim_seq = 0;
    t->state = GIM_GUARD_GATE_READY;
}

// Every way into the room starts its fade from the timer's start.
void start_entering(Task* t)
{
    t->work[W_TIMER] = 0;
    t->state = GIM_GUARD_GATE_ENTERING;
}

void spawn_child(const Task* t, float x, float y, TaskFn creator)
{
    gim_spawn_child(t->list, t->view, x, y, creator);
}

void push_ints(std::initializer_list<int32_t> values)
{
    for (int32_t v : values)
        task_push_int(v);
}

void spawn_panel(const Task* t, int32_t variant)
{
    push_ints({20, 100, 60, -20, 60, 2, variant});
    spawn_child(t, t->x + 10.0f, t->y, fx_quad_effect_create);
}

void spawn_rising(const Task* t, const GateFamily& f, const ReadyParticle& p)
{
    // The order must match the I_ slots the particle reads. The sway goes into the speed slot, and
    // an entry gate adds its own depth as a seventh value.
    push_ints({0, 9, 0, p.sway, p.life, p.direction});
    if (!f.field)
        task_push_int(t->depth);
    spawn_child(t, t->x + (f.field ? p.fx : p.ex), t->y + (f.field ? p.fy : p.ey), f.particle);
}

void spawn_strike_sparks(const Task* t, const GateFamily& f)
{
    for (const StrikeSpark& s : strike_sparks) {
        push_ints({s.kind, s.layer, s.look, s.speed, s.life});
        if (!f.field)
            task_push_int(t->depth);
        // Degrees become radians in the pushed float, which the spark turns into its velocity.
        const int32_t degrees = s.angle < 0 ? f.odd_angle : s.angle;
        task_push_float(float(degrees) * DEG_TO_RAD);
        spawn_child(t, t->x + 20.0f, t->y + f.spark_y, f.particle);
    }
}

void run_first_sight(Task* t)
{
    push_ints({0, 1, 280, 280, 60, 20, 0, 160, 0, 10, 0});
    spawn_child(t, t->x - 120.0f, t->y - 120.0f, fx_effect_sprite_create);
    spawn_panel(t, 0);
    se_play(SE_APPEAR, GIM_SE_PRIORITY);
    t->state = GIM_GUARD_GATE_APPEARING;
}

void run_appearing(Task* t)
{
    t->work[W_TIMER]++;
    set_alpha(t, alpha_of(t) + ALPHA_STEP);
    // Held at exactly CORE_SIZE, which the equality test below depends on.
    t->floats[F_GLOW_W] = std::fmax(t->floats[F_GLOW_W] - 0.5f, CORE_SIZE);
    // The timer must pass 6, so each cell lasts seven updates.
    if (t->work[W_TIMER] <= APPEAR_CELL_FRAMES)
        return;
    t->work[W_TIMER] = 0;
    t->anim_seq++;
    if (t->anim_seq == 2)
        spawn_panel(t, 1);
    if (t->anim_seq == 6) {
        // The core shrinks from 70 to 40 in 60 updates, but cell 6 first comes up after 42, with
        // the size at 49. The cell is then put back to 5 and tried again every seven updates, so
        // the gate starts waiting at the 63rd.
        if (t->floats[F_GLOW_W] == CORE_SIZE)
            t->state = GIM_GUARD_GATE_WAITING;
        else
            t->anim_seq = 5;
    }
}

void run_waiting(Task* t)
{
    // Holding the item comes first: it makes the gate ready even when the conditions already fail.
    if (inv_count(GIM_GATE_ITEM) != 0) {
        become_ready(t);
        return;
    }
    if (flag_run_conditions(t))
        return;
    // From 255 the core needs 51 updates to vanish, and the gate then enters with no strike. If
    // the conditions hold again meanwhile, the fade stops where it is and the core does not
    // brighten again.
    t->work[W_CORE] -= ALPHA_STEP;
    if (t->work[W_CORE] <= 0) {
        t->work[W_CORE] = 0;
        start_entering(t);
    }
}

void run_ready(Task* t)
{
    const GateFamily& f = family_of(t);
    t->work[W_TIMER]++;
    // The clock runs 0..100, one round in 101 updates. It starts at 0 and counts before the
    // particles are compared, so the first one comes at 22 and the three for clock 0 only after
    // the first wrap.
    if (++t->work[W_CLOCK] > CLOCK_END)
        t->work[W_CLOCK] = 0;
    if (t->work[W_TIMER] > READY_CELL_FRAMES) {
        t->anim_seq = uint16_t((t->anim_seq + 1) % READY_CELLS);
        t->work[W_TIMER] = 0;
    }
    // The pulse test lets this run once. Fading is final for the ready state, since none of the
    // pulse cases below leads out of it.
    if (t->work[W_PULSE] < PULSE_FADING && !flag_run_conditions(t)) {
        t->work[W_PULSE] = PULSE_FADING;
        if (*f.music) {
            bgm_request(t->work[W_FIELD_MUSIC], BGM_MODE_PLAY_KEEP, MUSIC_FADE);
            // Marks the music as already handed back, so that the destroy callback does not
            // request it again.
            t->work[W_MUSIC_ON] = 0;
        }
    }
    for (const ReadyParticle& p : ready_particles)
        if (p.clock == t->work[W_CLOCK])
            spawn_rising(t, f, p);
    const int32_t alpha = alpha_of(t);
    switch (t->work[W_PULSE]) {
    case PULSE_DIMMING:
        if (alpha > DIM_ALPHA) {
            set_alpha(t, alpha - ALPHA_STEP);
            grow_glow(t, -1.0f);
        } else {
            // Sets the exact end values, so that repeated steps of 0.6 cannot make the glow drift
            // over many pulses.
            set_alpha(t, DIM_ALPHA);
            glow_size(t, DIM_W, DIM_H);
            t->work[W_PULSE] = PULSE_BRIGHTENING;
        }
        break;
    case PULSE_BRIGHTENING:
        if (alpha < FULL_ALPHA) {
            set_alpha(t, alpha + ALPHA_STEP);
            grow_glow(t, 1.0f);
        } else {
            set_alpha(t, FULL_ALPHA);
            glow_size(t, GLOW_W, GLOW_H);
            t->work[W_PULSE] = PULSE_DIMMING;
        }
        break;
    default:
        set_alpha(t, alpha <= ALPHA_STEP ? 0 : alpha - ALPHA_STEP);
        // Tested before the core is lowered. A core at 255 is spent after 51 fading updates, so
        // the entering starts at the 52nd.
        if (alpha_of(t) == 0 && t->work[W_CORE] == 0) {
            start_entering(t);
            break;
        }
        t->work[W_CORE] = t->work[W_CORE] > ALPHA_STEP ? t->work[W_CORE] - ALPHA_STEP : 0;
        break;
    }
}

void run_struck(Task* t)
{
    const GateFamily& f = family_of(t);
    // A field gate starts an action on the player and uses up one item. An entry gate raises its
    // two entering bits and locks the input instead.
    if (f.field) {
        player_action_start(GIM_GATE_PLAYER_ACTION);
        inv_add(GIM_GATE_ITEM, -1, 1);
    } else {
        flag_words[2] |= GIM_GATE_FW2_ENTERING;
        flag_words[1] |= GIM_GATE_FW1_ENTERING;
        game_start_input_lock();
    }
    se_play(SE_STRIKE, GIM_SE_PRIORITY);
    if (*f.music) {
        bgm_request(0, BGM_MODE_STOP, MUSIC_OFF_FADE);
        t->work[W_MUSIC_ON] = 0;
    }
    const int32_t alpha = alpha_of(t);
    // While the gate pulses, alpha lies in 205..255, which puts this value in 0..50, the range of
    // the opening's swing, and the aura in 205..255. An alpha of 230 gives 25 and 230.
    t->work[W_CORE] = 255 - alpha;
    t->work[W_AURA] = 460 - alpha;
    t->work[W_CLOCK] = 205;
    t->state = GIM_GUARD_GATE_OPENING;
    spawn_strike_sparks(t, f);
    t->floats[F_BEAM_W] = 68.0f;
    t->floats[F_BEAM_H] = 30.0f;
    t->work[W_BEAM_ALPHA] = 75;
    t->work[W_BEAM_PHASE] = 0;
}

void run_opening(Task* t)
{
    const int32_t alpha = alpha_of(t);
    if (alpha)
        set_alpha(t, alpha - ALPHA_STEP);
    t->work[W_CLOCK] = t->work[W_CLOCK] > ALPHA_STEP ? t->work[W_CLOCK] - ALPHA_STEP : 0;
    int32_t& pulse = t->work[W_CORE];
    // The direction carries over from the ready pulse: 0 goes on shrinking the glow, anything else
    // grows it. The counter is not drawn here; it only times the turn, ten updates for a full
    // swing, and each end resets the glow to its exact size.
    if (t->work[W_PULSE]) {
        pulse += ALPHA_STEP;
        grow_glow(t, 1.0f);
        if (pulse > 49) {
            glow_size(t, GLOW_W, GLOW_H);
            pulse = 50;
            t->work[W_PULSE] = 0;
        }
    } else {
        pulse -= ALPHA_STEP;
        grow_glow(t, -1.0f);
        if (pulse <= 0) {
            glow_size(t, DIM_W, DIM_H);
            pulse = 0;
            t->work[W_PULSE] = 1;
        }
    }
    // Kept at 0 once spent: the entering waits for it to be exactly 0.
    int32_t& aura = t->work[W_AURA];
    if (aura > 0)
        aura = aura > ALPHA_STEP ? aura - ALPHA_STEP : 0;
    float& w = t->floats[F_BEAM_W];
    float& h = t->floats[F_BEAM_H];
    int32_t& beam = t->work[W_BEAM_ALPHA];
    // The beam narrows from 68 to 40 in four updates, shoots up from 100 to 460 in six, and fades
    // from 255 in steps of 17 until a sixteenth update finds it at 0. It is then done after 26
    // updates and waits for the core and the aura.
    switch (t->work[W_BEAM_PHASE]) {
    case 0:
        beam += 90;
        w -= 7.0f;
        h += 17.5f;
        if (w <= 40.0f) {
            t->work[W_BEAM_PHASE] = 1;
            beam = 255;
        }
        break;
    case 1:
        w += 0.5f;
        h += 60.0f;
        if (h >= 460.0f)
            t->work[W_BEAM_PHASE] = 2;
        break;
    case 2:
        if (beam > 0)
            beam -= 17;
        else
            t->work[W_BEAM_PHASE] = 3;
        w += 1.0f;
        h += 6.0f;
        break;
    default:
        // Both alphas must be spent. A gate struck at alpha 255 needs 51 updates for its core, so
        // that, and not the beam, decides how long the opening lasts.
        if (alpha_of(t) == 0 && aura == 0)
            start_entering(t);
        break;
    }
}

// False once the player is in the guardian room.
bool run_entering(Task* t)
{
    const GateFamily& f = family_of(t);
    // Counts from the 0 that start_entering wrote. The fade test is for equality, so the fade
    // starts only once, at the third update.
    const int32_t n = ++t->work[W_TIMER];
    if (n == FADE_AT)
        fade_start(FADE_RED, FADE_GREEN, FADE_BLUE, FADE_ADDITIVE, FADE_STEP);
    // The short circuit matters: fade_resume is not called before the 14th update, and from then
    // on it is asked at each update until it answers true.
    if (n < RESUME_FROM || !fade_resume())
        return true;
    int32_t room = GIM_GATE_ENTRY_ROOM;
    if (f.field) {
        // Action 0 of a field gate is its seen mark, so the action for entering exists only when
        // there are at least two.
        if (flag_action_count(t) >= 2)
            flag_apply(flag_action_at(t, A_FIELD_ENTER));
        room = t->ints[P_ROOM];
    } else {
        // The gate itself moves 10 to the right before it is handed to bossroom_enter.
        t->x += 10.0f;
        flag_apply(flag_action_at(t, A_ENTRY_ENTER));
    }
    bossroom_enter(room, *f.music, t);
    return false;
}

bool gate_update(Task* t)
{
    // The lock is tested before the menu: a locked gate stands still and gives the music back,
    // while an open menu only holds it still.
    if (flag_words[0] & GIM_GATE_FW0_LOCKED) {
        give_music_back(t, true);
        return true;
    }
    if (flag_words[0] & GIM_FW0_MENU_OPEN)
        return true;
    obj_refresh_scroll(t);
    // Set only once an update gets past both tests. Without it, give_music_back does nothing.
    t->work[W_RAN] = 1;
    switch (t->state) {
    case GIM_GUARD_GATE_FIRST_SIGHT: run_first_sight(t); break;
    case GIM_GUARD_GATE_APPEARING: run_appearing(t); break;
    case GIM_GUARD_GATE_WAITING: run_waiting(t); break;
    case GIM_GUARD_GATE_READY: run_ready(t); break;
    case GIM_GUARD_GATE_STRUCK: run_struck(t); break;
    case GIM_GUARD_GATE_OPENING: run_opening(t); break;
    case GIM_GUARD_GATE_ENTERING: return run_entering(t);
    default: break;
    }
    return true;
}

void gate_post_update(Task* t)
{
    if (t->state != GIM_GUARD_GATE_READY)
        return;
    const GateFamily& f = family_of(t);
    // The box below is given in screen coordinates, so the scroll must be current here too.
    obj_refresh_scroll(t);
    hitbox_add(0, t, t->x - t->draw_x + f.box_x, t->y - t->draw_y, f.box_w, 40.0f, 1, HITBOX_WEAPON_TARGET);
}

bool gate_hit(Task* t)
{
    // The state test also makes further hits harmless once the gate is struck; the next update
    // does the actual opening work.
    if (t->attack_hit != 1 || t->state != GIM_GUARD_GATE_READY)
        return true;
    const GateFamily& f = family_of(t);
    if (!(t->hit_kind & f.bit)) {
        se_play(SE_REFUSED, GIM_SE_PRIORITY);
        return true;
    }
    const Task* p = gim_player();
    // The strike on a field gate starts a player action, so it counts only with a valid player in
    // the ground state. Otherwise the hit passes without a sound and the gate stays ready for
    // another.
    if (!f.field || (p && p->state == PLAYER_GROUND))
        t->state = GIM_GUARD_GATE_STRUCK;
    return true;
}

// What both families set up; the callbacks are the family's.
void gate_setup(Task* t)
{
    t->life = 1;
    t->pause_mask = 0;
    t->orient = 0;
    t->anim_seq = 0;
    // Clears the slots first, so the callers must set their glow size, their field number and
    // anything else of their own after this function.
    for (int i = 0; i <= W_LAST; i++)
        t->work[i] = 0;
    for (int i = F_GLOW_W; i <= F_BEAM_H; i++)
        t->floats[i] = 0.0f;
    t->work[W_CORE] = 255;
    t->work[W_FIELD_MUSIC] = scriptdata_value_by_flag(t->field_no);
}

void field_gate_create(Task* t, uint8_t variant)
{
    gate_music_variant = variant;
    t->update_fn = gim_field_gate_update;
    t->post_update_fn = gim_field_gate_post_update;
    t->after_hit_fn = gim_field_gate_hit;
    t->draw_fn = gim_field_gate_draw;
    t->destroy_fn = gim_field_gate_destroy;
    t->queue_draw_fn = drawq_enqueue_layered;
    gim_set_depth(t, DEPTH_FIELD);
    t->layer = LAYER;
    sprite_init_on_system_texture1(&t->sprite);
    gate_setup(t);
    t->state = GIM_GUARD_GATE_WAITING;
    t->floats[F_GLOW_W] = CORE_SIZE;
    // Kept for the destroy callback, which gives the music back only while the current field is
    // still this one.
    t->work[W_FIELD] = t->field_no;
    set_alpha(t, FULL_ALPHA);
    const PlacementFlagOp* seen = flag_action_at(t, A_SEEN);
    // Without a first action the gate simply waits, with its core at full size.
    if (!seen)
        return;
    // A gate seen before skips the appearing. With the item in hand it is ready at once, otherwise
    // it waits.
    if (flag_holds(seen)) {
        if (inv_count(GIM_GATE_ITEM) != 0)
            become_ready(t);
        return;
    }
    // The seen mark is written at once, so that coming back shows no ring.
    flag_op(seen->value, FLAG_OP_SET, seen->flag);
    t->state = GIM_GUARD_GATE_FIRST_SIGHT;
    t->floats[F_GLOW_W] = APPEAR_SIZE;
    set_alpha(t, 0);
}

void entry_gate_create(Task* t, uint8_t variant)
{
    entry_gate_music_variant = variant;
    t->update_fn = gim_field_entry_gate_update;
    t->post_update_fn = gim_field_entry_gate_post_update;
    t->after_hit_fn = gim_field_entry_gate_hit;
    t->draw_fn = nullptr;
    t->queue_draw_fn = nullptr;
    t->destroy_fn = gim_field_entry_gate_destroy;
    const int32_t cls = t->ints[P_DEPTH], step = t->ints[P_DEPTH_STEP];
    // Class 0 ignores the step and adds 2. A step of 3 adds 7 for a negative class and 17 for a
    // positive one.
    t->depth = object_depth_base + (cls == 0 ? 2 : cls < 0 ? 2 * step + 1 : 2 * step + 11);
    t->z = float(int16_t(t->depth));
    sprite_init_on_system_texture1(&t->sprite);
    gate_setup(t);
    glow_size(t, GLOW_W, GLOW_H);
    set_alpha(t, FULL_ALPHA);
    t->state = GIM_GUARD_GATE_READY;
    if (variant)
        music_on(t);
}

// ---- drawing ----

void emit_cell(Task* t, float u, float v, float w, float h, float x, float y, float dw, float dh, int32_t alpha)
{
    sprite_set_uv_rect(&t->sprite, u, v, w, h);
    t->sprite.width = dw - 0.4f;
    t->sprite.height = dh - 0.4f;
    // The clamp is needed for the beam, whose alpha passes 255 during its first phase: 345 is
    // drawn as 255.
    sprite_emit_quad(&t->sprite, x, y, t->z, uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha), 0);
}

void draw_core(Task* t, float sx, float sy, int32_t alpha)
{
    gx_set_blend_preset(2);
    gx_begin(GX_QUADS, 4);
    emit_cell(t, 880.0f, 0.0f, 40.0f, 40.0f, sx, sy, 40.0f, 40.0f, alpha);
    gx_end();
}

void draw_glow(Task* t, float sx, float sy, int32_t alpha)
{
    const float w = t->floats[F_GLOW_W], h = t->floats[F_GLOW_H];
    gx_set_blend_preset(4);
    gx_begin(GX_QUADS, 4);
    // The glow is centred on the 40-pixel cell and stands on its bottom edge, so it grows upwards.
    // At 92 by 60 it starts 26 to the left of the cell and 20 above it.
    emit_cell(t, 372.0f, 60.0f, 92.0f, 60.0f, sx + (40.0f - w) / 2.0f, sy + 40.0f - h, w, h, alpha);
    gx_end();
}

void draw_beam(Task* t, float sx, float sy)
{
    const float w = t->floats[F_BEAM_W], h = t->floats[F_BEAM_H];
    float top = sy + 40.0f - h, height = h;
    // A very tall beam is cut at the top of the screen while its foot stays in place. With sy 200
    // and h 540 the top would be -300, so it is drawn from 0 with a height of 240.
    if (top <= -300.0f) {
        top = 0.0f;
        height = sy + 40.0f;
    }
    gx_set_blend_preset(4);
    gx_begin(GX_QUADS, 4);
    emit_cell(t, 0.0f, 140.0f, 40.0f, 100.0f, sx + 20.0f - w / 2.0f, top, w, height, t->work[W_BEAM_ALPHA]);
    gx_end();
}

}  // namespace

void gim_gate_new_game()
{
    gate_music_variant = 0;
    entry_gate_music_variant = 0;
}

// ================================================================ 201, 46

void gim_field_gate_create(Task* t)
{
    field_gate_create(t, 0);
}

void gim_field_gate_b_create(Task* t)
{
    field_gate_create(t, 1);
}

bool gim_field_gate_update(Task* t)
{
    return gate_update(t);
}

void gim_field_gate_post_update(Task* t)
{
    gate_post_update(t);
}

bool gim_field_gate_hit(Task* t)
{
    return gate_hit(t);
}

void gim_field_gate_draw(Task* t)
{
    obj_prepare_draw(t);
    const float sx = t->draw_x, sy = t->draw_y;
    const int32_t alpha = alpha_of(t);
    switch (t->state) {
    case GIM_GUARD_GATE_APPEARING: {
        const float size = t->floats[F_GLOW_W];
        gx_set_blend_preset(4);
        // The vertex count must match the cells emitted below: two quads up to cell 2, three from
        // cell 3 on.
        gx_begin(GX_QUADS, t->anim_seq >= 3 ? 12 : 8);
        emit_cell(t, 520.0f + 40.0f * t->anim_seq, 0.0f, 40.0f, 40.0f, sx, sy, 40.0f, 40.0f, 255);
        if (t->anim_seq >= 3)
            emit_cell(t, 680.0f + 40.0f * t->anim_seq, 0.0f, 40.0f, 40.0f, sx, sy, 40.0f, 40.0f, 255);
        // The shrinking core stays centred and keeps its foot on the cell's bottom edge: at size
        // 70 it starts 15 to the left and 30 above.
        emit_cell(t, 880.0f, 0.0f, 40.0f, 40.0f, sx + (40.0f - size) / 2.0f, sy + 40.0f - size, size, size, alpha);
        gx_end();
        break;
    }
    case GIM_GUARD_GATE_WAITING:
        draw_core(t, sx, sy, t->work[W_CORE]);
        break;
    case GIM_GUARD_GATE_READY:
        gx_set_blend_preset(4);
        gx_begin(GX_QUADS, 4);
        emit_cell(t, 80.0f + 48.0f * t->anim_seq, 60.0f, 48.0f, 80.0f, sx - 4.0f, sy - 40.0f, 48.0f, 80.0f,
                  t->work[W_CORE]);
        gx_end();
        draw_core(t, sx, sy, t->work[W_CORE]);
        draw_glow(t, sx, sy, alpha);
        break;
    case GIM_GUARD_GATE_OPENING:
        // The beam reaches past the view's own rectangle.
        gx_set_viewport(0, 0, 640, 480);
        draw_beam(t, sx, sy);
        if (alpha)
            draw_core(t, sx, sy, alpha);
        if (t->work[W_AURA] > 0)
            draw_glow(t, sx, sy, t->work[W_AURA]);
        break;
    // Nothing is drawn at first sight, when struck or while entering.
    default:
        break;
    }
    gx_set_blend_preset(2);
}

void gim_field_gate_destroy(Task* t)
{
    // Leaving for another field must not bring back the old field's music, so the current field is
    // compared with the one kept at creation.
    give_music_back(t, cur_field == t->work[W_FIELD]);
    slot_release(t, t->life);
}

// ================================================================ 202, 192

void gim_field_entry_gate_create(Task* t)
{
    entry_gate_create(t, 0);
}

void gim_field_entry_gate_b_create(Task* t)
{
    entry_gate_create(t, 1);
}

bool gim_field_entry_gate_update(Task* t)
{
    return gate_update(t);
}

void gim_field_entry_gate_post_update(Task* t)
{
    gate_post_update(t);
}

bool gim_field_entry_gate_hit(Task* t)
{
    return gate_hit(t);
}

void gim_field_entry_gate_destroy(Task* t)
{
    give_music_back(t, true);
    slot_release(t, t->life);
}

// ================================================================ particles

namespace {

struct ParticleFamily {
    float rise, sway_step, sway_limit, spark_speed, scale;
    bool snap;
};
// The entry gates' particles have every number doubled. With limit and step both doubled, a sway
// from the middle to its limit still takes eight updates in either family.
constexpr ParticleFamily field_particles{1.75f, 0.125f, 1.0f, 1.0f, 1.0f, false};
constexpr ParticleFamily entry_particles{3.5f, 0.25f, 2.0f, 2.0f, 2.0f, true};

enum : int32_t {
    ROLL_RISING = 0,
    ROLL_HOLDING = 1,
    ROLL_FALLING = 2,
};

bool entry_child(const Task* t)
{
    // Both tests are needed: the sparks of the two families share one update callback, so only the
    // draw callback tells an entry gate's spark.
    return t->update_fn == gim_entry_gate_particle_update || t->draw_fn == gim_entry_gate_spark_draw;
}

const ParticleFamily& particle_family(const Task* t)
{
    return entry_child(t) ? entry_particles : field_particles;
}

int32_t hold_frames(int32_t life)
{
    // Three quarters of the lifetime, cut to whole frames: 50 gives 37.
    return int32_t(0.75f * float(life));
}

void particle_create(Task* t, bool entry)
{
    const ParticleFamily& f = entry ? entry_particles : field_particles;
    const int32_t kind = t->ints[I_KIND], life = t->ints[I_LIFE];
    const int32_t rest = life - hold_frames(life);
    t->queue_draw_fn = drawq_enqueue_layered;
    t->destroy_fn = obj_destroy_release_slot;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->orient = 0;
    t->layer = t->ints[I_LAYER];
    sprite_init_on_system_texture1(&t->sprite);
    t->work[PW_FRAMES] = 0;
    t->work[PW_PHASE] = ROLL_RISING;
    t->floats[PF_SPIN] = 0.0f;
    if (kind == 0) {
        t->update_fn = entry ? gim_entry_gate_particle_update : gim_gate_particle_update;
        t->draw_fn = entry ? gim_entry_gate_particle_draw : gim_gate_particle_draw;
        t->depth = entry ? t->ints[I_ROLL_DEPTH] : object_depth_base + PARTICLE_DEPTH;
        t->floats[PF_SWAY] = 0.0f;
        t->work[PW_TURN] = t->ints[I_DIRECTION] > 0 ? 1 : 0;
        t->floats[PF_ALPHA] = 0.0f;
        // A life of 60 holds until frame 45 and leaves a rest of 15, so alpha gains 68 per update
        // and later loses about 22.7. The test for 0 avoids a division by zero for very short
        // lives.
        t->floats[PF_UP] = rest == 0 ? 255.0f : 255.0f / (0.25f * float(rest));
        t->floats[PF_DOWN] = rest == 0 ? 255.0f : 255.0f / (0.75f * float(rest));
    } else {
        t->update_fn = gim_gate_spark_update;
        t->draw_fn = entry ? gim_entry_gate_spark_draw : gim_gate_spark_draw;
        t->depth = foreground_depth;
        const float angle = t->floats[0], speed = float(t->ints[I_SPEED]) * f.spark_speed;
        t->floats[PF_VX] = std::cos(angle) * speed;
        t->floats[PF_VY] = std::sin(angle) * speed;
        t->floats[PF_ALPHA] = 255.0f;
        t->floats[PF_DOWN] = rest == 0 ? 255.0f : 255.0f / float(rest);
    }
    // Has to follow both branches, since each chooses its own depth.
    t->z = float(int16_t(t->depth));
}

bool on_screen(Task* t)
{
    obj_refresh_scroll(t);
    const float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    // Tests the particle's centre and not its picture, so it goes while half of it may still be
    // showing.
    return sx >= 0.0f && sx <= 640.0f && sy >= 0.0f && sy <= 480.0f;
}

bool rising_update(Task* t)
{
    const ParticleFamily& f = particle_family(t);
    t->y -= f.rise;
    float& s = t->floats[PF_SWAY];
    if (t->work[PW_TURN]) {
        s -= f.sway_step;
        if (s <= -f.sway_limit)
            t->work[PW_TURN] = 0;
    } else {
        s += f.sway_step;
        if (s >= f.sway_limit)
            t->work[PW_TURN] = 1;
    }
    // The sway value is a percentage of the swing: 50 moves a field gate's particle by at most 0.5
    // pixels per update, an entry gate's by at most 1.
    t->x += float(t->ints[I_SPEED]) / 100.0f * s;
    float& alpha = t->floats[PF_ALPHA];
    const int32_t frames = ++t->work[PW_FRAMES];
    switch (t->work[PW_PHASE]) {
    case ROLL_RISING:
        alpha += t->floats[PF_UP];
        if (alpha > 255.0f) {
            alpha = 255.0f;
            t->work[PW_PHASE] = ROLL_HOLDING;
        }
        break;
    case ROLL_HOLDING:
        // The frames count from birth, so the time spent brightening is part of the hold.
        if (frames >= hold_frames(t->ints[I_LIFE]))
            t->work[PW_PHASE] = ROLL_FALLING;
        break;
    default:
        alpha -= t->floats[PF_DOWN];
        if (alpha < 1.0f)
            return false;
        break;
    }
    return on_screen(t);
}

float snapped(float v)
{
    const float whole = std::trunc(v);
    // A fraction above 0.499 goes up, so 10.5 becomes 11. Negative values just lose their
    // fraction: -3.7 becomes -3.
    return v - whole > 0.499f ? whole + 1.0f : whole;
}

void particle_draw(Task* t, bool star)
{
    const ParticleFamily& f = particle_family(t);
    obj_prepare_draw(t);
    float sx = t->x - t->draw_x, sy = t->y - t->draw_y;
    if (f.snap) {
        sx = snapped(sx);
        sy = snapped(sy);
    }
    // Clamped while still a float, because converting a value out of range to uint8_t is
    // undefined.
    const uint8_t alpha = uint8_t(std::fmin(std::fmax(t->floats[PF_ALPHA], 0.0f), 255.0f));
    gx_set_blend_preset(4);
    gx_begin(GX_QUADS, 4);
    if (star) {
        const float half = 26.0f * f.scale;
        sprite_set_uv_rect(&t->sprite, 320.0f, 60.0f, 52.0f, 52.0f);
        t->sprite.width = t->sprite.height = 2.0f * half - 0.4f;
        // The rotation is about the star's centre, which is why the quad is placed half its size
        // to the left and above.
        math_set_rotation_about(t->floats[PF_SPIN], sx, sy);
        sprite_emit_quad_transformed(&t->sprite, sx - half, sy - half, t->z, alpha, 0);
    } else {
        const float half = 7.0f * f.scale;
        sprite_set_uv_rect(&t->sprite, 522.0f, 42.0f, 14.0f, 14.0f);
        t->sprite.width = t->sprite.height = 2.0f * half - 0.4f;
        sprite_emit_quad(&t->sprite, sx - half, sy - half, t->z, alpha, 0);
    }
    gx_end();
    gx_set_blend_preset(2);
}

void spark_draw(Task* t)
{
    particle_draw(t, t->ints[I_LOOK] > 0);
}

}  // namespace

void gim_gate_particle_create(Task* t)
{
    particle_create(t, false);
}

void gim_entry_gate_particle_create(Task* t)
{
    particle_create(t, true);
}

bool gim_gate_particle_update(Task* t)
{
    return rising_update(t);
}

bool gim_entry_gate_particle_update(Task* t)
{
    return rising_update(t);
}

bool gim_gate_spark_update(Task* t)
{
    t->x += t->floats[PF_VX];
    t->y += t->floats[PF_VY];
    float& spin = t->floats[PF_SPIN];
    // 360 looks the same as 0, so going from 360 to 60 keeps the turn even.
    spin = spin >= 360.0f ? float(SPIN_STEP) : spin + float(SPIN_STEP);
    const int32_t frames = ++t->work[PW_FRAMES];
    // A life of 34 holds for 25 frames and then loses 255 / 9 per update, so the spark goes at
    // about its 34th. Other kinds skip this and end only off the screen.
    if (t->ints[I_KIND] == 1 && frames > hold_frames(t->ints[I_LIFE])) {
        t->floats[PF_ALPHA] -= t->floats[PF_DOWN];
        if (t->floats[PF_ALPHA] < 1.0f)
            return false;
    }
    return on_screen(t);
}

void gim_gate_particle_draw(Task* t)
{
    particle_draw(t, false);
}

void gim_entry_gate_particle_draw(Task* t)
{
    particle_draw(t, false);
}

void gim_gate_spark_draw(Task* t)
{
    spark_draw(t);
}

void gim_entry_gate_spark_draw(Task* t)
{
    spark_draw(t);
}
