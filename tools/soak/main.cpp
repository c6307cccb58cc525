// soak [--minutes M] [--rounds R] [--idle S] [--slots A,B,...] [--reaction F] [--clumsy SEED]
//      [--fight-frames N] [--hang-minutes N] [--hang-at FRAME] FOLDER
//
// A developer tool that plays the whole program for a long time, by keys, as a
// player at the keyboard does, to find what only a long game shows: a write
// after a free, a race between threads, a leak. It runs the game itself, with
// every thread the game runs: the window on the X display that DISPLAY names,
// its event pump and its key input, the render thread drawing into the window,
// the service thread, the music thread and the sound voices (on the audio
// driver SDL_AUDIODRIVER names), in the folder FOLDER, which holds data/ (the
// demo tree: tools/make-demo-data), with a user folder of its own (a fresh
// folder under /tmp as XDG_DATA_HOME, removed at the end, unless
// XDG_DATA_HOME is set).
//
// Its keys go through the X server (XTEST) into the game's window, so they
// reach the game as a user's do. The game thread waits for it between two
// frames (app/frame.h's frame hook): there it reads what the frame left, as
// the tests read it, and chooses the keys for the next frame, which it waits to
// see in the window's key state before the next frame polls it.
//
// The game it plays: from the title a new game; on foot through the courtyard
// and the meadow into the crossroads, and through its doorway into the guardian
// hall's room 10, whose save point it saves at. Then round after round every
// guardian of the hall (or those of --slots) is fought by the key-driven
// fighter of the hall fight tests (support/hall_fighter.h), which takes room
// 10's probes, opens the menu to put the probe on its button, walks the hall to
// the gate and strikes it. After a fight the player is walked back to the hall
// (a win leads back beside the gate, the final guardian's out into the meadow,
// a loss to the game-over screen, the title and the slot saved at room 10) and
// stands idle there for S seconds of frames (60 by default) without a key.
// A fight still on after N game frames (--fight-frames, 36000 by default: the
// budget counts frames, not wall time, so a slow machine gives the fighter no
// fewer), or a gate never reached, is counted unfinished: the player goes back
// to the title from the menu's configuration page, loads the slot saved at
// room 10, and the soak goes on with the next guardian. An unfinished fight is
// the fighter's, not a fault of the program: it is in the figures, and the
// status stays 0.
// After each round it turns through every page of the menu, stands idle 5
// times as long at room 10 and saves again at its save point.
//
// It stops once R rounds (2 by default) are fought and M minutes of game
// frames (60 by default, 60 frames a second) have run, closes the window as a
// user does, and checks that the game ended with status 0 and wrote
// config.ini. Lines on stdout tell each step and fight with the frame count
// and the wall time; the last lines give the figures: frames, hours of game
// frames and of wall time, the fights won, lost and unfinished.
//
// A watchdog takes a game that makes no frame for N minutes of wall time
// (--hang-minutes, 5 by default, 0 for none) for a deadlock: it prints the
// frame count, the step the soak was in and every thread's stack (gdb attached
// from a child: the game runs in this process), then ends the process with
// SIGABRT, so that a core is kept where core dumps are on (the sanitizers turn
// them off unless told not to: scripts/soak.sh does; the line says which).
// "--hang-at FRAME" is for trying it: the game thread stops for good in the
// frame hook after that frame.
//
// A sanitizer's report or the C library's heap check ends the process on its
// own, with its own status. A fatal signal in any thread, the game's or the
// soak's, is reported as the game reports it (platform/crash.h: on stderr and
// in crash.txt in the user folder), then ends the process. A game that ends
// under the soak (a fault, Ctrl+C, a lost X server) is never read while its
// threads tear it down: the driver stops where it stands (support/frame_baton.h).
// The exit status is 0 when everything came, 1 when a step never came or the
// game did not end as it should, 2 on bad arguments.
//
// "--reaction F" has the fighter answer what was shown F frames ago (12
// without it), "--clumsy SEED" puts clumsy hands between its keys and the
// game's (support/clumsy_hands.h). scripts/soak.sh builds it with a sanitizer,
// starts an X server and the load beside it, and reads the run's log.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/frame.h"
#include "app/game.h"
#include "app/startup.h"
#include "core/window_words.h"
#include "events/fieldctl.h"
#include "input/bindings.h"
#include "platform/crash.h"
#include "platform/gpu.h"
#include "platform/keys.h"
#include "platform/thread_name.h"
#include "platform/window.h"
#include "platform/window_x11.h"
#include "player/inventory.h"
#include "save/save_screen.h"
#include "screens/dialog.h"
#include "screens/gameover.h"
#include "screens/menu.h"
#include "screens/menu_config.h"
#include "screens/title.h"
#include "support/demo/crossroads.h"
#include "support/demo/rosters.h"
#include "support/frame_baton.h"
#include "support/frame_stepper.h"
#include "support/game_run.h"
#include "support/hall_fighter.h"
#include "support/on_foot.h"
#include "support/scripted_input.h"
#include "support/x_client.h"
#include "world/bossroom_state.h"
#include "world/player_record.h"
#include "world/world.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FPS = 60;
constexpr int FIGHT_LIMIT = 10 * 60 * FPS;  // game frames a fight may take before the soak gives up on it
constexpr int PROBE = 19;
// The keyboard set's next-page action (Tab by default).
constexpr int ACTION_NEXT_PAGE = 17;
// The keyboard set's action that opens the menu on its configuration page (F9 by default).
constexpr int ACTION_CONFIG_PAGE = 23 + MENU_PAGE_CONFIG;
constexpr int SLOTS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14};
// How long the game thread may wait for keys sent through the X server to
// reach the window's key state: on a loaded machine the window thread may be
// slow to run, and it may be busy with device work, which waits for the game
// thread.
constexpr auto KEY_WAIT = std::chrono::milliseconds(2000);

