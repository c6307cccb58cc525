// field-shot [--start WHAT] FOLDER [FIELD ROOM SCREEN] FRAMES EVERY OUT_PREFIX [SCRIPT]
//
// A developer tool that shows what the engine draws. It starts the engine
// headless on the OpenGL executor (SDL's offscreen video driver unless
// SDL_VIDEODRIVER names another; under xvfb-run it works as well), loads the
// resident data of the data tree FOLDER/data as start-up does (no sound is
// played), starts where WHAT says, runs FRAMES frames through the game's frame
// passes without sleeping, and writes the composed picture of every EVERY-th
// frame to OUT_PREFIX_NNNN.png, NNNN being the frame's number counted from 1.
//
// WHAT is where the run starts:
//   field    (the default) a game at field FIELD, room ROOM, screen SCREEN, with
//            its field-mode controller and frame clearer, as a game started
//            from a save, the player where a player arrives on that screen:
//            the landing of a doorway that leads there, or on the demo tree
//            the point its room's writer names (support/demo/arrivals.h), else
//            (320, 380);
//   opening  the opening demo of a new game, which ends by starting play in
//            field 1, room 2, screen 1 (no FIELD ROOM SCREEN are given); each
//            picture line names the demo's state and its walk step;
//   check    the program's own start after the loading screen: the check of
//            the options file in the user folder (XDG_DATA_HOME, see README),
//            or the box that says why a data tree cannot start a game,
//            then the title screen, whose menu the script drives (no FIELD
//            ROOM SCREEN are given); each picture line names the title's
//            state, intro stage, clock and cursor while it runs, and the
//            extra-stage select's state, pack and fade while it runs. Quitting
//            from the title ends the run;
//   guardian N (N 0..9 or 12..14; no FIELD ROOM SCREEN are given) a game in
//            room N of the guardian hall (field 12) with the player where it
//            stands to strike the room's gate; in the first frame the room's
//            gate applies its entering action and leads into guardian room N
//            as its entering state does (bossroom_enter with the hall gates'
//            music byte 1) and ends. Each
//            picture line names the slot, the guardian's state and life and the
//            curtain's columns while it moves;
//   fighter N (N a hall slot with a gate; no FIELD ROOM SCREEN are given) a new
//            game's player where the crossroads' doorway lands in hall room 10,
//            which the key-driven fighter of the hall fight tests walks (the
//            probes, what else the slot needs, the menu, the hall) to gate N
//            and strikes before frame 1; from frame 1 on it fights the guardian
//            by keys alone (a SCRIPT is refused). Each picture line names the
//            slot, the guardian's state and life, the player's place and life
//            and the keys the fighter held; the last line says how the fight
//            ended (won, the player fallen, or still on), its frames and the
//            player's life at the gate, at its lowest and in its last frame. Options
//            after N: "--reaction F" has the fighter answer what was shown F
//            frames ago (0..30, 12 without it), "--clumsy SEED" puts
//            clumsy hands between its keys and the game's (support/clumsy_hands.h:
//            jumps and swings up to 8 frames late, aims up to 12 pixels off,
//            one swing in eight thrown at nothing), seeded by SEED;
//   ending   the ending over a new game's state, as the shop starts it when it
//            closes with the ending bit (no FIELD ROOM SCREEN are given); its
//            guests are earned by the flags the script sets before the
//            timeline's guest events, and FIELD_SHOT_PLAY_TIME=MS in the
//            environment sets the play time it shows. Each picture line names
//            the scene clock, the live figures and whether the title is up.
//
// SCRIPT, when given, is what the player holds: steps N:KEYS separated by
// commas, each holding KEYS (left, right, up, down, jump, attack, sub, item,
// confirm, cancel, warp, menu, previous-page, next-page joined by '+', or
// nothing) for N frames; after the last step nothing is held; "warp" is the
// warp-screen button. "run" among the keys walks at the speed item's pace for that
// step; "sub" is the sub-weapon button, "sub-next" selects the next owned
// sub-weapon, "item" the use-item button: held, it is one press, made in the
// step's first frame (the ride of guardian 5 jumps only on a press made while
// it runs by itself, so a held key or a press on foot before it misses the
// jump); "item-taps" presses it afresh on every second frame of the step
// instead. "get-N"
// gives item N in the step's first frame as a pickup does, with its item window;
// "give-N" gives it without the window (a sub-weapon brings its first
// ammunition). A sub-weapon 8..15 or item 19 (the probe, on the sub-weapon
// button) or a use-item 20..34 given either way is also selected. "hurt"
// strikes the player in the step's first frame with a creature's blow from its
// right (2 points, with the hurt flash), and "own-N" gives it item N from the
// step's first frame on ("own-N=C" C of it); "equip-N" gives item N quietly
// and equips it; "talk-N" opens the conversation of text N in the
// step's first frame, as a talk point does; "flag-F=V" sets game flag F to V
// in the step's first frame ("flag-F" to 1); "save" builds the save image in
// memory in the step's first frame where the player stands, as a save point
// does, so that the game-over screen offers to continue; "slots" opens the save
// point's slot screen in the step's first frame where the player stands, with
// saving on and the user folder made (XDG_DATA_HOME, see README); FIELD_SHOT_SAVE_LIMIT=BYTES
// in the environment caps the size of a file written, so a save fails. "orb" starts, in the step's
// first frame, a particle orb riding on a stand-in parent at the player that
// streams its particles (on the second area picture, harmless, toward the side
// the player faces) for as long as the step lasts. "clear-N" ends an extra
// stage in the step's first frame as its stopwatch and script would: N frames
// as the clear time and game flag 1000, so the closing fade leads to the result
// screen. "smite-N" strikes everything on the screen in the step's first frame
// with one main-weapon blow of N (creatures the player cannot reach from the
// floor, to show what they do when hurt). "blow" strikes guardian 0's weak
// points, left and right by turns, or guardian 1's core, every sixth frame of
// the step with a main-weapon blow of 12 (the player's own swing seldom reaches
// them from the floor), so a script can beat it; in guardian 2's chase it
// strikes the beast's mouth (armour while the mouth is shut), on guardian 3's
// ride the body's weak point while it is above the water near the front, in
// guardian 4's shaft its tentacles while they hold the fight back, then its
// eye (armour until its lid is held wide open), guardian 5's rider (its
// proxies, then the thrown rider while it flies), guardian 6's weak point in
// either form, guardian 7's core while it is open, whichever form of the
// final guardian can be struck, and the body of the great blob of slot 9 or
// the flyer of slots 12 to 14. A stand-in weapon holds the blows of "smite-N"
// and "blow", as the player's own swing is held, so what they strike costs the
// player nothing. With a
// script each picture line also prints the player's screen position, state,
// pose and life, and in a guardian room the guardian's state and life.
//
// In play, walking off an edge of the screen scrolls into the neighbouring
// screen of the same area, or wipes into another field. A step holding
// leave-up, leave-right, leave-down or leave-left puts the player just past that
// edge in its first frame, so the controller leaves through it at the end of the
// frame. The clock moves 16 ms a frame, so timed waits (a wipe's half second)
// take the frames they take in the game.
//
// FIELD_SHOT_GUARDIAN=SLOT,P0,P1,... in the environment enters the guardian room
// of the slot in the first frame, as a gate with those parameters would (both
// exits lead back into the current screen): the curtain opens from screen x 300 and the guardian
// comes after it.
//
// FIELD_SHOT_WORD=KIND in the environment is the menu's effect choice: use-item
// 21 (give-21, then item) spells the item-use word of that kind.
//
// FIELD_SHOT_QUADS=1 in the environment writes beside each picture
// OUT_PREFIX_NNNN.txt: every quad the frame drew on the screen, a line each,
// with the picture and cell it shows, its place, colour and average look (what
// the key-driven fighter sees of a frame).
//
// FIELD_SHOT_NO_PICTURES=1 in the environment runs on the recording executor
// in place of OpenGL, much faster: nothing is drawn into pixels and no picture
// is written, but every EVERY-th frame still prints its line (and the quads'
// text with FIELD_SHOT_QUADS); a fighter's run ends with its fight.
//
// FIELD_SHOT_PLAYER=X,Y in the environment starts the player of a field run at
// (X, Y) within the screen instead of where a player arrives, for a place the
// player cannot walk to.
//
// On the demo data tree:
//   build-test/make-demo-data /tmp/demo
//   SDL_AUDIODRIVER=dummy build-test/field-shot /tmp/demo 0 0 0 60 30 /tmp/shot
// writes /tmp/shot_0030.png and /tmp/shot_0060.png,
//   ... field-shot /tmp/demo 1 2 0 40 4 /tmp/hurt 10:,1:hurt,29:
// shows the player's hurt flash and its shards, and
//   ... field-shot /tmp/demo 0 0 0 120 10 /tmp/walk 20:,40:right,30:right+run,20:jump+right
// stands, walks right, runs and jumps,
//   ... field-shot /tmp/demo 1 0 0 90 6 /tmp/blades 1:give-8,5:,1:left,4:,1:sub,4:,1:right,4:,1:sub,4:,1:sub,4:,1:sub
// throws blades at the left wall and through the right doorway, the fourth
// refused,
//   ... field-shot /tmp/demo 1 0 0 240 4 /tmp/bomb 1:give-12,5:,1:sub
// throws a bomb that rolls to the left wall, blinks and explodes (about frame 216),
//   ... field-shot /tmp/demo 1 0 0 70 35 /tmp/volley 1:give-14,5:,1:sub
// throws a volley backward that slides and lies on the floor,
//   ... field-shot /tmp/demo 1 0 0 34 1 /tmp/beam 1:give-15,16:,1:sub,12:,1:right,2:,1:sub
// fires the beam at the left wall (frame 18) and through the right doorway
// (frame 34), and
//   ... field-shot /tmp/demo 1 2 0 90 8 /tmp/slide 20:,70:right
// walks off the courtyard's screen 0 and slides into its screen 1 in 64 frames;
//   ... field-shot /tmp/demo 1 2 1 60 4 /tmp/got 10:,1:get-20,40:,1:confirm
// gives item 20, whose window opens over play and closes on confirm;
//   ... field-shot /tmp/demo 1 2 1 443 10 /tmp/items 20:right,30:,1:confirm,10:,30:right,30:,1:confirm,10:,40:right,30:,1:confirm,10:,60:right,30:,1:confirm,10:,60:right,20:,1:sub-next,5:,12:left,1:sub,30:
// walks right over the start screen's pickups (the warp item, the map
// software, the talk key, the blade and its ammunition), closing each window,
// selects the blade and throws it to the left;
//   ... field-shot --start opening /tmp/demo 480 30 /tmp/opening
// plays the opening demo into the first frames of play;
//   ... field-shot --start guardian 1 /tmp/demo 600 30 /tmp/guardian1
// enters guardian room 1 from the hall: the curtain spreads over the hall room,
// the colossus rises through the floor and slams its arm down toward the player;
//   FIELD_SHOT_PLAYER=430,392 FIELD_SHOT_GUARDIAN=1,2,40,4,0,4,30,2,20,80,0,4,2781,1,2,2
//   ... field-shot /tmp/demo 12 11 0 2300 10 /tmp/g1 300:,6:blow,300:,6:blow,400:,6:blow,200:,6:blow,200:,6:blow,200:,6:blow
// fights it with single blows on its core in a hall room without a pickup: the
// plate falls about frame 650, the core glows, it collapses about frame 1230;
//   ... field-shot --start guardian 5 /tmp/demo 3000 50 /tmp/g5 1:give-26,2999:item-taps+blow
// rides into guardian room 5, jumps off the ride and fights the machine down with
// blows on its rider;
//   ... field-shot /tmp/demo 1 2 1 700 100 /tmp/stop 1:give-25,2:,1:item
// stops time by item 25 beside the well's creatures,
//   ... field-shot /tmp/demo 1 2 0 90 30 /tmp/orb 60:orb
// shows a particle orb's stream,
//   XDG_DATA_HOME=/tmp/user ... field-shot --start check /tmp/demo 700 10 /tmp/title 440:,1:confirm
// boots to the title, waits for its menu and starts a new game, and
//   XDG_DATA_HOME=/tmp/user ... field-shot --start check /tmp/demo 1000 10 /tmp/extra
//       440:,1:down,2:,1:confirm,30:,1:confirm,10:,1:left,2:,1:confirm,180:,1:clear-4321,120:,1:confirm
// goes from the title's extra stages into the first pack's stage, clears it
// and shows the result screen with its new record;
//   ... field-shot /tmp/demo 1 2 1 80 1 /tmp/menu 1:give-3+give-88+equip-85,4:,1:menu,20:,1:next-page,20:,1:cancel
// opens the in-game menu on its item page, steps to the equipment page and
// closes it;
//   FIELD_SHOT_PLAY_TIME=5025000 ... field-shot --start ending /tmp/demo 4500 150 /tmp/ending
//       4150:,1:confirm
// plays the ending: the walkers and the wash, the actors, the guests, the roll,
// the finale, the clear time 01:23:45, and after the confirm the fade back to
// the title;
//   ... field-shot /tmp/demo 1 2 2 200 10 /tmp/talk 10:,1:talk-16,150:,1:confirm
// opens the engraved slate's conversation (typed in the script, as the reading
// item 85 is not equipped) and closes it; with 1:equip-85 first it reads in
// plain ink, and with 1:equip-89 the hint panel offers the memo list on item.
//   FIELD_SHOT_PLAYER=439,392 ... field-shot /tmp/demo 1 3 0 330 6 /tmp/gate 2:,1:flag-102+give-19,100:,1:sub,226:
// shows guardian 0's gate in the courtyard's gate chamber ringing in, glowing,
// struck by the probe, opening its beam and fading white into guardian 0's room;
// with ",300:,400:blow" after the strike (1300 frames) the blows beat it, its
// banner shows about frame 800 and the room's exit leads back beside the
// courtyard's doorway down into the chamber with life refilled; and
//   FIELD_SHOT_PLAYER=470,392 ... field-shot /tmp/demo 1 2 2 215 5 /tmp/down 5:,1:down,209:
// walks down the crypt's entrance behind a wipe into the broken stair,
//   FIELD_SHOT_PLAYER=20,392 ... field-shot /tmp/demo 1 2 2 545 5 /tmp/shop "5:,1:up+own-106=100,200:,
//     1:confirm,30:,1:confirm,60:,1:right,5:,1:right,5:,1:confirm,30:,1:down,10:,1:confirm,40:,1:left,
//     5:,1:confirm,40:,1:down,100:" (one script, without the breaks)
// enters the courtyard's goods shop with 100 coins, buys the charm, asks for the
// draught and declines, is refused the knives and walks out (at x 160 the
// conversation shop, at 580 the picked messages), and
//   ... field-shot /tmp/demo 1 2 1 2300 100 /tmp/over 10:,1:save,1:hurt,99:,...,450:,1:confirm
// with the blow and its wait sixteen times saves, dies, shows the game-over
// screen with continue chosen and, on confirm, plays on from the save image;
// without 1:save the screen offers only the title.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "core/game_flags.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/system.h"
#include "core/task.h"
#include "data/datafile.h"
#include "data/extra_pack.h"
#include "data/text.h"
#include "effects/particle_orb.h"
#include "gimmicks/guardian_gate.h"
#include "guardians/bossroom.h"
#include "world/bossroom_state.h"
#include "events/popup.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "player/equip.h"
#include "core/pacing.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "player/player.h"
#include "render/sysfont.h"
#include "render/texture.h"
#include "core/window_words.h"
#include "data/userfiles.h"
#include "save/save.h"
#include "save/save_screen.h"
#include "screens/data_fault.h"
#include "screens/ending.h"
#include "screens/exstage.h"
#include "screens/gameover.h"
#include "screens/opening.h"
#include "screens/title.h"
#include "support/demo/arrivals.h"
#include "support/demo/rosters.h"
#include "support/file_limit.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "support/creature_guardian_blows.h"
#include "support/guardian0_blows.h"
#include "support/guardian2_blows.h"
#include "support/guardian3_blows.h"
#include "support/guardian4_blows.h"
#include "support/guardian5_blows.h"
#include "support/guardian6_blows.h"
#include "support/guardian7_blows.h"
#include "support/guardian8_blows.h"
#include "support/guardian_fight.h"
#include "support/clumsy_hands.h"
#include "support/creature_blow.h"
#include "support/drawn_frame.h"
#include "support/hall_fighter.h"
#include "support/play_controls.h"
#include "support/png_writer.h"
#include "support/scripted_input.h"
#include "support/scripted_weapon.h"
#include "world/bossroom_state.h"
#include "world/flags.h"
#include "world/objects.h"
#include "world/player_record.h"
#include "world/room.h"
#include "world/slot.h"
#include "world/world.h"

