// The picture behind the title menu, built by children of the title: the
// backdrop, two logo layers over the title scene map and a spawner of short
// sparkles. They animate from the title's clock in whole milliseconds (its work
// slot 20), not from frame counts, and jump to their final look when the intro
// is skipped. The title ends them with itself. Game thread only.
#pragma once
#include <cstdint>

struct Task;

enum : int {
    // Every child: pointer slot 0 its parent (the title, or the spawner for a sparkle).
    INTRO_PTR_PARENT = 0,
    INTRO_WORK_CLOCK = 0,          // the title clock last seen
    // Backdrop.
    BACKDROP_FLOAT_ALPHA = 0,
    BACKDROP_FLOAT_RATE = 1,       // alpha per millisecond
    // Logo layers: pointer slot 1 the one-layer background.
    LOGO_PTR_LAYERS = 1,
    LOGO_WORK_DELTA = 1,           // milliseconds since the previous frame
    LOGO1_FLOAT_DRIFT = 0,         // y per millisecond
    LOGO1_FLOAT_ALPHA = 1,
    LOGO1_FLOAT_DARKNESS = 2,
    LOGO1_FLOAT_ALPHA_RATE = 3,
    LOGO1_FLOAT_DARKNESS_RATE = 4,
    LOGO2_FLOAT_ALPHA_RATE = 0,
    LOGO2_FLOAT_ALPHA = 1,
    // Sparkle spawner: pointer slots 0..15 the live sparkles (the title's pointer
    // argument is cleared with them), their serials in work slots 2..17.
    SPAWNER_SPARKLES = 16,
    SPAWNER_WORK_COUNTER = 0,
    SPAWNER_WORK_INTERVAL = 1,
    SPAWNER_WORK_SERIAL_FIRST = 2,
    // Sparkle.
    SPARKLE_INT_INDEX = 0,         // its pointer slot in the spawner
    SPARKLE_WORK_DELAY = 0,
    SPARKLE_WORK_FRAME = 1,        // cell 0..4
    SPARKLE_WORK_SPAWNER_SERIAL = 2,
};

// Flag word 2 bit set when the intro is skipped: the children take their final look.
constexpr uint32_t TITLE_FW2_INTRO_SKIPPED = 0x8000000;

void title_backdrop_create(Task* task);
bool title_backdrop_update(Task* task);
void title_backdrop_draw(Task* task);

void title_logo1_create(Task* task);
bool title_logo1_update(Task* task);
void title_logo2_create(Task* task);
bool title_logo2_update(Task* task);
// Destroy callback of both logos: ends the layer set in pointer slot 1.
void demo_bg_destroy(Task* task);

void title_sparkle_spawner_create(Task* task);
bool title_sparkle_spawner_update(Task* task);
void title_sparkle_spawner_destroy(Task* task);

void title_sparkle_create(Task* task);
bool title_sparkle_update(Task* task);
void title_sparkle_draw(Task* task);
