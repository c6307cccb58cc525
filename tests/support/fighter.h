// A player that fights by keys. Each frame it looks at what the screen shows:
// where the player stands and where the parts it means to strike are drawn
// (screen pixels), and holds only the keys a player has: it walks until the
// part is within the swing's reach, faces it, jumps as high as the part hangs
// (holding the jump until the player has risen nearly that far, as a player
// steers a jump by eye), and swings as the jump tops out. No blow of its own,
// no placement, no life.
#pragma once

#include <vector>

#include "support/drawn_frame.h"

// The player as drawn: its top-left and size on the screen.
SeenBox seen_player();
// Whether the frame shows an item window (a pickup's, a reward's).
bool item_window_shown(const DrawnFrame& seen);

struct Fighter {
    // One frame's keys toward striking `target`: held for the next frame (the
    // caller steps it). `keep_clear` are drawn things the player must not
    // stand in while it waits on the ground (the guardian's body): the fighter
    // strikes from the side of the target where it stands, unless that stand
    // lies in one of them.
    void strike(const SeenBox& target, const std::vector<SeenBox>& keep_clear = {});
    // Whether a jump from the floor the player stands on brings the blade's
    // tip to the part (in flight every part is within reach).
    static bool within_reach(const SeenBox& target);
    // One frame's keys toward striking `target`, a part that comes at the player
    // (it chases the player's middle): the player holds its ground, faces the
    // part and swings so that the tip comes out as the part, or any of `also`
    // (what comes with it), meets it. In flight it holds its place, rising or
    // sinking to the part's height.
    void meet(const SeenBox& target, const std::vector<SeenBox>& also = {});
    // Nothing to strike: walks toward screen x `x` (the player's middle) and
    // stands; in flight, with a height `y` (the player's middle) of 0 or more,
    // flies to (x, y) and holds there.
    void wait_at(float x, float y = -1.0f);
    // Where to wait: the middle of the screen, or, with bodies about, the spot
    // of the floor farthest from them.
    static float clear_spot(const std::vector<SeenBox>& bodies);
    // A pop-up (a pickup's or a reward's item window) seen is confirmed away
    // every fourth frame; true while one shows (no other key then).
    bool confirm_windows(const DrawnFrame& seen);
    // The keys a strike or wait chose, and the swings made.
    std::vector<int> keys;
    int swings = 0;
    // A part lower than the swing reaches standing is sought from below: the
    // player walks off what it stands on toward the part, to land lower (the
    // ledges of a shaft over the guardian's body).
    bool drops = false;
    // Jumps go straight up from the stand: a part that hangs under a body that
    // hurts to touch is not jumped at with the walk's way.
    bool straight = false;

private:
    enum class Move { Ground, Rising, Falling } move = Move::Ground;
    bool swung = false;
    float last_y = 0.0f, last_x = 0.0f;
    bool walked = false;
    int drop_dir = 0;
    int stuck_frames = 0;
    int climb = 0;  // a jump up a step under way, the way it goes (1 right, -1 left)
    int frame = 0;
    // The keys in flight (a ride's glider) toward striking the part.
    void fly_keys(const SeenBox& target);
    // The key in flight that brings the blade's tip to the part's height.
    void fly_height(const SeenBox& target);
    // The keys on the ground toward a stand whose left edge lies in lo..hi.
    void ground_keys(float lo, float hi, bool face_right, bool reach_standing, bool below);
};
