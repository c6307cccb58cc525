// field-shot FOLDER FIELD ROOM SCREEN FRAMES EVERY OUT_PREFIX [SCRIPT]
//
// A developer tool that shows what the engine draws in one place of a world.
// It starts the engine headless on the OpenGL executor (SDL's offscreen video
// driver unless SDL_VIDEODRIVER names another; under xvfb-run it works as
// well), loads the resident data of the data tree FOLDER/data as start-up does
// (no sound is played), starts a game at field FIELD, room ROOM, screen SCREEN,
// runs FRAMES frames through the game's frame passes without sleeping, and
// writes the composed picture of every EVERY-th frame to OUT_PREFIX_NNNN.png,
// NNNN being the frame's number counted from 1.
//
// SCRIPT, when given, is what the player holds: steps N:KEYS separated by
// commas, each holding KEYS (left, right, up, down, jump, attack, sub joined by
// '+', or nothing) for N frames; after the last step nothing is held. "run" among
// the keys walks at the speed item's pace for that step; "sub" is the sub-weapon
// button. "give-N" among them gives the player one of item N in the step's first
// frame, as a pick-up without its pop-up does (a sub-weapon brings its first
// ammunition), and selects a sub-weapon 8..15 given. With a script each picture
// line also prints the player's screen position, state and pose.
//
// The game runs with its field-mode controller, as a game started from a save
// does: walking off an edge of the screen scrolls into the neighbouring screen
// of the same area, or wipes into another field. A step holding leave-up,
// leave-right, leave-down or leave-left puts the player just past that edge in
// its first frame, so the controller leaves through it at the end of the frame.
// The clock moves 16 ms a frame, so timed waits (a wipe's half second) take the
// frames they take in the game.
//
// FIELD_SHOT_PLAYER=X,Y in the environment starts the player at (X, Y) within
// the screen instead of (320, 380), for a place the player cannot walk to.
//
// On the demo data tree:
//   build-test/make-demo-data /tmp/demo
//   SDL_AUDIODRIVER=dummy build-test/field-shot /tmp/demo 0 0 0 60 30 /tmp/shot
// writes /tmp/shot_0030.png and /tmp/shot_0060.png, and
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
// walks off the courtyard's screen 0 and slides into its screen 1 in 64 frames.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game.h"
#include "core/heap.h"
#include "core/maths.h"
#include "core/task.h"
#include "data/datafile.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "player/game_start.h"
#include "player/inventory.h"
#include "player/player.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "support/png_writer.h"
#include "support/scripted_input.h"
#include "world/world.h"