struct Options {
    int minutes = 60;
    int rounds = 2;
    int idle_seconds = 60;
    int reaction = Eyes::REACTION;
    int hang_minutes = 5;
    int fight_frames = FIGHT_LIMIT;
    long clumsy_seed = -1;
    std::vector<int> slots{std::begin(SLOTS), std::end(SLOTS)};
    std::string folder;
};

// ---------------------------------------------------------------- the frame baton

// The game thread and the driver take turns (support/frame_baton.h): the game
// runs a frame, then waits in the frame hook while the driver looks and
// chooses; the driver's step lets it run the next one.
std::atomic<uint64_t> frames_run{0};
std::atomic<bool> game_over{false};  // app_win_main returned
Clock::time_point started;
// Test only (--hang-at): the frame at which the game thread stops in the hook
// for good, as a deadlock would stop it, to show the watchdog's report.
uint64_t hang_at = 0;

void soak_frame_hook()
{
    const uint64_t frame = frames_run.fetch_add(1) + 1;
    if (hang_at != 0 && frame == hang_at)
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    frame_baton_game_waits();
}

// ---------------------------------------------------------------- keys through the X server

// X keysyms of the virtual keys the game's default key set and the menus use.
unsigned long keysym_of(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return 0x61 + unsigned(vk - 'A');  // XK_a..XK_z
    if (vk >= '0' && vk <= '9')
        return 0x30 + unsigned(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F1 + 11)
        return 0xffbe + unsigned(vk - VK_F1);  // XK_F1..XK_F12
    switch (vk) {
    case VK_LEFT: return 0xff51;
    case VK_UP: return 0xff52;
    case VK_RIGHT: return 0xff53;
    case VK_DOWN: return 0xff54;
    case VK_ESCAPE: return 0xff1b;
    case VK_TAB: return 0xff09;
    case VK_RETURN: return 0xff0d;
    case VK_BACK: return 0xff08;
    case VK_SPACE: return 0x20;
    case VK_HOME: return 0xff50;
    case VK_LCONTROL:
    case VK_CONTROL: return 0xffe3;
    case VK_RCONTROL: return 0xffe4;
    case VK_LSHIFT:
    case VK_SHIFT: return 0xffe1;
    case VK_RSHIFT: return 0xffe2;
    default: return 0;
    }
}

