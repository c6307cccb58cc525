/*
 * Plays and steers the sounds of placed objects and sets the reverb. An emitter plays its sound
 * once and again whenever its conditions have failed and come back, while a source keeps its sound
 * going as long as they hold. A control finds a source through task_channel_table, writes a ramp
 * into its work slots and changes its state; the source carries the ramp out in its own update.
 * Voices can pass to other sounds, so the sequence number read at the play is kept and compared to
 * tell whether a voice is still the same sound. A source destroyed while sounding hands its voice
 * to a fade task.
 */
#include "gimmicks/sound_objects.h"

#include "audio/se.h"
#include "audio/snd.h"
#include "core/game_flags.h"
#include "core/task.h"
#include "input/rumble.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/slot.h"
#include "world/spawn_at.h"

namespace {

enum : int {
    // Emitter parameters.
    E_SOUND = 0,
    // Each group of three runs volume, pan, pitch, and the loops over the ramps rely on that
    // order.
    E_VOLUME = 1,  // p1..p3 start values, p4..p6 end values
    E_PRIORITY = 7,
    E_DELAY = 9,
    E_RUMBLE = 10,
    E_RUMBLE_FRAMES = 11,
    E_LENGTHS = 12,  // p12..p14
    // Source parameters.
    S_ENTRY = 0,
    S_SOUND = 1,
    S_PRIORITY = 2,
    S_VOLUME = 3,
    S_PAN = 4,
    S_PITCH = 5,
    S_FADE = 6,
    // Control parameters.
    C_ENTRY = 0,
    C_LENGTH = 1,  // p1..p4 go to the source's work[1..4]
    // Reverb parameters.
    R_PAUSE = 0,
    R_WET = 2,
    R_DENSITY = 3,
    R_ROOM = 4,
    // Fade task.
    F_VOICE = 0,
    F_FRAMES = 1,
    F_SEQUENCE = 2,
};

// The share of the remaining distance covered in one update, so a change slows towards its end:
// 100 sinks to 97.5, then to about 95.06.
constexpr float SMOOTHING = 0.025f;

bool valid_entry(int32_t entry)
{
    // Guards the index into task_channel_table. A source with an entry outside it plays
    // unregistered, and a control given such an entry finds no source.
    return entry >= 0 && entry < TASK_CHANNEL_COUNT;
}

int32_t voice_sequence(int32_t voice)
{
    return voice >= 0 && voice < SE_VOICE_COUNT ? int32_t(se_voices[voice].sequence) : 0;
}

// A value moved by its step and held at its end once it has passed it.
float ramp(float value, float step, float end)
{
    value += step;
    // The sign of the step tells which side of the end is too far: 98 with a step of 3 and an end
    // of 100 becomes 101 and is set to 100. A step of 0 leaves the value where it is, even away
    // from its end.
    if ((step < 0.0f && value < end) || (step > 0.0f && value > end))
        value = end;
    return value;
}

bool source_sounding(const Task* t)
{
    return gim_voice_sounding(t->work[GIM_SOURCE_WORK_VOICE], t->work[GIM_SOURCE_WORK_SEQUENCE]);
}

void source_play(Task* t)
{
    const int32_t* p = t->ints;
    const int voice = se_play_ex(p[S_SOUND], p[S_PAN], p[S_PRIORITY], p[S_VOLUME], p[S_PITCH]);
    t->work[GIM_SOURCE_WORK_VOICE] = voice;
    // Read straight after the play, while the voice still belongs to this sound.
    t->work[GIM_SOURCE_WORK_SEQUENCE] = voice_sequence(voice);
}

void source_forget_voice(Task* t)
{
    // A voice of -1 fails the range test in gim_voice_sounding, so a forgotten voice cannot pass
    // for a sounding one.
    t->work[GIM_SOURCE_WORK_VOICE] = -1;
    t->work[GIM_SOURCE_WORK_SEQUENCE] = 0;
}

// The applied volume smoothed toward the volume (or sunk under the shop window);
// true when that took the frame.
bool source_smooth(Task* t)
{
    float& applied = t->floats[GIM_SOURCE_FLOAT_APPLIED];
    const float volume = t->floats[GIM_SOURCE_FLOAT_VOLUME];
    const int voice = t->work[GIM_SOURCE_WORK_VOICE];
    const bool shop = (flag_words[3] & GIM_FW3_SHOP_OPEN) != 0;
    // Only the applied volume sinks. The wanted volume is kept, so the sound can climb back to it
    // when the shop closes, and returning true holds ramps and condition checks still until then.
    if (shop && t->ints[S_ENTRY] != GIM_SOURCE_UNSHOPPED) {
        applied -= applied * SMOOTHING;
        se_voice_set_volume(voice, int32_t(applied));
        return true;
    }
    if (!shop && applied != volume) {
        applied += (volume - applied) * SMOOTHING;
        // The climb alone would only creep nearer, so the last stretch of less than 1 is jumped,
        // which ends the smoothing. With a volume of 100, an applied 60 becomes 61.
        if (volume - applied < 1.0f)
            applied = volume;
        se_voice_set_volume(voice, int32_t(applied));
        return true;
    }
    return false;
}

void source_ramp_step(Task* t)
{
    // On failure the check has already set up the fade and its state, so the ramp must not move
    // the values any further.
    if (!gim_sound_source_check_conditions(t))
        return;
    float* f = t->floats;
    const int32_t* w = t->work;
    const int voice = w[GIM_SOURCE_WORK_VOICE];
    // Past the length the exact targets replace the summed steps, which may be slightly off. The
    // state stays at RAMPING, and later updates set the same targets again.
    if (++t->work[GIM_SOURCE_WORK_RAMP] > w[GIM_SOURCE_WORK_LENGTH]) {
        f[GIM_SOURCE_FLOAT_VOLUME] = float(w[GIM_SOURCE_WORK_TARGET_VOLUME]);
        f[GIM_SOURCE_FLOAT_PAN] = float(w[GIM_SOURCE_WORK_TARGET_PAN]);
        f[GIM_SOURCE_FLOAT_PITCH] = float(w[GIM_SOURCE_WORK_TARGET_PITCH]);
        se_voice_set_volume(voice, w[GIM_SOURCE_WORK_TARGET_VOLUME]);
        se_voice_set_pan(voice, w[GIM_SOURCE_WORK_TARGET_PAN] & 0xFF);
        // The pitch call takes the value first and the voice second, the reverse of the volume and
        // pan calls.
        se_voice_set_pitch(int16_t(w[GIM_SOURCE_WORK_TARGET_PITCH]), voice);
    } else {
        for (int i = 0; i < 3; i++)
            f[GIM_SOURCE_FLOAT_VOLUME + i] = ramp(f[GIM_SOURCE_FLOAT_VOLUME + i], f[GIM_SOURCE_FLOAT_STEP + i],
                                                  float(w[GIM_SOURCE_WORK_TARGET_VOLUME + i]));
        se_voice_set_volume(voice, int32_t(f[GIM_SOURCE_FLOAT_VOLUME]));
        se_voice_set_pan(voice, int32_t(f[GIM_SOURCE_FLOAT_PAN]));
        se_voice_set_pitch(int32_t(f[GIM_SOURCE_FLOAT_PITCH]), voice);
    }
    // Keeping the two equal leaves source_smooth nothing to do, so the next update reaches the
    // ramp instead of being taken by smoothing.
    f[GIM_SOURCE_FLOAT_APPLIED] = f[GIM_SOURCE_FLOAT_VOLUME];
}

void source_fade_step(Task* t)
{
    if (flag_run_conditions(t)) {
        t->state = GIM_SOURCE_SOUNDING;
        return;
    }
    float& volume = t->floats[GIM_SOURCE_FLOAT_VOLUME];
    volume += t->floats[GIM_SOURCE_FLOAT_STEP];
    // The test is for below zero, so a fade that lands on 0 stays silent for one more update: 100
    // over 50 frames steps by 2, reaches 0 on the 50th and stops the voice on the 51st.
    if (volume < 0.0f) {
        volume = 0.0f;
        se_voice_stop(t->work[GIM_SOURCE_WORK_VOICE]);
        t->floats[GIM_SOURCE_FLOAT_APPLIED] = 0.0f;
        source_forget_voice(t);
        t->state = GIM_SOURCE_STOPPED;
    } else {
        se_voice_set_volume(t->work[GIM_SOURCE_WORK_VOICE], int32_t(volume));
        t->floats[GIM_SOURCE_FLOAT_APPLIED] = volume;
    }
}

}  // namespace