namespace {

// Where a game started by the tool puts the player, within the screen.
constexpr float SHOT_PLAYER_X = 320.0f;
constexpr float SHOT_PLAYER_Y = 380.0f;
constexpr uint32_t FRAME_CLOCK_MS = 16;

bool shot_number(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= low && out <= high;
}

int shot_usage()
{
    std::fprintf(stderr, "usage: field-shot FOLDER FIELD ROOM SCREEN FRAMES EVERY OUT_PREFIX [SCRIPT]\n"
                         "  FOLDER holds the data tree data/; FIELD, ROOM and SCREEN 0..254;\n"
                         "  FRAMES 1 or more; every EVERY-th frame is written to OUT_PREFIX_NNNN.png;\n"
                         "  SCRIPT: N:KEYS,... with KEYS of left right up down jump attack sub run give-ITEM\n"
                         "  joined by +,\n"
                         "  or leave-up leave-right leave-down leave-left to leave through that edge\n");
    return 2;
}

// One step of the script.
struct ShotStep {
    long frames;
    std::vector<int> actions;
    bool run;
    int leave;  // the edge to put the player past in the step's first frame, or -1
    std::vector<int> gifts;  // items given in the step's first frame
};

bool shot_parse_script(const char* text, std::vector<ShotStep>& steps)
{
    static const struct {
        const char* name;
        int action;
    } keys[] = {{"left", ACTION_LEFT}, {"right", ACTION_RIGHT}, {"up", ACTION_UP},
                {"down", ACTION_DOWN}, {"jump", ACTION_JUMP}, {"attack", ACTION_MAIN_WEAPON},
                {"sub", ACTION_SUB_WEAPON}};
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
        ShotStep s{frames, {}, false, -1, {}};
        std::string names = step.substr(colon + 1);
        size_t k = 0;
        while (k < names.size()) {
            size_t plus = names.find('+', k);
            std::string name = names.substr(k, plus == std::string::npos ? std::string::npos : plus - k);
            bool known = name == "run";
            s.run = s.run || known;
            long item;
            if (name.rfind("give-", 0) == 0 && shot_number(name.c_str() + 5, 0, INV_ITEM_COUNT - 1, item)) {
                s.gifts.push_back(int(item));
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
// first tells whether the frame is the step's first.
const ShotStep* shot_step_at(const std::vector<ShotStep>& steps, long frame, bool* first)
{
    for (const ShotStep& s : steps) {
        if (frame <= s.frames) {
            *first = frame == 1;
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

// One of the item, as a pick-up without its pop-up; a sub-weapon is also selected.
void shot_give(int item)
{
    inv_add(item, 1, 0);
    if (item >= 8 && item <= 15 && equipment_table)
        equipment_table[EQUIP_SLOT_SUB_WEAPON] = uint8_t(item);
}

}  // namespace

int main(int argc, char** argv)
{
    long place[3], frames, every;
    if ((argc != 8 && argc != 9) || !argv[1][0] || !argv[7][0])
        return shot_usage();
    std::vector<ShotStep> script;
    if (argc == 9 && !shot_parse_script(argv[8], script))
        return shot_usage();
    for (int i = 0; i < 3; i++)
        if (!shot_number(argv[2 + i], 0, WORLD_NONE - 1, place[i]))
            return shot_usage();
    if (!shot_number(argv[5], 1, 1000000, frames) || !shot_number(argv[6], 1, 1000000, every))
        return shot_usage();
    const std::string prefix = argv[7];

    runtime_fresh(HEAP_MAIN_SIZE);
    clock_use_fake(true);
    // As the game thread's set-up: the random seed and the query result block.
    math_init(1);
    if (!gl_frames_start())
        return 1;
    // Sound banks and music packs load into the sound arena; nothing plays them.
    sound_heap = heap_create(HEAP_SOUND_SIZE);
    files_set_data_root(std::string(argv[1]) + "/data");
    file_layer_ready = 1;
    game_load_resident_data();
    float start_x = SHOT_PLAYER_X, start_y = SHOT_PLAYER_Y;
    if (const char* at = std::getenv("FIELD_SHOT_PLAYER")) {
        if (std::sscanf(at, "%f,%f", &start_x, &start_y) != 2) {
            std::fprintf(stderr, "field-shot: FIELD_SHOT_PLAYER is X,Y within the screen\n");
            return 2;
        }
    }
    world_start_at(0, WORLD_START_LIFE, uint8_t(place[0]), uint8_t(place[1]), uint8_t(place[2]), start_x, start_y,
                   WORLD_START_MAX_LIFE);
    task_push_int(0);
    if (!task_create(FIELDCTL_TASK_LIST, fieldctl_create))
        std::fprintf(stderr, "field-shot: no task record for the field-mode controller\n");
    if (cur_field != place[0] || cur_room != place[1] || cur_screen != place[2])
        std::fprintf(stderr, "field-shot: no field %ld, room %ld, screen %ld: showing field %d, room %d, screen %d\n",
                     place[0], place[1], place[2], cur_field, cur_room, cur_screen);

    if (!script.empty())
        input_script_start();
    std::vector<uint8_t> picture;
    int status = 0;
    for (long frame = 1; frame <= frames && status == 0; frame++) {
        clock_fake_advance(FRAME_CLOCK_MS);
        if (script.empty()) {
            frame_step();
        } else {
            bool first = false;
            const ShotStep* step = shot_step_at(script, frame, &first);
            if (step && first && step->leave >= 0 && player_task)
                shot_put_past_edge(step->leave);
            if (step && first)
                for (int item : step->gifts)
                    shot_give(item);
            if (inv_counts)
                player_set_speed_boost(step && step->run ? 1 : 0);
            static const std::vector<int> none;
            const std::vector<int>& held = step ? step->actions : none;
            input_script_play({{1, held}});
        }
        if (frame % every != 0)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "_%04ld.png", frame);
        const std::string path = prefix + name;
        bool read = gl_read_back_rgba(picture);
        if (!read || !png_write_file(path, 640, 480, picture.data())) {
            std::fprintf(stderr, "field-shot: cannot write %s\n", path.c_str());
            status = 1;
        } else if (!script.empty() && player_task) {
            std::printf("field-shot: %s player (%.2f, %.2f) state %d pose %d key %d\n", path.c_str(),
                        double(player_task->x), double(player_task->y), player_task->state,
                        player_task->anim_seq, player_state.pose_key);
        } else {
            std::printf("field-shot: %s\n", path.c_str());
        }
    }
    runtime_teardown();
    return status;
}