namespace {

// Where a game started by the tool puts the player, within the screen, on a
// screen no doorway leads onto and no writer names a point of.
constexpr float SHOT_PLAYER_X = 320.0f;
constexpr float SHOT_PLAYER_Y = 380.0f;
constexpr int16_t SHOT_BLOWER_LIST = 20;
constexpr int16_t SHOT_FRAME_CLEAR_LIST = 59;
constexpr uint32_t FRAME_CLOCK_MS = 16;

bool shot_number(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= low && out <= high;
}

// The key-driven fighter of "--start fighter N".
HallFighter fighter;

int shot_usage()
{
    std::fprintf(stderr, "usage: field-shot [--start field|opening|check|ending|guardian N|fighter N [--reaction F] [--clumsy SEED]] FOLDER [FIELD ROOM SCREEN] FRAMES "
                         "EVERY OUT_PREFIX "
                         "[SCRIPT]\n"
                         "  FOLDER holds the data tree data/; FIELD, ROOM and SCREEN 0..254, given only to start\n"
                         "  in a field (the default); N a guardian slot 0..9 or 12..14, entered from its hall\n"
                         "  gate; FRAMES 1 or more; every EVERY-th frame is written to\n"
                         "  OUT_PREFIX_NNNN.png;\n"
                         "  SCRIPT: N:KEYS,... with KEYS of left right up down jump attack sub sub-next item item-taps confirm\n"
                         "  cancel warp menu previous-page next-page run orb blow joined by +, leave-up leave-right\n"
                         "  leave-down leave-left to leave through that edge,\n"
                         "  get-N to be given item N with its window, or give-N without it,\n"
                         "  hurt for a blow, own-N (or own-N=C) to own item N, equip-N to hold and equip it,\n"
                         "  talk-N to open the conversation of text N, flag-F=V (or flag-F, to 1) to set game\n"
                         "  flag F, save to build the save image in memory, or clear-N to clear an extra stage\n"
                         "  in N frames, smite-N for a main-weapon blow of N over the whole screen\n");
    return 2;
}

// Where the run starts.
enum class ShotStart { field, opening, check, ending, guardian, fighter };

// One step of the script.
struct ShotStep {
    long frames;
    std::vector<int> actions;
    bool run;
    int leave;  // the edge to put the player past in the step's first frame, or -1
    struct Gift {
        int item;
        bool window;  // the item window opens, as for a pickup
    };
    std::vector<Gift> gifts;  // items given in the step's first frame
    bool hurt;  // a blow in the step's first frame
    std::vector<long> items;  // owned from the step's first frame on
    std::vector<long> item_counts;  // how many of each
    bool orb;  // a particle orb streams for the step
    bool blow;  // blows on guardian 0's weak points during the step
    long equip;  // the item given quietly and equipped in the step's first frame, or -1
    long talk;   // the text whose conversation opens in the step's first frame, or -1
    bool save;   // the save image is built in the step's first frame
    bool slots;  // the save point's slot screen opens in the step's first frame
    std::vector<std::pair<long, long>> flags;  // game flags set in the step's first frame
    long clear;  // the extra stage cleared in the step's first frame with this time in frames, or -1
    long smite;  // a main-weapon blow of this much over the screen in the step's first frame, or -1
    bool taps;   // the use-item button pressed afresh on every second frame of the step
};

long shot_smite_due = -1;
bool shot_guardian_blows = false;
constexpr int SHOT_GUARDIAN_BLOW_EVERY = 6;
constexpr int32_t SHOT_GUARDIAN_BLOW = 12;

void shot_blower_post_update(Task* t)
{
    if (shot_guardian_blows && ++t->work[0] % SHOT_GUARDIAN_BLOW_EVERY == 0 &&
        !guardian2_mouth_blow(SHOT_GUARDIAN_BLOW) && !guardian3_weak_point_blow(SHOT_GUARDIAN_BLOW) &&
        !guardian4_fight_blow(SHOT_GUARDIAN_BLOW) && !guardian6_weak_point_blow(SHOT_GUARDIAN_BLOW) &&
        !guardian7_core_blow(SHOT_GUARDIAN_BLOW) && !creature_guardian_blow(SHOT_GUARDIAN_BLOW) &&
        !guardian5_rider_blow(SHOT_GUARDIAN_BLOW) && !guardian8_form_blow(SHOT_GUARDIAN_BLOW) &&
        !guardian0_weak_point_blow((t->work[0] / SHOT_GUARDIAN_BLOW_EVERY) % 2, SHOT_GUARDIAN_BLOW))
        guardian1_weak_point_blow(SHOT_GUARDIAN_BLOW);
    if (shot_smite_due >= 0)
        scripted_blow(int32_t(shot_smite_due), 0.0f, 0.0f, 640.0f, 480.0f);
    shot_smite_due = -1;
}

bool shot_blower_update(Task*)
{
    return true;
}

// The post-update runs after the update, so the blower has one that keeps it.
void shot_blower_create(Task* t)
{
    t->work[0] = 0;
    t->update_fn = shot_blower_update;
    t->post_update_fn = shot_blower_post_update;
}

bool shot_parse_script(const char* text, std::vector<ShotStep>& steps)
{
    constexpr int action_next_sub_weapon = 12;  // the field controller's sub-weapon cycling key
    static const struct {
        const char* name;
        int action;
    } keys[] = {{"left", ACTION_LEFT}, {"right", ACTION_RIGHT}, {"up", ACTION_UP},
                {"down", ACTION_DOWN}, {"jump", ACTION_JUMP}, {"attack", ACTION_MAIN_WEAPON},
                {"sub", ACTION_SUB_WEAPON}, {"item", ACTION_ITEM}, {"confirm", ACTION_CONFIRM},
                {"cancel", ACTION_CANCEL}, {"warp", ACTION_WARP_SCREEN}, {"menu", ACTION_MENU},
                {"previous-page", 16}, {"next-page", 17}, {"sub-next", action_next_sub_weapon}};
    static const char* const edges[] = {"leave-up", "leave-right", "leave-down", "leave-left"};
    std::string all = text;
    size_t at = 0;
    while (at <= all.size()) {
        size_t end = all.find(',', at);
        std::string step = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t colon = step.find(':');
        long frames;
        if (colon == std::string::npos || !shot_number(step.substr(0, colon).c_str(), 1, 1000000, frames))
            return false;
        ShotStep s{frames, {}, false, -1, {}, false, {}, {}, false, false, -1, -1, false, false, {}, -1, -1, false};
        std::string names = step.substr(colon + 1);
        size_t k = 0;
        while (k < names.size()) {
            size_t plus = names.find('+', k);
            std::string name = names.substr(k, plus == std::string::npos ? std::string::npos : plus - k);
            bool known = name == "run" || name == "hurt";
            s.run = s.run || name == "run";
            s.hurt = s.hurt || name == "hurt";
            if (name == "orb")
                s.orb = known = true;
            if (name == "blow")
                s.blow = known = true;
            if (name == "save")
                s.save = known = true;
            if (name == "slots")
                s.slots = known = true;
            if (name == "item-taps")
                s.taps = known = true;
            long item;
            const bool get = name.rfind("get-", 0) == 0, give = name.rfind("give-", 0) == 0;
            if (name.rfind("own-", 0) == 0) {
                // own-N or own-N=C (C of it, 1 by default)
                const size_t eq = name.find('=');
                long count = 1;
                if (!shot_number(name.substr(4, eq == std::string::npos ? std::string::npos : eq - 4).c_str(), 0,
                                 INV_ITEM_COUNT - 1, item) ||
                    (eq != std::string::npos && !shot_number(name.c_str() + eq + 1, 0, 32767, count)))
                    return false;
                s.items.push_back(item);
                s.item_counts.push_back(count);
                known = true;
            } else if (get || give) {
                if (!shot_number(name.c_str() + (get ? 4 : 5), 0, INV_ITEM_COUNT - 1, item))
                    return false;
                s.gifts.push_back({int(item), get});
                known = true;
            }
            if (name.rfind("equip-", 0) == 0) {
                if (!shot_number(name.c_str() + 6, 0, INV_ITEM_COUNT - 1, s.equip))
                    return false;
                known = true;
            }
            if (name.rfind("flag-", 0) == 0) {
                const size_t eq = name.find('=');
                long flag, value = 1;
                if (!shot_number(name.substr(5, eq == std::string::npos ? std::string::npos : eq - 5).c_str(), 0,
                                 FLAG_COUNT - 1, flag) ||
                    (eq != std::string::npos && !shot_number(name.c_str() + eq + 1, 0, 255, value)))
                    return false;
                s.flags.push_back({flag, value});
                known = true;
            }
            if (name.rfind("talk-", 0) == 0) {
                if (!shot_number(name.c_str() + 5, 0, 65535, s.talk))
                    return false;
                known = true;
            }
            if (name.rfind("clear-", 0) == 0) {
                if (!shot_number(name.c_str() + 6, 0, 0x7FFFFFFF, s.clear))
                    return false;
                known = true;
            }
            if (name.rfind("smite-", 0) == 0) {
                if (!shot_number(name.c_str() + 6, 0, 0x7FFF, s.smite))
                    return false;
                known = true;
            }
            for (int edge = 0; edge < 4; edge++)
                if (name == edges[edge]) {
                    s.leave = edge;
                    known = true;
                }
            for (const auto& key : keys)
                if (name == key.name) {
                    s.actions.push_back(key.action);
                    known = true;
                }
            if (!known)
                return false;
            k = plus == std::string::npos ? names.size() : plus + 1;
        }
        steps.push_back(s);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return !steps.empty();
}

// The actions the script holds in a frame (counted from 1), and whether it runs;
// within is the frame counted within its step, from 1.
const ShotStep* shot_step_at(const std::vector<ShotStep>& steps, long frame, long* within)
{
    for (const ShotStep& s : steps) {
        if (frame <= s.frames) {
            *within = frame;
            return &s;
        }
        frame -= s.frames;
    }
    return nullptr;
}

// Just past an edge (0 up, 1 right, 2 down, 3 left), where the controller's edge
// check finds the player.
void shot_put_past_edge(int edge)
{
    Task* p = player_task;
    switch (edge) {
    case 0: p->y = -9.0f; break;
    case 1: p->x = 601.0f; break;
    case 2: p->y = 433.0f; break;
    default: p->x = -1.0f; break;
    }
}

void shot_gate_create(Task*) {}

// The guardian room of FIELD_SHOT_GUARDIAN, entered from a gate at screen point
// (300, 200) of the current view.
bool shot_enter_guardian_room(const char* values_text)
{
    int32_t values[32] = {};
    int n = 0;
    for (const char* at = values_text; n < 32;) {
        char* end = nullptr;
        const long v = std::strtol(at, &end, 10);
        if (end == at)
            return false;
        values[n++] = int32_t(v);
        if (*end == '\0')
            break;
        if (*end != ',')
            return false;
        at = end + 1;
    }
    float sx, sy;
    room_get_scroll(view_index, &sx, &sy);
    Task* gate = task_create(16, shot_gate_create);
    if (!gate)
        return false;
    gate->x = sx + 300.0f;
    gate->y = sy + 200.0f;
    for (int i = 1; i < n && i < 24; i++)
        gate->ints[i] = values[i];
    // Both exits lead back into the current screen, without an entry walk.
    for (int i = 24; i < 32; i++)
        gate->ints[i] = i % 4 == 3 ? 0 : -1;
    bossroom_enter(values[0], 1, gate);
    task_kill(gate);
    return true;
}

// The hall gate's entering, as its entering state ends: its entering action,
// then the guardian room of its slot with the gates' music byte, then the gate
// is gone. False when the hall room has no gate.
bool shot_enter_from_hall_gate(long slot)
{
    Task* gate = nullptr;
    for (int i = 0; i < task_capacity && !gate; i++)
        if (task_pool[i].active && task_pool[i].create_fn == gim_field_gate_b_create)
            gate = &task_pool[i];
    if (!gate)
        return false;
    if (flag_action_count(gate) >= 2)
        flag_apply(flag_action_at(gate, 1));
    bossroom_enter(int32_t(slot), gate_music_variant, gate);
    task_kill(gate);
    return true;
}

// One of the item, with or without its item window; a sub-weapon or a use-item
// is also selected.
void shot_give(int item, bool window)
{
    inv_add(item, 1, window ? 1 : 0);
    if (((item >= 8 && item <= 15) || item == 19) && equipment_table)
        equipment_table[EQUIP_SLOT_SUB_WEAPON] = uint8_t(item);
    if (item >= 20 && item <= 34 && equipment_table)
        equipment_table[EQUIP_SLOT_USE_ITEM] = uint8_t(item);
}

// The orb's stand-in parent: it keeps to the player, and its work[0] counts the
// frames the stream has left.
bool shot_orb_parent_update(Task* t)
{
    if (player_task) {
        t->x = player_task->base_x + 20.0f;
        t->y = player_task->base_y + 10.0f;
    }
    return --t->work[0] > -60;  // the last particles fly out meanwhile
}

void shot_orb_parent_create(Task* t)
{
    t->update_fn = shot_orb_parent_update;
    t->life = 1;
}

// A cap on the size of the files the game writes, for a save that fails
// (FIELD_SHOT_SAVE_LIMIT); the frames are written past it.
std::unique_ptr<FileSizeLimit> shot_save_limit;
rlim_t shot_save_limit_bytes = 0;

// As a save point does once the options check has turned saving on.
void shot_open_slots(float x)
{
    if (file_user_folder.empty())
        file_make_user_folder();
    system_flag_set(SYSF_SAVE_ENABLED);
    world_open_save_screen(x);
    if (const char* limit = std::getenv("FIELD_SHOT_SAVE_LIMIT")) {
        shot_save_limit_bytes = rlim_t(std::atol(limit));
        shot_save_limit = std::make_unique<FileSizeLimit>(shot_save_limit_bytes);
    }
}

void shot_start_orb(long frames)
{
    if (!player_task)
        return;
    Task* parent = task_create(4, shot_orb_parent_create);
    if (!parent)
        return;
    parent->work[0] = int32_t(frames);
    shot_orb_parent_update(parent);
    task_push_ptr(parent);
    for (int32_t v : {0, 0, player_state.facing == PLAYER_RIGHT ? 1 : 0, 1, 0})
        task_push_int(v);
    task_push_float(0.0f);
    task_push_float(0.0f);
    slot_spawn(15, shot_particle_orb_create);
}

// The running task that `creator` made, or null.
const Task* shot_task_made_by(TaskFn creator)
{
    for (int i = 0; i < task_capacity; i++)
        if (task_pool[i].active && task_pool[i].create_fn == creator)
            return &task_pool[i];
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    ShotStart start = ShotStart::field;
    if (argc > 2 && std::strcmp(argv[1], "--start") == 0) {
        if (std::strcmp(argv[2], "opening") == 0)
            start = ShotStart::opening;
        else if (std::strcmp(argv[2], "check") == 0)
            start = ShotStart::check;
        else if (std::strcmp(argv[2], "ending") == 0)
            start = ShotStart::ending;
        else if (std::strcmp(argv[2], "guardian") == 0)
            start = ShotStart::guardian;
        else if (std::strcmp(argv[2], "fighter") == 0)
            start = ShotStart::fighter;
        else if (std::strcmp(argv[2], "field") != 0)
            return shot_usage();
        arg = 3;
    }
    long guardian_slot = -1;
    if (start == ShotStart::guardian || start == ShotStart::fighter) {
        if (argc <= 3 || !shot_number(argv[3], 0, DEMO_HALL_ROOMS - 1, guardian_slot) || guardian_slot == 10 ||
            guardian_slot == 11)
            return shot_usage();
        if (start == ShotStart::fighter && !hall_fight_plan(int(guardian_slot)))
            return shot_usage();
        arg = 4;
    }
    // The fighter's reaction and hands.
    long reaction = Eyes::REACTION, clumsy_seed = -1;
    while (start == ShotStart::fighter && arg + 1 < argc &&
           (std::strcmp(argv[arg], "--reaction") == 0 || std::strcmp(argv[arg], "--clumsy") == 0)) {
        const bool is_reaction = std::strcmp(argv[arg], "--reaction") == 0;
        if (!shot_number(argv[arg + 1], 0, is_reaction ? Eyes::SLOWEST : 0x7fffffffL,
                         is_reaction ? reaction : clumsy_seed))
            return shot_usage();
        arg += 2;
    }
    const int places = start == ShotStart::field ? 3 : 0;
    const int given = argc - arg, needed = 4 + places;
    if ((given != needed && given != needed + 1) || !argv[arg][0] || !argv[arg + needed - 1][0])
        return shot_usage();
    const char* folder = argv[arg];
    long place[3] = {0, 0, 0}, frames, every;
    for (int i = 0; i < places; i++)
        if (!shot_number(argv[arg + 1 + i], 0, WORLD_NONE - 1, place[i]))
            return shot_usage();
    if (!shot_number(argv[arg + 1 + places], 1, 1000000, frames) ||
        !shot_number(argv[arg + 2 + places], 1, 1000000, every))
        return shot_usage();
    const std::string prefix = argv[arg + 3 + places];
    std::vector<ShotStep> script;
    if (given == needed + 1 && (start == ShotStart::fighter || !shot_parse_script(argv[arg + needed], script)))
        return shot_usage();

    runtime_fresh(HEAP_MAIN_SIZE);
    clock_use_fake(true);
    // As the game thread's set-up: the random seed and the query result block.
    math_init(1);
    const bool pictures = std::getenv("FIELD_SHOT_NO_PICTURES") == nullptr;
    if (pictures ? !gl_frames_start() : !gl_device_make_ready(GX_SCREEN_WIDTH, GX_SCREEN_HEIGHT, false)) {
        if (!pictures)
            std::fprintf(stderr, "field-shot: the recording device could not be made\n");
        return 1;
    }
    const bool quads = std::getenv("FIELD_SHOT_QUADS") != nullptr;
    // What each frame drew, from the first upload on: the fighter's eyes.
    if (quads || start == ShotStart::fighter)
        gpu_tap_start();
    // The plain-string drawer's colour block and the system font it draws with
    // (the system message boxes), as the game thread makes them.
    text_alloc_work_block();
    if (!gx_create_font())
        std::fprintf(stderr, "field-shot: no system font: plain texts stay empty\n");
    // Sound banks and music packs load into the sound arena; nothing plays them.
    sound_heap = heap_create(HEAP_SOUND_SIZE);
    files_set_data_root(std::string(folder) + "/data");
    file_layer_ready = 1;
    // As start-up after the device: the mask pictures there are, which bound the
    // configuration page's mask row (no mask is shown).
    tex_count_masks();
    game_load_data_tree();
    if (start == ShotStart::check) {
        // As the service thread's hand-over after the loading screen: a data tree
        // that cannot start a game says why instead.
        file_make_user_folder();
        if (!task_create(0, data_fault_found.load() ? data_fault_create : title_startup_check_create))
            std::fprintf(stderr, "field-shot: no task record for the start-up check\n");
    } else if (start == ShotStart::ending) {
        // As the shop that closes with the ending bit: a cleared task set, then
        // the first scene on list 0, over a new game's state.
        world_new_game();
        if (const char* ms = std::getenv("FIELD_SHOT_PLAY_TIME"))
            play_time_ms = std::atoi(ms);
        task_clear_all();
        task_push_int(0);
        if (!task_create(0, seq_ending_part1_create))
            std::fprintf(stderr, "field-shot: no task record for the ending\n");
    } else if (start == ShotStart::opening) {
        // As the title's new game: the demo, which starts play when it ends.
        if (!task_create(OPENING_LIST, demo_opening_create))
            std::fprintf(stderr, "field-shot: no task record for the opening demo\n");
        // With the clearer of flag word 15 that the new game makes beside it.
        if (!task_create(SHOT_FRAME_CLEAR_LIST, game_frame_clear_create))
            std::fprintf(stderr, "field-shot: no task record for the frame clearer\n");
    } else if (start == ShotStart::fighter) {
        input_script_start();
        fighter.set_reaction(int(reaction));
        static std::unique_ptr<ClumsyHands> hands;
        if (clumsy_seed >= 0) {
            hands = std::make_unique<ClumsyHands>(uint32_t(clumsy_seed));
            fighter.hands = hands.get();
        }
        if (!fighter.arrive(int(guardian_slot)) || !fighter.to_the_fight()) {
            std::fprintf(stderr, "field-shot: the fighter never reached guardian %ld's room\n", guardian_slot);
            return 1;
        }
        std::printf("field-shot: the fighter struck gate %ld with life %d\n", guardian_slot, fighter.gate_life);
    } else {
        if (start == ShotStart::guardian) {
            place[0] = DEMO_HALL_FIELD;
            place[1] = guardian_slot;
        }
        float start_x = SHOT_PLAYER_X, start_y = SHOT_PLAYER_Y;
        if (start == ShotStart::field)
            demo_arrival_point(uint8_t(place[0]), uint8_t(place[1]), uint8_t(place[2]), start_x, start_y);
        // Where a player stands to strike the room's gate.
        if (start == ShotStart::guardian && !gate_stand(uint8_t(place[0]), uint8_t(place[1]), start_x, start_y)) {
            start_x = SHOT_PLAYER_X;
            start_y = SHOT_PLAYER_Y;
        }
        if (const char* at = std::getenv("FIELD_SHOT_PLAYER")) {
            if (std::sscanf(at, "%f,%f", &start_x, &start_y) != 2) {
                std::fprintf(stderr, "field-shot: FIELD_SHOT_PLAYER is X,Y within the screen\n");
                return 2;
            }
        }
        world_start_at(0, WORLD_START_LIFE, uint8_t(place[0]), uint8_t(place[1]), uint8_t(place[2]), start_x,
                       start_y, WORLD_START_MAX_LIFE);
        if (const char* word = std::getenv("FIELD_SHOT_WORD"))
            menu_effect_choice = std::atoi(word);
        if (!play_controls_create())
            std::fprintf(stderr, "field-shot: no task record for the field-mode controller or the frame clearer\n");
        if (cur_field != place[0] || cur_room != place[1] || cur_screen != place[2])
            std::fprintf(stderr,
                         "field-shot: no field %ld, room %ld, screen %ld: showing field %d, room %d, screen %d\n",
                         place[0], place[1], place[2], cur_field, cur_room, cur_screen);
    }

    if (start == ShotStart::guardian && !shot_enter_from_hall_gate(guardian_slot)) {
        std::fprintf(stderr, "field-shot: hall room %ld has no gate\n", guardian_slot);
        return 1;
    }
    if (const char* guardian = std::getenv("FIELD_SHOT_GUARDIAN")) {
        if (!shot_enter_guardian_room(guardian)) {
            std::fprintf(stderr, "field-shot: FIELD_SHOT_GUARDIAN is SLOT,P0,P1,... (whole numbers)\n");
            return 2;
        }
    }
    if (!script.empty()) {
        input_script_start();
        task_create(SHOT_BLOWER_LIST, shot_blower_create);
        creature_blow_start();
    }
    std::vector<uint8_t> picture;
    int status = 0;
    for (long frame = 1; frame <= frames && status == 0; frame++) {
        clock_fake_advance(FRAME_CLOCK_MS);
        if (start == ShotStart::fighter) {
            if (fighter.fighting())
                fighter.keys();
            else
                input_script_keys({});
            frame_step();
        } else if (script.empty()) {
            frame_step();
        } else {
            long within = 0;
            const ShotStep* step = shot_step_at(script, frame, &within);
            const bool first = within == 1;
            if (step && first && step->leave >= 0 && player_task)
                shot_put_past_edge(step->leave);
            if (step && first) {
                if (step->hurt)
                    creature_blow_next_frame(true);
                shot_smite_due = step->smite;
                for (size_t i = 0; i < step->items.size(); i++)
                    if (inv_counts)
                        inv_counts[step->items[i]] = int16_t(step->item_counts[i]);
                for (const ShotStep::Gift& gift : step->gifts)
                    shot_give(gift.item, gift.window);
                for (const auto& [flag, value] : step->flags)
                    game_flags[flag] = uint8_t(value);
            }
            if (step && first && step->save && player_task)
                save_build_image_at(player_task->x, player_task->y);
            if (step && first && step->slots && player_task)
                shot_open_slots(player_task->x);
            if (step && first && step->orb)
                shot_start_orb(step->frames);
            if (step && first && step->equip >= 0) {
                inv_add(int32_t(step->equip), 1, 0);
                if (!inv_equip(int32_t(step->equip)))
                    std::fprintf(stderr, "field-shot: item %ld cannot be equipped\n", step->equip);
            }
            if (step && first && step->talk >= 0 &&
                !player_start_talk(int32_t(step->talk), 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f))
                std::fprintf(stderr, "field-shot: the player cannot talk now\n");
            if (step && first && step->clear >= 0) {
                // As a stage's stopwatch and its script do: the time, then the flag.
                exstage_clear_frames = int32_t(step->clear);
                game_flags[EXSTAGE_FLAG_CLEARED] = 1;
            }
            if (inv_counts)
                player_set_speed_boost(step && step->run ? 1 : 0);
            shot_guardian_blows = step && step->blow;
            // A tapped button is up on every other frame, so that each press is a fresh one.
            static std::vector<int> held;
            held.clear();
            if (step)
                held = step->actions;
            if (step && step->taps && within % 2 == 0)
                held.push_back(ACTION_ITEM);
            input_script_play({{1, held}});
        }
        if (window_request.load() == WINDOW_REQUEST_DESTROY) {
            std::printf("field-shot: frame %ld: the title quits the program\n", frame);
            break;
        }
        if (start == ShotStart::fighter && !pictures && !fighter.fighting())
            break;
        if (frame % every != 0)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "_%04ld.png", frame);
        const std::string path = prefix + name;
        if (pictures) {
            bool read = gl_read_back_rgba(picture);
            if (shot_save_limit)
                shot_save_limit.reset();
            const bool written = read && png_write_file(path, 640, 480, picture.data());
            if (shot_save_limit_bytes)
                shot_save_limit = std::make_unique<FileSizeLimit>(shot_save_limit_bytes);
            if (!written) {
                std::fprintf(stderr, "field-shot: cannot write %s\n", path.c_str());
                status = 1;
                continue;
            }
        }
        std::printf("field-shot: %s", path.c_str());
        if (quads) {
            static DrawnFrame drawn;
            drawn_frame_read(drawn);
            const std::string text = prefix + name;
            if (std::FILE* f = std::fopen((text.substr(0, text.size() - 3) + "txt").c_str(), "w")) {
                drawn_frame_print(drawn, f);
                std::fclose(f);
            }
        }
        if (const Task* demo = start != ShotStart::field ? shot_task_made_by(demo_opening_create) : nullptr)
            std::printf(" opening state %d walk step %d", demo->state, demo->work[OPENING_WORK_WALK_STEP]);
        if (const Task* title = start == ShotStart::check ? shot_task_made_by(title_create) : nullptr)
            std::printf(" title state %d stage %d clock %d ms cursor %d", title->state, title->work[TITLE_WORK_STAGE],
                        title->work[TITLE_WORK_CLOCK], title->work[TITLE_WORK_CURSOR]);
        if (start == ShotStart::guardian || start == ShotStart::fighter) {
            std::printf(" slot %d", bossroom_slot);
            if (bossroom_guardian)
                std::printf(" guardian state %d life %d%s", bossroom_guardian->state, bossroom_guardian->life,
                            bossroom_guardian->active ? "" : " (ended)");
            else
                std::printf(" no guardian yet");
            if (bossroom_curtain_active)
                std::printf(" curtain %d..%d", bossroom_curtain_first, bossroom_curtain_last);
            else
                std::printf(" curtain still");
        }
        if (start == ShotStart::ending)
            std::printf(" ending clock %d ms sprites %d title %s", seq_clock_ms, seq_live_sprites,
                        shot_task_made_by(title_create) ? "up" : "no");
        if (const Task* over = shot_task_made_by(menu_gameover_create))
            std::printf(" game over mode %d veil %.2f choice %d", over->ints[GAMEOVER_INT_MODE],
                        double(over->floats[GAMEOVER_FLOAT_VEIL]), over->work[GAMEOVER_WORK_CHOICE]);
        if (const Task* list = start == ShotStart::check ? shot_task_made_by(exstage_select_create) : nullptr)
            std::printf(" select state %d pack %d fade %d", list->state, list->work[EXSTAGE_WORK_SELECTED],
                        list->work[EXSTAGE_WORK_FADE]);
        if (const Task* result = shot_task_made_by(exstage_result_create))
            std::printf(" result state %d phase %d", result->state, result->ints[EXSTAGE_RESULT_INT_PHASE]);
        if (!script.empty() && player_task)
            std::printf(" player (%.2f, %.2f) state %d pose %d key %d life %d", double(player_task->x),
                        double(player_task->y), player_task->state, player_task->anim_seq, player_state.pose_key,
                        player_task->life);
        if (start == ShotStart::fighter && player_task) {
            std::printf(" player (%.0f, %.0f) life %d keys", double(player_task->x), double(player_task->y),
                        player_task->life);
            for (int k : fighter.fighter.keys)
                std::printf(" %d", k);
        }
        if (!script.empty() && bossroom_guardian && bossroom_guardian->active)
            std::printf(" guardian state %d life %d", bossroom_guardian->state, bossroom_guardian->life);
        std::printf("\n");
    }
    if (start == ShotStart::fighter) {
        // How the fight ended: won is the room left with the gate's victory
        // flag set and the player on its feet.
        const int32_t life = player_task ? player_task->life : 0;
        const bool won = life > 0 && bossroom_slot == -1 &&
                         game_flags[demo_guardian_victory_flag(int(guardian_slot))] != 0;
        std::printf("field-shot: fighter slot %ld reaction %ld seed %ld: %s after %d frames, life %d at the gate, "
                    "lowest %d, %d at its end\n",
                    guardian_slot, reaction, clumsy_seed, won ? "won" : life <= 0 ? "fell" : "still fighting",
                    fighter.frames, fighter.gate_life, fighter.lowest_life, life > 0 ? fighter.last_life : 0);
    }
    gx_release_font();
    runtime_teardown();
    return status;
}