bool gim_voice_sounding(int32_t voice, int32_t sequence)
{
    if (voice < 0 || voice >= SE_VOICE_COUNT)
        return false;
    const SeVoice& v = se_voices[voice];
    // A different sequence means the voice has since been given to another sound, which the caller
    // must leave alone.
    return int32_t(v.sequence) == sequence && (v.state == SE_VOICE_STARTING || v.state == SE_VOICE_PLAYING);
}

// ---------------------------------------------------------------- emitter

void gim_sound_emitter_create(Task* t)
{
    t->update_fn = gim_sound_emitter_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->anim_seq = 0;
    t->orient = 0;
    t->pause_mask = TASK_PAUSE_TRANSITION;
    t->life = 1;
    t->state = GIM_EMITTER_WAITING;
    gim_sound_emitter_init_ramps(t);
}

// Runs at creation and again on rearming, so each play starts with a fresh delay and fresh ramps.
// floats 0 to 2 hold the current volume, pan and pitch, 3 to 5 their ends and 6 to 8 their steps.
// From 100 to 40 in 30 updates the step is -2; a length of 0 gives a step of 0, and that value
// stays at its start.
void gim_sound_emitter_init_ramps(Task* t)
{
    for (int i = 0; i < 3; i++) {
        const float start = float(t->ints[E_VOLUME + i]), end = float(t->ints[E_VOLUME + 3 + i]);
        const int32_t length = t->ints[E_LENGTHS + i];
        t->floats[i] = start;
        t->floats[3 + i] = end;
        t->floats[6 + i] = length > 0 ? (end - start) / float(length) : 0.0f;
    }
    t->work[GIM_EMITTER_WORK_DELAY] = 0;
    t->work[GIM_EMITTER_WORK_VOICE] = 0;
    // Voice 0 is a real index, so it is the -1 here that marks that nothing has been played.
    t->work[GIM_EMITTER_WORK_SEQUENCE] = -1;
}