struct KeySender {
    XClient x;
    XWindow window = 0;
    uint8_t sent[256] = {};
    bool pending = false;
    uint64_t late = 0;  // frames whose keys had not reached the game when it went on

    void send(const uint8_t keys[256])
    {
        for (int vk = 0; vk < 256; vk++) {
            const bool down = keys[vk] & 0x80;
            if (down == bool(sent[vk] & 0x80))
                continue;
            const unsigned long sym = keysym_of(vk);
            const unsigned code = sym ? x.keycode_of(x.display, sym) : 0;
            if (code == 0) {
                std::fprintf(stderr, "soak: no X key for virtual key %#x\n", vk);
                continue;
            }
            x.fake_key(x.display, code, down ? 1 : 0, X_CURRENT_TIME);
            sent[vk] = down ? 0x80 : 0;
            pending = true;
        }
        if (pending)
            x.sync(x.display, 0);
    }

    // Before the game goes on: the keys sent are in the window's key state.
    void settle()
    {
        if (!pending)
            return;
        pending = false;
        const Clock::time_point give_up = Clock::now() + KEY_WAIT;
        for (;;) {
            bool all = true;
            for (int vk = 0; vk < 256 && all; vk++)
                if (keysym_of(vk) != 0 && bool(keys_state(vk) & 0x80) != bool(sent[vk] & 0x80))
                    all = false;
            if (all)
                return;
            if (Clock::now() >= give_up) {
                late++;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Gives the window the focus, as a click on it would.
    void focus() { x.set_focus(x.display, window, X_REVERT_TO_PARENT, X_CURRENT_TIME); }
};

KeySender keys;

void soak_sink(const uint8_t snapshot[256]) { keys.send(snapshot); }

// One frame: the keys chosen reach the game, it runs a frame and stands in the
// hook again. Once the game is quitting or has ended, FrameBatonEnded takes the
// driver out of whatever it was doing.
void soak_step()
{
    keys.settle();
    frame_baton_step();
}

// ---------------------------------------------------------------- what it prints

double wall_seconds() { return std::chrono::duration<double>(Clock::now() - started).count(); }

// The last line said: the step the soak is in, for the watchdog.
std::mutex said_mutex;
char said[512] = {};

// Every thread's stack of this process, by gdb from a child (the game runs in
// this process), on stdout. Whatever was preloaded for the game (a heap
// checker) stays out of gdb. All it needs is made before the game runs: a
// deadlock may hold the heap's locks, and posix_spawn takes none of them.
struct StackDump {
    std::string pid = std::to_string(getpid());
    std::vector<std::string> env_lines;
    std::vector<char*> envp;
    const char* argv[13] = {"gdb", "-nx", "-q", "-batch", "-iex", "set print thread-events off", "-p", pid.c_str(),
                            "-ex", "info threads", "-ex", "thread apply all bt", nullptr};

    StackDump()
    {
        for (char** e = environ; *e; e++)
            if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "MALLOC_", 7) != 0 &&
                std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0)
                env_lines.emplace_back(*e);
        for (std::string& line : env_lines)
            envp.push_back(line.data());
        envp.push_back(nullptr);
    }

    void print()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t child = 0;
        const int failed = posix_spawnp(&child, "gdb", &actions, nullptr, const_cast<char* const*>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            std::printf("soak: gdb could not start (%s): no stacks\n", std::strerror(failed));
            return;
        }
        // gdb stops every thread while it reads them; one that hangs itself is not waited for long.
        const Clock::time_point give_up = Clock::now() + std::chrono::minutes(5);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (Clock::now() >= give_up) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                std::printf("soak: gdb took more than 5 minutes: stopped\n");
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::fflush(stdout);
    }
};

void say(const char* what, ...) __attribute__((format(printf, 1, 2)));
void say(const char* what, ...)
{
    const double wall = wall_seconds();
    const uint64_t frames = frames_run.load();
    char line[512];
    const int head = std::snprintf(line, sizeof line, "%02d:%02d:%02d frame %llu (%.2f of real time): ",
                                   int(wall / 3600), int(wall / 60) % 60, int(wall) % 60,
                                   static_cast<unsigned long long>(frames), wall > 0 ? frames / (wall * FPS) : 0.0);
    va_list args;
    va_start(args, what);
    std::vsnprintf(line + head, sizeof line - size_t(head), what, args);
    va_end(args);
    std::printf("soak: %s\n", line);
    std::fflush(stdout);
    std::lock_guard<std::mutex> lock(said_mutex);
    std::memcpy(said, line, sizeof said);
}

