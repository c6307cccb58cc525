// The steps every guardian repeats: letting go of the player at creation, the
// defeat's lock and slow motion, waiting on its children and its defeat mark,
// the victory (player action, music, banner, wait, fade) and the common destroy.
// A guardian calls them from its own states; what differs between guardians is
// passed in. Game thread only.
#pragma once
#include <cstdint>

#include "core/task_ref.h"

struct AnimInstance;
struct Task;

// Creation: the status overlay shown again (flag word 2 bit 0x80000), the menu
// free (flag word 1 bit 0x100) and input free, whatever the gate's strike or an
// earlier fight left set.
void guardian_start_free();

// The defeat blow: stops the tracked task (as task_kill_tracked_flagged) and
// plays sound 134.
void guardian_defeat_blow();
// The defeat's music: fades the music out over 60 frames and stops it.
void guardian_defeat_music();
// The defeat's lock, in the frame the guardian falls: overlay hidden (word 2
// 0x80000), menu held (word 1 0x100), the player's body box held (word 3
// 0x40000), input locked, and 50 frames of input and sound only.
void guardian_defeat_lock();
// From the next update: half speed (slow motion 1) until the defeat mark's
// sparks have all arrived and the mark sets it back to 0.
void guardian_defeat_slow();

// Waiting on children that report by raising a counter of the guardian: true
// once `signals` has reached `needed`, or the number of children that were made
// when that is smaller (a kept serial of 0 is the inert record of a full pool,
// which never signals), or when none of the children lives any more. A child that
// ends without signalling therefore holds the wait only while another child
// lives.
bool guardian_children_done(int32_t signals, int32_t needed, const TaskRef* children, int count);
// The defeat mark has risen off the screen and idles (state above 4), or it has
// gone, or the pool could not make it.
bool guardian_mark_idle(TaskRef mark);

// The victory, as each guardian has it.
struct GuardianVictory {
    int32_t action_mode;  // the player's scripted action that takes it over
    int32_t banner;       // the banner's name number; -1 shows none
    int32_t music_track;  // -1 requests none
    int32_t music_mode;
    int32_t music_fade;   // frames
    int32_t wait_frames;  // from the victory to the fade
};
// The victory of most guardians: action mode m, track 9 played with the fade
// length the guardian gives, banner n, 450 frames.
GuardianVictory guardian_victory(int32_t action_mode, int32_t banner, int32_t music_fade);
// The victory begins: the mark (when it lives) gets state 6 and ends, the player
// action starts, the music is requested (ignored while music requests are held)
// and the banner shown. The slow motion ends here at the latest: a mark the pool
// could not make never ends it. Returns the player action (the inert record when
// the pool is full); keep it for guardian_victory_end.
Task* guardian_victory_start(TaskRef mark, const GuardianVictory& v);
// One frame of the victory's wait: counts `frames` and, once it is above
// v.wait_frames, removes the banner and starts the white fade (255, 255, 255,
// mode 0, step 5). True in that frame.
bool guardian_victory_wait(int32_t& frames, const GuardianVictory& v);
// One frame of the fade: true once the fade has reached full strength, having
// given the player action (when it still lives) state 3, which lets the player go,
// or, with no action left, lifted the defeat's lock on the menu and the body; the
// guardian's update then returns false and its destroy follows.
bool guardian_victory_end(TaskRef action);
// The player action (when it still lives) gets state 3, which lets the player
// go; with no action left, the defeat's lock on the menu and the body is lifted.
void guardian_let_go(TaskRef action);

// The common destroy: frees the AnimInstances in the pointer slots named by the
// bits of `models` (bit n for pointer slot n) and clears those slots, leaves the
// room (bossroom_exit, which decides the outcome by the current guardian's life),
// clears flag word 2 bit 0x80000 and flag word 3 bit 0x800, frees input and
// releases the task's room slot with its life.
void guardian_release(Task* task, uint32_t models);

// A part's pose in a model, read by the part's id: its position and angle. A part
// the model's set lacks (or no model) stands at the figure's origin, angle 0.
struct GuardianPartPose {
    float x, y, angle;
};
GuardianPartPose guardian_part_pose(const AnimInstance* model, int id);