bool gim_sound_emitter_update(Task* t)
{
    const int32_t* p = t->ints;
    float* f = t->floats;
    const int voice = t->work[GIM_EMITTER_WORK_VOICE];
    switch (t->state) {
    case GIM_EMITTER_WAITING: {
        // A delay of 0 plays on the first update and 30 on the 31st. The conditions are not asked
        // while waiting.
        if (++t->work[GIM_EMITTER_WORK_DELAY] <= p[E_DELAY])
            break;
        const int played = se_play_ex(p[E_SOUND], p[E_VOLUME + 1], p[E_PRIORITY], p[E_VOLUME], p[E_VOLUME + 2]);
        t->work[GIM_EMITTER_WORK_VOICE] = played;
        t->work[GIM_EMITTER_WORK_SEQUENCE] = played >= 0 ? voice_sequence(played) : -1;
        if (p[E_RUMBLE] != 0) {
            task_push_int(0);
            task_push_int(p[E_RUMBLE_FRAMES]);
            world_spawn_at(t->x, t->y);
            slot_spawn(t->list, rumble_create);
        }
        // With no step to take there is nothing to ramp, and the emitter goes straight to watching
        // for its conditions to fail.
        t->state = f[6] != 0.0f || f[7] != 0.0f || f[8] != 0.0f ? GIM_EMITTER_RAMPING : GIM_EMITTER_PLAYED;
        break;
    }
    case GIM_EMITTER_RAMPING:
        // Without this check the ramp would go on to change a voice that may by now carry another
        // sound.
        if (!gim_voice_sounding(voice, t->work[GIM_EMITTER_WORK_SEQUENCE])) {
            t->state = GIM_EMITTER_PLAYED;
            break;
        }
        for (int i = 0; i < 3; i++)
            f[i] = ramp(f[i], f[6 + i], f[3 + i]);
        se_voice_set_volume(voice, int32_t(f[0]));
        se_voice_set_pan(voice, int32_t(f[1]));
        // The pitch loses its fraction before it is quartered: 10.6 becomes 10, then 2.5.
        se_voice_apply_pitch(voice, float(int32_t(f[2])) * 0.25f);
        break;
    case GIM_EMITTER_PLAYED:
        // The conditions must fail and then hold again before the next play; otherwise the sound
        // would repeat for as long as they held.
        if (!flag_run_conditions(t))
            t->state = GIM_EMITTER_REARMING;
        break;
    default:
        if (flag_run_conditions(t)) {
            gim_sound_emitter_init_ramps(t);
            t->state = GIM_EMITTER_WAITING;
        }
        break;
    }
    return true;
}

