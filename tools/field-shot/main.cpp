// field-shot FOLDER FIELD ROOM SCREEN FRAMES EVERY OUT_PREFIX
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
// On the demo data tree:
//   build-test/make-demo-data /tmp/demo
//   SDL_AUDIODRIVER=dummy build-test/field-shot /tmp/demo 0 0 0 60 30 /tmp/shot
// writes /tmp/shot_0030.png and /tmp/shot_0060.png.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "core/heap.h"
#include "data/datafile.h"
#include "platform/files.h"
#include "support/frame_stepper.h"
#include "support/gl_frames.h"
#include "support/png_writer.h"
#include "world/world.h"

namespace {

// Where a game started by the tool puts the player, within the screen.
constexpr float SHOT_PLAYER_X = 320.0f;
constexpr float SHOT_PLAYER_Y = 380.0f;

bool shot_number(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= low && out <= high;
}

int shot_usage()
{
    std::fprintf(stderr, "usage: field-shot FOLDER FIELD ROOM SCREEN FRAMES EVERY OUT_PREFIX\n"
                         "  FOLDER holds the data tree data/; FIELD, ROOM and SCREEN 0..254;\n"
                         "  FRAMES 1 or more; every EVERY-th frame is written to OUT_PREFIX_NNNN.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    long place[3], frames, every;
    if (argc != 8 || !argv[1][0] || !argv[7][0])
        return shot_usage();
    for (int i = 0; i < 3; i++)
        if (!shot_number(argv[2 + i], 0, WORLD_NONE - 1, place[i]))
            return shot_usage();
    if (!shot_number(argv[5], 1, 1000000, frames) || !shot_number(argv[6], 1, 1000000, every))
        return shot_usage();
    const std::string prefix = argv[7];

    runtime_fresh(HEAP_MAIN_SIZE);
    if (!gl_frames_start())
        return 1;
    // Sound banks and music packs load into the sound arena; nothing plays them.
    sound_heap = heap_create(HEAP_SOUND_SIZE);
    files_set_data_root(std::string(argv[1]) + "/data");
    file_layer_ready = 1;
    game_load_resident_data();
    world_start_at(0, WORLD_START_LIFE, uint8_t(place[0]), uint8_t(place[1]), uint8_t(place[2]), SHOT_PLAYER_X,
                   SHOT_PLAYER_Y, WORLD_START_MAX_LIFE);
    if (cur_field != place[0] || cur_room != place[1] || cur_screen != place[2])
        std::fprintf(stderr, "field-shot: no field %ld, room %ld, screen %ld: showing field %d, room %d, screen %d\n",
                     place[0], place[1], place[2], cur_field, cur_room, cur_screen);

    std::vector<uint8_t> picture;
    int status = 0;
    for (long frame = 1; frame <= frames && status == 0; frame++) {
        frame_step();
        if (frame % every != 0)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "_%04ld.png", frame);
        const std::string path = prefix + name;
        if (!gl_read_back_rgba(picture) || !png_write_file(path, 640, 480, picture.data())) {
            std::fprintf(stderr, "field-shot: cannot write %s\n", path.c_str());
            status = 1;
        } else {
            std::printf("field-shot: %s\n", path.c_str());
        }
    }
    runtime_teardown();
    return status;
}