// ---------------------------------------------------------------- the watchdog

// A game that makes no frame for this long is taken for a deadlock: the soak
// prints where it stood and every thread's stack, and ends the process with
// SIGABRT, so that a core is kept where cores are dumped (and says so only
// when core dumps are on in this process).
void watchdog(int minutes)
{
    crash_thread_install();
    StackDump stacks;
    const auto limit = std::chrono::minutes(minutes);
    uint64_t seen = frames_run.load();
    Clock::time_point moved = Clock::now();
    while (!game_over.load()) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const uint64_t now = frames_run.load();
        if (now != seen) {
            seen = now;
            moved = Clock::now();
            continue;
        }
        if (Clock::now() - moved < limit || game_over.load())
            continue;
        char step[sizeof said];
        {
            std::lock_guard<std::mutex> lock(said_mutex);
            std::memcpy(step, said, sizeof step);
        }
        std::printf("soak: DEADLOCK: no frame for %d min at frame %llu (%.2f hours of wall time); game state %d\n"
                    "soak: the step it was in: %s\n"
                    "soak: every thread's stack:\n",
                    minutes, static_cast<unsigned long long>(seen), wall_seconds() / 3600.0, int(game_state.load()),
                    step[0] ? step : "(before the first step)");
        std::fflush(stdout);
        std::fflush(stderr);
        stacks.print();
        // The sanitizers turn core dumps off at start (their disable_coredump
        // option, which scripts/soak.sh sets to 0), so the words come from
        // the limit in force, not from the build.
        struct rlimit core_limit {};
        if (getrlimit(RLIMIT_CORE, &core_limit) == 0 && core_limit.rlim_cur != 0)
            std::printf("soak: DEADLOCK: ending the process with SIGABRT, so that a core is kept\n");
        else
            std::printf("soak: DEADLOCK: ending the process with SIGABRT; no core is written: core dumps are off in "
                        "this process (ulimit -c 0, or a sanitizer's disable_coredump)\n");
        std::fflush(stdout);
        signal(SIGABRT, SIG_DFL);
        std::abort();
    }
}

// ---------------------------------------------------------------- the game played

struct Player : OnFoot {
    Options options;
    std::unique_ptr<ClumsyHands> hands;
    int won = 0, lost = 0, unfinished = 0;
    std::vector<int> won_by_slot = std::vector<int>(15, 0);
    std::vector<int> lost_by_slot = std::vector<int>(15, 0);
    std::vector<int> unfinished_by_slot = std::vector<int>(15, 0);

    static bool in_play() { return player_task != nullptr && made_by(fieldctl_create) != nullptr; }

    static float crossroads_door(uint8_t field, uint8_t room)
    {
        for (int k = 0; k < DEMO_CROSSROADS_WAYS; k++)
            if (demo_crossroads_ways[k].field == field && demo_crossroads_ways[k].room == room)
                return float(DEMO_CROSSROADS_DOOR_FIRST_X + DEMO_CROSSROADS_DOOR_STEP * k);
        return 0.0f;
    }

    // From the title's intro to its menu, a new game, its opening and play on
    // the courtyard's start screen.
    bool new_game()
    {
        Task* title = nullptr;
        // The attract sequence, skipped by a press.
        for (int f = 0; f < 3000 && !(title = made_by(title_create)); f += 20) {
            hold({ACTION_CONFIRM}, 1);
            hold({}, 19);
        }
        if (!title)
            return false;
        run_until([&] { return title->work[TITLE_WORK_STAGE] == TITLE_STAGE_MENU; }, 1200);
        for (int i = 0; i < 8 && title->work[TITLE_WORK_CURSOR] != TITLE_ENTRY_NEW_GAME; i++)
            play({{1, {ACTION_MENU_UP}}, {8, {}}});
        play({{1, {}}, {1, {ACTION_CONFIRM}}, {1, {}}});
        run_until([] { return in_play(); }, 3000);
        step(30);
        return in_play() && cur_field == 1;
    }