// ---------------------------------------------------------------- source

void gim_sound_source_create(Task* t)
{
    t->update_fn = gim_sound_source_update;
    t->destroy_fn = gim_sound_source_destroy;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->anim_seq = 0;
    t->orient = 0;
    // Nothing pauses a source, because its own update has to run during a time stop to mute the
    // voice.
    t->pause_mask = 0;
    t->life = 1;
    t->state = GIM_SOURCE_SOUNDING;
    for (int i = GIM_SOURCE_WORK_RAMP; i <= GIM_SOURCE_WORK_TARGET_PITCH; i++)
        t->work[i] = 0;
    source_play(t);
    t->work[GIM_SOURCE_WORK_MUTED] = 0;
    t->floats[GIM_SOURCE_FLOAT_VOLUME] = float(t->ints[S_VOLUME]);
    t->floats[GIM_SOURCE_FLOAT_PAN] = float(t->ints[S_PAN]);
    t->floats[GIM_SOURCE_FLOAT_PITCH] = float(t->ints[S_PITCH]);
    for (int i = 0; i < 3; i++)
        t->floats[GIM_SOURCE_FLOAT_STEP + i] = 0.0f;
    t->floats[GIM_SOURCE_FLOAT_APPLIED] = float(t->ints[S_VOLUME]);
    // Written back to the parameter, so that the destroy later clears the same entry that is
    // registered here.
    if (t->ints[S_ENTRY] == 255)
        t->ints[S_ENTRY] = 0;
    if (valid_entry(t->ints[S_ENTRY]))
        task_channel_table[t->ints[S_ENTRY]] = t;
}

// Returns whether the source may go on; if not, it starts the fade from the current volume, not
// the placed one. A volume of 80 over 40 frames gives a step of -2, and a length of 0 or less
// takes the whole volume in one step.
bool gim_sound_source_check_conditions(Task* t)
{
    if (flag_run_conditions(t))
        return true;
    t->state = GIM_SOURCE_FADING;
    const int32_t frames = int16_t(t->ints[S_FADE]);
    const float volume = t->floats[GIM_SOURCE_FLOAT_VOLUME];
    t->floats[GIM_SOURCE_FLOAT_STEP] = frames > 0 ? -volume / float(frames) : -volume;
    return false;
}

