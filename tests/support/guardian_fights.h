// What each guardian's scripted fight on the demo world needs besides its blows:
// the tasks the fight makes (none of which may outlive its room) and the keys
// its player presses. The final guardian's tasks are guardian8_fight_tasks.
#pragma once

struct Task;

// The running tasks of guardian N's fight.
int guardian0_fight_tasks();
int guardian1_fight_tasks();
int guardian2_fight_tasks();
int guardian3_fight_tasks();  // with the scripted player actions of the ride
int guardian4_fight_tasks();
int guardian5_fight_tasks();
int guardian6_fight_tasks();
int guardian7_fight_tasks();

// The keys held in the frame numbered `frame` of a fight:
// nothing, but the item windows (a knock-back into the hall's probe, a reward)
// confirmed away every fourth frame;
void fight_keys_confirm(int frame);
// out of the way of guardian 2's landing, to its right;
void guardian2_chase_keys(int frame);
// let go in guardian 4's shaft, to its middle, clear of ledges, to fall out;
void guardian4_shaft_keys(int frame);
// off guardian 5's ride with its item, pressed every second frame while the
// ride runs by itself. Returns the ride, while it lives.
const Task* guardian5_ride_keys(int frame);

// Guardian 4's shaft, while it lives.
const Task* guardian4_running_shaft();