    // Standing on a save point: the save screen's first slot written (a used
    // one answered yes), then closed.
    bool save_here()
    {
        play({{1, {ACTION_DOWN}}, {1, {}}});
        Task* screen = nullptr;
        run_until([&] { return (screen = made_by(save_screen_create)) != nullptr; }, 30);
        if (!screen)
            return false;
        run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_SAVE_SELECT; }, 60);
        play({{1, {ACTION_CONFIRM}}, {1, {}}});
        run_until([&] {
            const int32_t s = screen->ints[SAVE_SCREEN_INT_STATE];
            return s == SAVE_SCREEN_QUESTION || s == SAVE_SCREEN_SAVED;
        }, 120);
        if (screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_QUESTION) {
            for (int i = 0; i < 4 && screen->work[SAVE_SCREEN_WORK_CHOICE] != 1; i++)
                play({{1, {ACTION_LEFT}}, {6, {}}});
            play({{1, {ACTION_CONFIRM}}, {1, {}}});
        }
        run_until([&] { return screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_SAVED; }, 300);
        const bool saved = screen->ints[SAVE_SCREEN_INT_STATE] == SAVE_SCREEN_SAVED;
        play({{1, {ACTION_JUMP}}, {20, {}}, {1, {ACTION_CANCEL}}, {1, {}}});
        run_until([] { return made_by(save_screen_create) == nullptr; }, 200);
        return saved && made_by(save_screen_create) == nullptr;
    }

    // Every page of the menu turned through, and the menu closed.
    bool menu_pages()
    {
        play({{1, {ACTION_MENU}}, {1, {}}});
        run_until([] { return made_by(menu_create) != nullptr; }, 30);
        if (!made_by(menu_create))
            return false;
        step(40);
        for (int page = 0; page < 8; page++)
            play({{1, {ACTION_NEXT_PAGE}}, {30, {}}});
        play({{1, {ACTION_CANCEL}}, {1, {}}});
        run_until([] { return made_by(menu_create) == nullptr; }, 120);
        return made_by(menu_create) == nullptr;
    }

    // Wherever a fight left the player, back into hall room 10; says where
    // the way was lost.
    bool to_hall_room_10()
    {
        step(60);
        if (cur_field == 0 && in_play()) {
            // Out before the meadow's farewell door: the nearer of its two
            // doorways down into the crossroads (the pit lies east of the door).
            const float door = player_room_x() < float(DEMO_MEADOW_WEST_DOOR_X + DEMO_MEADOW_DOOR_X) / 2.0f
                                   ? float(DEMO_MEADOW_WEST_DOOR_X)
                                   : float(DEMO_MEADOW_DOOR_X);
            if (!take_doorway(door, DEMO_CROSSROADS_FIELD, 0)) {
                say("the meadow's doorway at x %.0f never led into the crossroads (field %d room %d, x %.0f)",
                    double(door), cur_field, cur_room, player_task ? double(player_room_x()) : -1.0);
                return false;
            }
        }
        if (cur_field == DEMO_CROSSROADS_FIELD &&
            !take_doorway(crossroads_door(DEMO_HALL_FIELD, DEMO_HALL_STORE_ROOM), DEMO_HALL_FIELD,
                          DEMO_HALL_STORE_ROOM)) {
            say("the crossroads' doorway never led into the hall");
            return false;
        }
        walk_hall_to(DEMO_HALL_STORE_ROOM);
        if (in_play() && cur_field == DEMO_HALL_FIELD && cur_room == DEMO_HALL_STORE_ROOM)
            return true;
        say("hall room 10 never came (field %d room %d)", cur_field, cur_room);
        return false;
    }

    void idle(int seconds, const char* where)
    {
        say("idle %d s %s", seconds, where);
        hold({}, seconds * FPS);
    }

    // From the game-over screen: the title, and the slot saved at room 10.
    bool after_a_loss()
    {
        run_until([] { return made_by(menu_gameover_create) != nullptr; }, 1200);
        if (!made_by(menu_gameover_create))
            return false;
        Task* title = GameRunTest::game_over_to_title();
        if (!title)
            return false;
        GameRunTest::load_first_slot(title);
        step(30);
        return in_play();
    }

    // From play, wherever it stands (a guardian's room too), back to the title
    // as a player gets there: the menu's configuration page, its last row and
    // yes; then the slot saved at room 10, as after a loss.
    bool back_to_the_title()
    {
        input_script_keys({});
        step(30);
        play({{1, {ACTION_CONFIG_PAGE}}, {1, {}}});
        Task* menu = nullptr;
        run_until([&] { return (menu = made_by(menu_create)) != nullptr; }, 60);
        if (!menu || menu->state != MENU_PAGE_CONFIG) {
            say("the menu's configuration page never opened");
            return false;
        }
        step(40);
        for (int i = 0; i < CONFIG_ROW_COUNT && menu->work[CONFIG_WORK_ROW] != CONFIG_ROW_LEAVE; i++)
            play({{1, {ACTION_MENU_UP}}, {8, {}}});
        play({{1, {ACTION_CONFIRM}}, {1, {}}});
        run_until([] { return restart_prompt_state == CONFIG_RESTART_ASKING; }, 30);
        play({{6, {}}, {1, {ACTION_RIGHT}}, {6, {}}});
        if (restart_prompt_state != CONFIG_RESTART_ASKING || restart_choice != 1) {
            say("the question whether to return to the title never came (state %d, choice %d)",
                int(restart_prompt_state), int(restart_choice));
            return false;
        }
        play({{1, {ACTION_CONFIRM}}, {1, {}}});
        Task* title = nullptr;
        run_until([&] { return (title = made_by(title_create)) != nullptr; }, 1200);
        if (!title) {
            say("the return to the title never came");
            return false;
        }
        GameRunTest::load_first_slot(title);
        step(30);
        return in_play();
    }

    // A fight that did not end (the frames given to it ran out, or the gate
    // was never reached) is counted, the player goes back to the title and
    // the saved slot, and the soak goes on with the next guardian.
    bool unfinished_fight(int slot, int round)
    {
        unfinished++;
        unfinished_by_slot[slot]++;
        if (!back_to_the_title()) {
            say("round %d: guardian %d: the way back from the unfinished fight was lost", round, slot);
            return false;
        }
        say("round %d: guardian %d: back in play from the save after the unfinished fight", round, slot);
        return to_hall_room_10();
    }

    // One fight of the slot from hall room 10; false when the soak lost its way.
    bool fight(int slot, int round)
    {
        HallFighter fighter;
        fighter.set_reaction(options.reaction);
        fighter.hands = hands.get();
        fighter.plan = hall_fight_plan(slot);
        if (!fighter.plan)
            return false;
        if (!fighter.to_the_fight()) {
            say("round %d: guardian %d: the gate was never reached (room %d of field %d, x %.0f, %d probes, "
                "sub-weapon %d, use item %d)",
                round, slot, cur_room, cur_field, player_task ? player_room_x() : -1.0f, inv_counts[PROBE],
                equipment_table[EQUIP_SLOT_SUB_WEAPON], equipment_table[EQUIP_SLOT_USE_ITEM]);
            return unfinished_fight(slot, round);
        }
        say("round %d: guardian %d: the gate struck with life %d", round, slot, fighter.gate_life);
        while (fighter.fighting() && fighter.frames < options.fight_frames) {
            fighter.keys();
            step();
        }
        input_script_keys({});
        const bool fell = !player_task || player_task->life <= 0;
        if (fighter.fighting()) {
            say("round %d: guardian %d: UNFINISHED: still standing after %d frames (life %d, lowest %d)", round,
                slot, fighter.frames, player_task ? player_task->life : 0, fighter.lowest_life);
            return unfinished_fight(slot, round);
        }
        if (fell) {
            lost++;
            lost_by_slot[slot]++;
            say("round %d: guardian %d: the player fell after %d frames", round, slot, fighter.frames);
            if (!after_a_loss()) {
                say("round %d: the game-over screen never led back into play from the save", round);
                return false;
            }
            return to_hall_room_10();
        }
        won++;
        won_by_slot[slot]++;
        say("round %d: guardian %d: won in %d frames, life %d at the gate, lowest %d", round, slot, fighter.frames,
            fighter.gate_life, fighter.lowest_life);
        run_until([] { return in_play() && !held(); }, 1200);
        if (cur_field == DEMO_HALL_FIELD)
            idle(options.idle_seconds, "beside the gate");
        return to_hall_room_10();
    }

    bool at_room_10_save_point()
    {
        walk_to(float(DEMO_HALL_SAVE_X) + 20.0f);
        return save_here();
    }

    // The whole soak; false when a step never came.
    bool play_all()
    {
        if (!new_game()) {
            say("the title never led into a new game");
            return false;
        }
        say("a new game, on the courtyard's start screen");
        to_crossroads();
        if (cur_field != DEMO_CROSSROADS_FIELD) {
            say("the walk to the crossroads ended in field %d room %d", cur_field, cur_room);
            return false;
        }
        if (!to_hall_room_10()) {
            say("the crossroads' doorway never led into hall room 10");
            return false;
        }
        say("in hall room 10");
        if (!at_room_10_save_point()) {
            say("the save at hall room 10 never came");
            return false;
        }
        const uint64_t target = uint64_t(options.minutes) * 60 * FPS;
        for (int round = 1; round <= options.rounds || frames_run.load() < target; round++) {
            for (int slot : options.slots)
                if (!fight(slot, round))
                    return false;
            if (!menu_pages()) {
                say("round %d: the menu did not open and close", round);
                return false;
            }
            walk_to(float(DEMO_HALL_SAVE_X) + 20.0f);
            idle(options.idle_seconds * 5, "in hall room 10");
            if (!save_here()) {
                say("round %d: the save at hall room 10 never came", round);
                return false;
            }
            say("round %d done: %d won, %d lost, %d unfinished", round, won, lost, unfinished);
        }
        return true;
    }
};