bool gim_sound_source_update(Task* t)
{
    if (flag_words[3] & GIM_FW3_END_SOURCES)
        return false;
    const int voice = t->work[GIM_SOURCE_WORK_VOICE];
    // Handled before the states, so ramps, fades and replays wait out the time stop. The wanted
    // volume stays in floats, and the first update afterwards gives it back to the voice.
    if (flag_words[0] & GIM_FW0_TIME_STOPPED) {
        t->work[GIM_SOURCE_WORK_MUTED] = 1;
        if (source_sounding(t) && se_voice_get_volume(voice) > 0)
            se_voice_set_volume(voice, 0);
        return true;
    }
    if (t->work[GIM_SOURCE_WORK_MUTED]) {
        t->work[GIM_SOURCE_WORK_MUTED] = 0;
        if (source_sounding(t))
            se_voice_set_volume(voice, int32_t(t->floats[GIM_SOURCE_FLOAT_VOLUME]));
    }
    // A sound that ended by itself also comes here, and the default case below replays it in the
    // same update if the conditions hold. A ramp requested while nothing sounds is dropped with
    // the old state.
    if (!source_sounding(t)) {
        t->state = GIM_SOURCE_STOPPED;
        source_forget_voice(t);
    }
    // A fade sets the applied volume itself, so it must not be smoothed as well.
    if (t->state <= GIM_SOURCE_RAMPING && source_smooth(t))
        return true;
    float* f = t->floats;
    switch (t->state) {
    case GIM_SOURCE_SOUNDING:
        gim_sound_source_check_conditions(t);
        break;
    case GIM_SOURCE_RAMP_REQUESTED: {
        t->work[GIM_SOURCE_WORK_RAMP] = 0;
        const int32_t n = t->work[GIM_SOURCE_WORK_LENGTH];
        // A length of 10 gives steps of a tenth and is stored as 9: nine updates add a step and
        // the tenth sets the exact targets. A length below 1 skips the division and reaches the
        // targets on the next update.
        if (n >= 1) {
            for (int i = 0; i < 3; i++)
                f[GIM_SOURCE_FLOAT_STEP + i] =
                    (float(t->work[GIM_SOURCE_WORK_TARGET_VOLUME + i]) - f[GIM_SOURCE_FLOAT_VOLUME + i]) / float(n);
            t->work[GIM_SOURCE_WORK_LENGTH] = n - 1;
        }
        f[GIM_SOURCE_FLOAT_APPLIED] = f[GIM_SOURCE_FLOAT_VOLUME];
        t->state = GIM_SOURCE_RAMPING;
        break;
    }
    case GIM_SOURCE_RAMPING:
        source_ramp_step(t);
        break;
    case GIM_SOURCE_FADING:
        source_fade_step(t);
        break;
    default:
        if (flag_run_conditions(t)) {
            if (!source_sounding(t)) {
                // A replay starts at the placed volume, and so do the fade and smoothing after it.
                source_play(t);
                f[GIM_SOURCE_FLOAT_VOLUME] = f[GIM_SOURCE_FLOAT_APPLIED] = float(t->ints[S_VOLUME]);
            }
            t->state = GIM_SOURCE_SOUNDING;
        }
        break;
    }
    return true;
}

void gim_sound_source_destroy(Task* t)
{
    if (source_sounding(t)) {
        // The fade task receives these in push order as its voice, frames and sequence, and the
        // pushed float as floats[0].
        task_push_int(t->work[GIM_SOURCE_WORK_VOICE]);
        task_push_int(GIM_SOUND_FADE_FRAMES);
        task_push_int(t->work[GIM_SOURCE_WORK_SEQUENCE]);
        task_push_float(t->floats[GIM_SOURCE_FLOAT_VOLUME]);
        world_spawn_at(0.0f, 0.0f);
        task_create(GIM_SOUND_FADE_LIST, gim_sound_fade_create);
    }
    const int32_t entry = t->ints[S_ENTRY];
    // Another source may have registered under this entry since; clearing it only when it still
    // points here keeps that one reachable for controls.
    if (valid_entry(entry) && task_channel_table[entry] == t)
        task_channel_table[entry] = nullptr;
    slot_release(t, t->life);
}

void gim_sound_fade_create(Task* t)
{
    t->update_fn = gim_sound_fade_update;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
    t->destroy_fn = nullptr;
    t->life = 1;
    t->pause_mask = 0;
    const int32_t frames = t->ints[F_FRAMES];
    // A volume of 100 over 20 frames loses 5 an update and stops on the 20th. Without frames the
    // step is the whole volume, and the first update stops the voice.
    t->floats[1] = frames > 0 ? t->floats[0] / float(frames) : t->floats[0];
}