// ---------------------------------------------------------------- start and end

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--minutes" && has_value)
            o.minutes = std::atoi(argv[++i]);
        else if (a == "--rounds" && has_value)
            o.rounds = std::atoi(argv[++i]);
        else if (a == "--idle" && has_value)
            o.idle_seconds = std::atoi(argv[++i]);
        else if (a == "--reaction" && has_value)
            o.reaction = std::clamp(std::atoi(argv[++i]), 0, Eyes::SLOWEST);
        else if (a == "--clumsy" && has_value)
            o.clumsy_seed = std::atol(argv[++i]);
        else if (a == "--fight-frames" && has_value)
            o.fight_frames = std::atoi(argv[++i]);
        else if (a == "--hang-minutes" && has_value)
            o.hang_minutes = std::atoi(argv[++i]);
        else if (a == "--hang-at" && has_value)
            hang_at = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--slots" && has_value) {
            o.slots.clear();
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                const long slot = std::strtol(p, &end, 10);
                if (end == p || !hall_fight_plan(int(slot)))
                    return false;
                o.slots.push_back(int(slot));
                p = *end == ',' ? end + 1 : end;
            }
        } else if (a.rfind("--", 0) == 0 || !o.folder.empty())
            return false;
        else
            o.folder = a;
    }
    return !o.folder.empty() && o.minutes >= 0 && o.rounds >= 0 && o.idle_seconds >= 0 && o.hang_minutes >= 0 && o.fight_frames > 0 &&
           !o.slots.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    Player player;
    if (!parse(argc, argv, player.options)) {
        std::fprintf(stderr, "usage: soak [--minutes M] [--rounds R] [--idle S] [--slots A,B,...] [--reaction F] "
                             "[--clumsy SEED] [--fight-frames N] [--hang-minutes N] [--hang-at FRAME] FOLDER\n");
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "soak: no X display: DISPLAY is not set (scripts/soak.sh starts an Xvfb)\n");
        return 2;
    }
    if (chdir(player.options.folder.c_str()) != 0) {
        std::fprintf(stderr, "soak: %s: cannot go there\n", player.options.folder.c_str());
        return 2;
    }
    // A user folder of its own, gone again at the end, unless one is given.
    std::string made_home;
    if (std::getenv("XDG_DATA_HOME") == nullptr) {
        char folder[] = "/tmp/soak-user-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::fprintf(stderr, "soak: no user folder\n");
            return 2;
        }
        made_home = folder;
        setenv("XDG_DATA_HOME", folder, 1);
    }
    const std::string home = std::getenv("XDG_DATA_HOME");
    // As the game installs it, once the user folder its crash.txt goes to is
    // known: a fault in the game's threads or the soak's own is reported.
    crash_install((std::string("ve-torisa ") + app_version + " (soak)").c_str());
    // The game's own window on the X server, whatever the tests chose.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!keys.x.connect(true)) {
        std::fprintf(stderr, "soak: no second connection to %s with XTEST\n", std::getenv("DISPLAY"));
        return 2;
    }
    // Should the X server go away, this connection breaks as the game's do:
    // Xlib would exit() the process under the game's threads.
    window_x11_guard(keys.x.display);
    if (player.options.clumsy_seed >= 0)
        player.hands = std::make_unique<ClumsyHands>(uint32_t(player.options.clumsy_seed));

    started = Clock::now();
    game_frame_hook = soak_frame_hook;
    frame_step_hook = soak_step;
    input_script_sink = soak_sink;

    std::thread guard;
    if (player.options.hang_minutes > 0) {
        guard = std::thread(watchdog, player.options.hang_minutes);
        thread_name(guard, "soak watchdog");
    }
    bool played = false;
    std::thread driver([&] {
        crash_thread_install();
        // The window, then the fighter's eyes on the device from its first
        // picture on, then the focus, as a user who clicks the window.
        while (!game_over.load() && (keys.window = keys.x.window_named(app_caption)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        while (!game_over.load() && !gpu_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gpu_tap_start();
        while (!game_over.load() && window_loop_started.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        keys.focus();
        keys.x.sync(keys.x.display, 0);
        bool ended_under_the_soak = false;
        if (frame_baton_take()) {
            say("the game runs: its window has the focus");
            try {
                played = player.play_all();
            } catch (const FrameBatonEnded&) {
                ended_under_the_soak = true;
                say("the game ended under the soak (game state %d)", int(game_state.load()));
            }
        }
        if (!game_over.load()) {
            const uint8_t none[256] = {};
            keys.send(none);
            keys.settle();
        }
        frame_baton_let_go();
        if (!game_over.load() && !ended_under_the_soak) {
            say("closing the window");
            window_post_close();
        }
    });
    thread_name(driver, "soak driver");
    const int status = app_win_main();
    game_over.store(true);
    frame_baton_game_ended();
    driver.join();
    if (guard.joinable())
        guard.join();

    const std::string config = home + "/PASUTE/Ve-Torisa/config.ini";
    const bool config_written = access(config.c_str(), F_OK) == 0;
    const double wall = wall_seconds();
    const uint64_t frames = frames_run.load();
    say("the game ended with status %d; config.ini %s", status, config_written ? "written" : "MISSING");
    std::printf("soak: %llu frames (%.2f hours of game frames) in %.2f hours, %d fights won, %d lost, %d unfinished, "
                "%llu frames whose keys came late\n",
                static_cast<unsigned long long>(frames), frames / (3600.0 * FPS), wall / 3600.0, player.won,
                player.lost, player.unfinished, static_cast<unsigned long long>(keys.late));
    for (int slot : SLOTS)
        if (player.won_by_slot[slot] + player.lost_by_slot[slot] + player.unfinished_by_slot[slot] > 0)
            std::printf("soak: guardian %d: %d won, %d lost, %d unfinished\n", slot, player.won_by_slot[slot],
                        player.lost_by_slot[slot], player.unfinished_by_slot[slot]);
    std::fflush(stdout);
    if (!made_home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(made_home, ignored);
    }
    return played && status == 0 && config_written ? 0 : 1;
}