bool gim_sound_fade_update(Task* t)
{
    const int voice = t->ints[F_VOICE];
    // Asked anew on each update: if the voice has gone to another sound, the countdown runs out
    // without touching it.
    const bool sounding = gim_voice_sounding(voice, t->ints[F_SEQUENCE]);
    t->floats[0] -= t->floats[1];
    if (t->floats[0] > 0.0f) {
        if (sounding)
            se_voice_set_volume(voice, int32_t(t->floats[0]));
        return true;
    }
    if (sounding)
        se_voice_stop(voice);
    return false;
}

// ---------------------------------------------------------------- control

void gim_sound_source_control_create(Task* t)
{
    const int32_t entry = t->ints[C_ENTRY];
    // Looked up once, so the source must be registered before its control is created; with none
    // found, the control ends at its first update.
    Task* source = valid_entry(entry) ? task_channel_table[entry] : nullptr;
    t->ptrs[0] = source;
    t->work[0] = source ? int32_t(source->serial) : -1;
    t->state = GIM_SOUND_APPLY;
    t->pause_mask = 0;
    t->life = 1;
    t->update_fn = gim_sound_source_control_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
}

bool gim_sound_source_control_update(Task* t)
{
    Task* source = static_cast<Task*>(t->ptrs[0]);
    // The pointer alone does not prove that the source is still there, since its Task may have
    // ended or come to hold another object. The creator, serial and active flag must agree before
    // anything is written to it.
    if (!source || source->create_fn != gim_sound_source_create || int32_t(source->serial) != t->work[0] ||
        !source->active)
        return false;
    switch (t->state) {
    case GIM_SOUND_APPLY:
        // Copies the length and the target volume, pan and pitch, which requires the source's four
        // work slots to stay side by side in that order.
        for (int i = 0; i < 4; i++)
            source->work[GIM_SOURCE_WORK_LENGTH + i] = t->ints[C_LENGTH + i];
        source->state = GIM_SOURCE_RAMP_REQUESTED;
        t->state = GIM_SOUND_APPLIED;
        break;
    case GIM_SOUND_APPLIED:
        if (!flag_run_conditions(t))
            t->state = GIM_SOUND_REARMING;
        break;
    default:
        if (flag_run_conditions(t))
            t->state = GIM_SOUND_APPLY;
        break;
    }
    return true;
}

// ---------------------------------------------------------------- reverb

void gim_reverb_create(Task* t)
{
    // A zero parameter lets a room transition pause the task; another value keeps it running
    // through one.
    t->pause_mask = t->ints[R_PAUSE] == 0 ? uint32_t(TASK_PAUSE_TRANSITION) : 0u;
    t->state = GIM_SOUND_APPLY;
    t->life = 1;
    t->update_fn = gim_reverb_update;
    t->destroy_fn = obj_destroy_release_slot;
    t->queue_draw_fn = nullptr;
    t->draw_fn = nullptr;
    t->post_update_fn = nullptr;
    t->after_hit_fn = nullptr;
}

bool gim_reverb_update(Task* t)
{
    switch (t->state) {
    case GIM_SOUND_APPLY:
        // Set once per turn of the conditions and not on each update, so a later change by another
        // object stands. The first time it is set without asking the conditions, and their failure
        // only rearms it and restores nothing.
        snd_set_reverb_scaled(t->ints[R_WET], t->ints[R_DENSITY], t->ints[R_ROOM]);
        t->state = GIM_SOUND_APPLIED;
        break;
    case GIM_SOUND_APPLIED:
        if (!flag_run_conditions(t))
            t->state = GIM_SOUND_REARMING;
        break;
    default:
        if (flag_run_conditions(t))
            t->state = GIM_SOUND_APPLY;
        break;
    }
    return true;
}
