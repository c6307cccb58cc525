#include "support/walk_reach.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "data/mapfile.h"
#include "gimmicks/passages.h"
#include "player/player.h"
#include "support/world_placements.h"
#include "world/coll.h"
#include "world/room.h"
#include "world/world.h"

namespace {

// The player's own movement numbers are the player's (player/player.h).
constexpr int WATER_FIRST = 5, WATER_LAST = 31, HEAVY_AREA = 32;
constexpr int SCREEN_W = 640, SCREEN_H = 480, CELL = 10;
constexpr int BODY_W = PLAYER_WIDTH, BODY_H = PLAYER_HEIGHT;

constexpr int JUMP_STRIDE = 4;      // pixels between the places a jump is tried from
constexpr int FLIGHT_LIMIT = 1200;  // frames: a swim across a pool, a long fall
constexpr int STROKE_EVERY = 12;    // frames between swim strokes
constexpr int STROKE_FLIGHT = 600;  // frames a swim is tried for
constexpr int SHORT_HOLD = 10;      // frames the button is held for a low jump

enum : int { LEFT = -1, NO_DIR = 0, RIGHT = 1 };
enum : int { EXIT_UP = 0, EXIT_RIGHT = 1, EXIT_DOWN = 2, EXIT_LEFT = 3 };

// The screens in a row of a loaded room.
int screens_across(const RoomMap* map)
{
    return std::max(1, map->layers[map->main_layer].width / MAP_SCREEN_TILES_X);
}

// One room's cells and screens.
struct Terrain {
    uint8_t field = 0, room = 0;
    const RoomMap* map = nullptr;
    int across = 1, down = 1, width = 0, height = 0;

    bool load(uint8_t f, uint8_t r)
    {
        field = f;
        room = r;
        map = room_map(f, r);
        if (!map || !map->cells || !map->layers || map->main_layer >= map->layer_count)
            return false;
        across = screens_across(map);
        down = std::max(1, int(map->screen_count) / across);
        width = across * SCREEN_W;
        height = down * SCREEN_H;
        return true;
    }
    const ScreenMap* screen(int col, int row) const
    {
        if (col < 0 || row < 0 || col >= across || row >= down || row * across + col >= map->screen_count)
            return nullptr;
        return &map->screens[row * across + col];
    }
};

// The player's body: its place on the screen it is on (as the player's own
// probes read the cells: of that screen alone), its speeds and its air state.
struct Body {
    float x = 0.0f, y = 0.0f;  // screen pixels of the top left
    int col = 0, row = 0;      // the screen
    float vy = 0.0f, vx = 0.0f;
    int dir = NO_DIR;
    bool held = false;

    float room_x() const { return float(SCREEN_W * col) + x; }
    float room_y() const { return float(SCREEN_H * row) + y; }
};

// A screen's cell at a screen point; open outside the screen.
uint8_t cell_at(const Terrain& t, const Body& b, float x, float y)
{
    if (x < 0.0f || y < 0.0f || x >= float(SCREEN_W) || y >= float(SCREEN_H))
        return 0;
    return room_map_cell(t.map, b.col * COLL_GRID_COLUMNS + int(x) / CELL, b.row * COLL_GRID_ROWS + int(y) / CELL);
}
bool wall_at(const Terrain& t, const Body& b, float x, float y) { return coll_solid_kind_class(cell_at(t, b, x, y)); }

int floor_row(float feet) { return int(std::floor(feet / CELL)); }
float floor10(float v) { return float(int(v) / CELL * CELL); }

// Whether the screen's cells of the rectangle at (x, y) with those extents
// hold a wall (its last column and row are never scanned).
bool hits_terrain(const Terrain& t, const Body& b, float x, float y, int extent_x, int extent_y)
{
    int c0, c1, r0, r1;
    coll_hit_span(x, extent_x, COLL_GRID_COLUMNS - 1, c0, c1);
    coll_hit_span(y, extent_y, COLL_GRID_ROWS - 1, r0, r1);
    for (int c = c0; c < c1; c++)
        for (int r = r0; r < r1; r++)
            if (coll_solid_kind_class(
                    room_map_cell(t.map, b.col * COLL_GRID_COLUMNS + c, b.row * COLL_GRID_ROWS + r)))
                return true;
    return false;
}

int area_at(const Terrain& t, const Body& b)
{
    const uint8_t c = cell_at(t, b, b.x + 19.0f, b.y + 28.0f);
    return c < 0x80 ? c : 0;
}
bool water(int area) { return area >= WATER_FIRST && area <= WATER_LAST; }

// Ground under the feet at screen y: the middle on a wall or a slope, or an
// edge on a wall.
bool ground_under(const Terrain& t, const Body& b, float feet)
{
    const uint8_t c = cell_at(t, b, b.x + 19.0f, feet);
    return coll_solid_kind_class(c) || coll_is_slope_kind(c) || wall_at(t, b, b.x + 10.0f, feet) ||
           wall_at(t, b, b.x + 29.0f, feet);
}

// The body, were its feet on the top of the cell row holding y + 48 - 1 plus
// `up` rows higher, would stand clear of walls from its head to its feet.
bool body_fits(const Terrain& t, const Body& b, int up)
{
    const float feet = floor10(b.y + float(BODY_H) - 1.0f) + 10.0f - float(CELL * up);
    for (float px : {b.x + 10.0f, b.x + 19.0f, b.x + 29.0f})
        for (float py = feet - 40.0f; py < feet; py += float(CELL))
            if (wall_at(t, b, px, py))
                return false;
    return true;
}

// The arrival a way out of a room leads to, in its room's pixels from screen
// pixels of its screen; false for a place the loaded world does not hold.
bool arrival_in(uint8_t field, uint8_t room, int32_t screen, float x, float y, WalkArrival& to)
{
    if (!room_place_valid(world_active(), field, room, uint8_t(screen)))
        return false;
    const int across = screens_across(room_map(field, room));
    to = {field, room, x + float(SCREEN_W * (screen % across)), y + float(SCREEN_H * (screen / across))};
    return true;
}

// Where a crossing of a screen's edge leads: on along the room, out of it, or
// nowhere (no such place).
enum class Cross { stay, moved, out, blocked };

Cross cross_edges(const Terrain& t, Body& b, WalkArrival& out)
{
    int dir = -1;
    if (b.x < 0.0f && b.y < float(SCREEN_H))
        dir = EXIT_LEFT;
    else if (b.x + BODY_W >= float(SCREEN_W) && b.y < float(SCREEN_H))
        dir = EXIT_RIGHT;
    else if (b.y < -8.0f)
        dir = EXIT_UP;
    else if (b.y + BODY_H >= float(SCREEN_H))
        dir = EXIT_DOWN;
    if (dir < 0)
        return Cross::stay;
    const ScreenMap* s = t.screen(b.col, b.row);
    if (!s)
        return Cross::blocked;
    const uint8_t field = s->exits[dir][0], room = s->exits[dir][1], screen = s->exits[dir][2];
    if (!room_place_valid(world_active(), field, room, screen))
        return Cross::blocked;
    // The player enters at the edge opposite the one it left by.
    switch (dir) {
    case EXIT_UP: b.y = 420.0f; break;
    case EXIT_RIGHT: b.x = 1.0f; break;
    case EXIT_DOWN: b.y = -8.0f; break;
    default: b.x = 599.0f; break;
    }
    const int ncol = b.col + (dir == EXIT_RIGHT) - (dir == EXIT_LEFT);
    const int nrow = b.row + (dir == EXIT_DOWN) - (dir == EXIT_UP);
    if (field == t.field && room == t.room && t.screen(ncol, nrow) && nrow * t.across + ncol == screen) {
        b.col = ncol;
        b.row = nrow;
        return Cross::moved;
    }
    arrival_in(field, room, screen, b.x, b.y, out);
    out.landing = false;
    return Cross::out;
}

// What a player holds in the air: the side it leaves toward, what it holds
// then (rising, and coming down), how long the button stays held, and the
// strokes of a swim.
struct Plan {
    int take_off;
    int rising, falling;
    int hold;
    bool strokes;
};

enum class Flight { flying, landed };

// One frame in the air, as the player's update moves it.
Flight air_frame(const Terrain& t, Body& b, int held_dir, bool jump_held, bool jump_pressed, bool& wet)
{
    const int area = area_at(t, b);
    const bool in_water = water(area), heavy = area == HEAVY_AREA;
    if (!in_water && !heavy && wet)
        b.vy -= PLAYER_WATER_LIFT;  // lifted out of the water
    wet = in_water;
    const float g = in_water ? PLAYER_WATER_G : heavy ? PLAYER_HEAVY_G : 1.0f;
    if (!jump_held && b.held) {
        b.held = false;
        b.vy = std::max(b.vy, PLAYER_JUMP_CUT_SPEED);
    }
    if (jump_pressed && in_water) {
        b.vy = PLAYER_STROKE_SPEED;
        b.held = true;
    }
    b.vy += heavy ? PLAYER_HEAVY_GRAVITY : PLAYER_GRAVITY * g;
    b.vy = std::min(b.vy, in_water ? PLAYER_FALL_CAP * g : PLAYER_FALL_CAP);
    b.y += heavy ? b.vy : g * b.vy;
    const bool descending = b.vy > 0.0f;

    int drift = NO_DIR;
    if (in_water) {
        const float limit = PLAYER_WALK_SPEED * g;
        if (held_dir != NO_DIR)
            b.vx += float(held_dir) * PLAYER_WATER_ACCEL;
        else if (b.vx > 0.0f)
            b.vx = std::max(0.0f, b.vx - PLAYER_WATER_DRAG);
        else if (b.vx < 0.0f)
            b.vx = std::min(0.0f, b.vx + PLAYER_WATER_DRAG);
        b.vx = std::clamp(b.vx, -limit, limit);
        b.x += b.vx;
        b.dir = b.vx > 0.0f ? RIGHT : b.vx < 0.0f ? LEFT : NO_DIR;
    } else {
        const float full = PLAYER_WALK_SPEED * g;
        if (b.dir != NO_DIR) {
            const float share = held_dir == b.dir ? 1.0f : held_dir == -b.dir ? 0.5f : 0.8f;
            b.x += float(b.dir) * full * share;
        } else if (descending && held_dir != NO_DIR) {
            drift = held_dir;
            b.x += float(drift) * full;
        }
    }
    const int side = b.dir != NO_DIR ? b.dir : drift;
    if (side != NO_DIR) {
        const float column = b.x + (side == RIGHT ? 29.0f : 10.0f);
        const float top = b.y + (descending ? 12.0f : 22.0f);
        if (hits_terrain(t, b, column, top, side == RIGHT ? -1 : 1, descending ? 27 : 17)) {
            b.dir = NO_DIR;
            b.x = floor10(b.x) + (side == RIGHT ? 0.0f : 11.0f);
        }
    }
    if (b.y < -8.0f && !in_water) {
        b.y = -8.0f;
        b.vy = std::max(b.vy, PLAYER_JUMP_CUT_SPEED);
    } else {
        const float head = b.y + 12.0f;
        const uint8_t c = cell_at(t, b, b.x + 19.0f, head);
        if (c == COLL_SOLID || c == COLL_SOLID_LOW_GRIP || wall_at(t, b, b.x + 10.0f, head) ||
            wall_at(t, b, b.x + 29.0f, head)) {
            b.y = floor10(head) + 10.0f - 12.0f;
            b.held = false;
            b.vy = std::max(b.vy, PLAYER_JUMP_CUT_SPEED);
        }
    }
    if (b.vy > 0.0f && ground_under(t, b, b.y + 48.0f)) {
        b.y = floor10(b.y + 48.0f) - 48.0f;
        return Flight::landed;
    }
    return Flight::flying;
}

// A standing place: x as the player's top left, r its feet row.
struct Spot {
    int x, r;
};

// What one standing place leads to: the places stood on next, the arrivals in
// other rooms, the cells the body's middle passed on the way.
struct Moves {
    bool known = false;
    std::vector<int32_t> to;
    std::vector<WalkArrival> out;
    std::vector<int32_t> cells;
};

// A room's terrain with its ways out and the moves worked out so far.
struct RoomGraph {
    Terrain t;
    std::vector<PlacedObject> ways;
    std::unordered_map<int32_t, Moves> moves;

    int rows() const { return t.height / CELL + 1; }
    int32_t key(int x, int r) const { return r * t.width + x; }
    Spot spot(int32_t k) const { return {k % t.width, k / t.width}; }
};

// Works out the moves of one place (or one arrival's fall) into `m`.
struct Mover {
    RoomGraph& g;
    Moves& m;
    std::vector<WalkPoint>* trace = nullptr;  // every frame of a flight, when asked
    const Terrain& t = g.t;

    void mark_passed(const Body& b)
    {
        const float mx = b.room_x() + 20.0f, my = b.room_y() + 24.0f;
        const int cols = t.width / CELL, rs = t.height / CELL;
        if (mx < 0.0f || my < 0.0f || int(mx) / CELL >= cols || int(my) / CELL >= rs)
            return;
        const int32_t cell = int32_t(my) / CELL * cols + int32_t(mx) / CELL;
        if (m.cells.empty() || m.cells.back() != cell)
            m.cells.push_back(cell);
    }

    void stand(int x, int r)
    {
        if (x < -BODY_W || x >= t.width || r < 0 || r >= g.rows())
            return;
        m.to.push_back(g.key(std::clamp(x, 0, t.width - 1), r));
    }

    // The standing body: on the screen its top left lies on (a little above
    // the screen's top still counts as that screen).
    Body body_at(const Spot& s) const
    {
        Body b;
        b.col = std::clamp(s.x / SCREEN_W, 0, t.across - 1);
        b.row = std::clamp((s.r * CELL - BODY_H + 8) / SCREEN_H, 0, t.down - 1);
        b.x = float(s.x - SCREEN_W * b.col);
        b.y = float(s.r * CELL - BODY_H - SCREEN_H * b.row);
        return b;
    }
    // Stands where the body's feet are.
    void stand(const Body& b)
    {
        stand(int(std::floor(b.room_x())), floor_row(b.room_y() + BODY_H));
    }

    // A flight from the body as it is, the plan's keys held frame by frame from
    // `frame` on, until it stands again, leaves the room or gives out.
    void fly(Body b, const Plan& plan, int frame, bool wet)
    {
        const int limit = plan.strokes ? STROKE_FLIGHT : FLIGHT_LIMIT;
        for (int f = frame; f < limit; f++) {
            const bool jump_held = plan.strokes ? f % STROKE_EVERY < STROKE_EVERY - 2 : f < plan.hold;
            const bool pressed = plan.strokes && f > 0 && f % STROKE_EVERY == 0;
            const int held_dir = b.vy > 0.0f ? plan.falling : plan.rising;
            const Flight r = air_frame(t, b, held_dir, jump_held, pressed, wet);
            WalkArrival out{};
            switch (cross_edges(t, b, out)) {
            case Cross::out: m.out.push_back(out); return;
            case Cross::blocked: return;
            default: break;
            }
            mark_passed(b);
            if (trace)
                trace->push_back({b.room_x(), b.room_y()});
            if (r == Flight::landed) {
                stand(b);
                return;
            }
        }
    }

    // A jump from a standing place: the take-off frame, then the flight.
    void jump(const Spot& s, const Plan& plan)
    {
        Body b = body_at(s);
        const bool wet = water(area_at(t, b));
        b.dir = plan.take_off;
        b.vy = wet ? PLAYER_STROKE_SPEED : PLAYER_JUMP_SPEED;
        b.held = true;
        fly(b, plan, 1, wet);
    }

    void fall_from(Body b)
    {
        b.vy = 0.0f;
        b.dir = NO_DIR;
        fly(b, Plan{NO_DIR, NO_DIR, NO_DIR, 0, false}, 0, water(area_at(t, b)));
    }

    // A pixel's walk to the side from a standing place: the wall ahead stops
    // it, the ground ending under the feet drops it.
    void walk(const Spot& s, int side)
    {
        Body b = body_at(s);
        b.x += float(side);
        WalkArrival out{};
        switch (cross_edges(t, b, out)) {
        case Cross::out: m.out.push_back(out); return;
        case Cross::blocked: return;
        default: break;
        }
        const float lead = b.x + (side == RIGHT ? 29.0f : 10.0f);
        if (hits_terrain(t, b, lead, b.y + 12.0f, side == RIGHT ? 0 : 1, 36)) {
            // A step a cell high is walked up (the slopes beside the demo's
            // steps lead onto them); anything higher stops the walk.
            if (hits_terrain(t, b, lead, b.y + 2.0f, side == RIGHT ? 0 : 1, 36) || !body_fits(t, b, 1))
                return;
            b.y -= float(CELL);
        }
        if (ground_under(t, b, b.y + BODY_H)) {
            stand(b);
            return;
        }
        fall_from(b);
    }

    // The room's doorways, passages and warp zones met at a standing place.
    void take_ways(const Spot& s)
    {
        const float px = float(s.x) + 9.0f, py = float(s.r * CELL - BODY_H) + 12.0f, pw = 22.0f, ph = 36.0f;
        auto overlaps = [&](float x, float y, float w, float h) {
            return px < x + w && x < px + pw && py < y + h && y < py + ph;
        };
        // The entrances' boxes by direction (up, down, right, left), from their place.
        static const float boxes[4][4] = {{0, 10, 40, 20}, {0, -10, 40, 20}, {0, 0, 20, 40}, {0, 0, 21, 40}};
        for (const PlacedObject& o : g.ways) {
            const Placement& p = *o.p;
            const int32_t* a = p.params;
            WalkArrival to{};
            if (placement_made_by(p, gim_entrance_create)) {
                if (a[5] >= 0 && a[5] <= 3 && overlaps(p.x + boxes[a[5]][0], p.y + boxes[a[5]][1], boxes[a[5]][2],
                                                       boxes[a[5]][3]) &&
                    arrival_in(uint8_t(a[0]), uint8_t(a[1]), a[2], float(a[3]), float(a[4]), to))
                    m.out.push_back(to);
            } else if (placement_made_by(p, gim_warp_zone_create)) {
                if (overlaps(p.x, p.y, float(a[5] * CELL), float(a[6] * CELL)) &&
                    arrival_in(uint8_t(a[0]), uint8_t(a[1]), a[2], float(a[3]), float(a[4]), to))
                    m.out.push_back(to);
            } else if (placement_made_by(p, gim_warp_key_zone_create)) {
                if (overlaps(p.x, p.y, 40.0f, 40.0f) &&
                    arrival_in(uint8_t(a[1]), uint8_t(a[2]), a[3], float(a[4]), float(a[5]) - 8.0f, to))
                    m.out.push_back(to);
            }
        }
    }

    // Up a ladder strip beside the place to its top, and down to its foot: a
    // strip is a column of start codes with the end codes three cells right.
    void climb(const Spot& s)
    {
        const int cols = t.width / CELL, rs = t.height / CELL;
        for (int c = std::max(0, s.x / CELL - 2); c <= std::min(cols - 4, s.x / CELL + 2); c++) {
            auto strip = [&](int r) {
                return coll_is_area_group_start(room_map_cell(t.map, c, r)) &&
                       coll_is_area_group_end(room_map_cell(t.map, c + 3, r));
            };
            int top = -1;
            for (int r = std::max(0, s.r - 9); r <= s.r + 5 && r < rs; r++)
                if (strip(r)) {
                    top = r;
                    break;
                }
            if (top < 0)
                continue;
            while (top > 0 && strip(top - 1))
                top--;
            int bottom = top;
            while (bottom + 1 < rs && strip(bottom + 1))
                bottom++;
            if (body_fits(t, body_at({c * CELL, top}), 0))
                stand(c * CELL, top);
            stand(c * CELL, bottom + 1);
        }
    }

    void expand(const Spot& s)
    {
        mark_passed(body_at(s));
        walk(s, LEFT);
        walk(s, RIGHT);
        take_ways(s);
        climb(s);
        if (s.x % JUMP_STRIDE != 0)
            return;
        static const Plan plans[] = {
            {LEFT, LEFT, LEFT, 1000, false},       {RIGHT, RIGHT, RIGHT, 1000, false},
            {LEFT, LEFT, LEFT, SHORT_HOLD, false}, {RIGHT, RIGHT, RIGHT, SHORT_HOLD, false},
            {LEFT, NO_DIR, NO_DIR, 1000, false},   {RIGHT, NO_DIR, NO_DIR, 1000, false},
            {NO_DIR, NO_DIR, LEFT, 1000, false},   {NO_DIR, NO_DIR, RIGHT, 1000, false},
        };
        for (const Plan& p : plans)
            jump(s, p);
        const Body b = body_at(s);
        if (water(area_at(t, b)) || water(cell_at(t, b, b.x + 19.0f, b.y + 49.0f))) {
            static const Plan swims[] = {
                {LEFT, LEFT, LEFT, 0, true}, {RIGHT, RIGHT, RIGHT, 0, true}, {NO_DIR, NO_DIR, NO_DIR, 0, true}};
            for (const Plan& p : swims)
                jump(s, p);
        }
    }
};

}  // namespace

struct WalkWorld::Rooms {
    std::map<std::pair<int, int>, RoomGraph> graphs;

    RoomGraph* graph(uint8_t field, uint8_t room)
    {
        auto at = graphs.find({field, room});
        if (at != graphs.end())
            return &at->second;
        RoomGraph g;
        if (!g.t.load(field, room))
            return nullptr;
        for (const PlacedObject& o : placements_in(field, room))
            if (placement_made_by(*o.p, gim_entrance_create) || placement_made_by(*o.p, gim_warp_zone_create) ||
                placement_made_by(*o.p, gim_warp_key_zone_create))
                g.ways.push_back(o);
        return &graphs.emplace(std::make_pair(int(field), int(room)), std::move(g)).first->second;
    }
    static Moves& moves(RoomGraph& g, int32_t key)
    {
        Moves& m = g.moves[key];
        if (!m.known) {
            m.known = true;
            Mover{g, m}.expand(g.spot(key));
            std::sort(m.cells.begin(), m.cells.end());
            m.cells.erase(std::unique(m.cells.begin(), m.cells.end()), m.cells.end());
        }
        return m;
    }
    // Where an arrival first stands (its fall with it), as moves of no place.
    static Moves settle(RoomGraph& g, const WalkArrival& a)
    {
        Moves m;
        Mover mover{g, m};
        Body b;
        b.col = std::clamp(int(std::floor((a.x + 1.0f) / SCREEN_W)), 0, g.t.across - 1);
        b.row = std::clamp(int(std::floor((a.y + 8.0f) / SCREEN_H)), 0, g.t.down - 1);
        b.x = a.x - float(SCREEN_W * b.col);
        b.y = a.y - float(SCREEN_H * b.row);
        // Out of the walls it would stand in, as the player is pushed out of
        // them: sideways into the screen (an edge's arrival in a wall beside
        // the opening), then up (one in the floor).
        const float x = b.x;
        const int toward = b.x < float(SCREEN_W / 2) ? RIGHT : LEFT;
        for (int k = 0; k < BODY_W && !body_fits(g.t, b, 0); k++)
            b.x += float(toward);
        if (!body_fits(g.t, b, 0))
            b.x = x;
        for (int k = 0; k < 6 && !body_fits(g.t, b, 0); k++)
            b.y = floor10(b.y + BODY_H - 1.0f) - BODY_H;
        mover.mark_passed(b);
        const float feet = b.y + BODY_H;
        if (std::fmod(feet, float(CELL)) == 0.0f && ground_under(g.t, b, feet))
            mover.stand(b);
        else
            mover.fall_from(b);
        return m;
    }
};

WalkWorld::WalkWorld() : rooms(std::make_unique<Rooms>()) {}
WalkWorld::~WalkWorld() = default;

bool WalkWorld::first_stand(const WalkArrival& from, int& x, int& feet_row)
{
    RoomGraph* g = rooms->graph(from.field, from.room);
    if (!g)
        return false;
    const Moves m = Rooms::settle(*g, from);
    if (m.to.empty())
        return false;
    const Spot s = g->spot(m.to.front());
    x = s.x;
    feet_row = s.r;
    return true;
}

std::vector<WalkPoint> WalkWorld::jump_path(const WalkArrival& standing, const WalkKeys& keys)
{
    std::vector<WalkPoint> path;
    RoomGraph* g = rooms->graph(standing.field, standing.room);
    if (!g)
        return path;
    Moves m;
    Mover mover{*g, m, &path};
    mover.jump({int(standing.x), floor_row(standing.y + BODY_H)},
               Plan{keys.take_off, keys.rising, keys.falling, keys.hold, false});
    return path;
}

WalkReach WalkWorld::reach(const WalkArrival& from)
{
    WalkReach reach;
    reach.field = from.field;
    reach.room = from.room;
    RoomGraph* g = rooms->graph(from.field, from.room);
    if (!g)
        return reach;
    const Terrain& t = g->t;
    reach.width = t.width;
    reach.height = t.height;
    reach.across = t.across;
    reach.stand.assign(size_t(g->rows()) * size_t(t.width), 0);
    reach.passed.assign(size_t(t.height / CELL) * size_t(t.width / CELL), 0);
    reach.screens.assign(size_t(t.across * t.down), false);
    std::deque<int32_t> queue;
    auto take = [&](const Moves& m) {
        for (int32_t c : m.cells)
            reach.passed[size_t(c)] = 1;
        reach.out.insert(reach.out.end(), m.out.begin(), m.out.end());
        for (int32_t k : m.to)
            if (!reach.stand[size_t(k)]) {
                reach.stand[size_t(k)] = 1;
                queue.push_back(k);
            }
    };
    take(Rooms::settle(*g, from));
    while (!queue.empty()) {
        const int32_t k = queue.front();
        queue.pop_front();
        take(Rooms::moves(*g, k));
    }
    const int cols = t.width / CELL;
    for (size_t c = 0; c < reach.passed.size(); c++)
        if (reach.passed[c]) {
            const int sc = int(c % size_t(cols)) * CELL / SCREEN_W, sr = int(c / size_t(cols)) * CELL / SCREEN_H;
            reach.screens[size_t(sr * t.across + sc)] = true;
        }
    return reach;
}

std::vector<WalkRoomArrivals> WalkWorld::rooms_entered(const WalkArrival& start)
{
    std::map<std::pair<int, int>, std::vector<WalkArrival>> entered;
    std::set<std::tuple<int, int, int32_t>> seen;
    std::deque<WalkArrival> queue{start};
    while (!queue.empty()) {
        const WalkArrival a = queue.front();
        queue.pop_front();
        int x = 0, r = 0;
        if (!first_stand(a, x, r) || !seen.insert({a.field, a.room, r * 100000 + x}).second)
            continue;
        entered[{a.field, a.room}].push_back(a);
        for (WalkArrival next : reach(a).out) {
            next.within = next.field == a.field && next.room == a.room;
            queue.push_back(next);
        }
    }
    std::vector<WalkRoomArrivals> all;
    for (auto& [key, arrivals] : entered)
        all.push_back({uint8_t(key.first), uint8_t(key.second), arrivals});
    return all;
}

void WalkReach::merge(const WalkReach& other)
{
    if (stand.empty()) {
        *this = other;
        out.clear();
        return;
    }
    for (size_t i = 0; i < stand.size() && i < other.stand.size(); i++)
        stand[i] |= other.stand[i];
    for (size_t i = 0; i < passed.size() && i < other.passed.size(); i++)
        passed[i] |= other.passed[i];
    for (size_t i = 0; i < screens.size() && i < other.screens.size(); i++)
        screens[i] = screens[i] || other.screens[i];
}

bool WalkReach::stands(int x, int feet_row) const
{
    if (x < 0 || x >= width || feet_row < 0 || feet_row > height / CELL)
        return false;
    return stand[size_t(feet_row) * size_t(width) + size_t(x)] != 0;
}

int WalkReach::floor_under(float x, float y) const
{
    const RoomMap* map = room_map(field, room);
    const int rows = height / CELL;
    int c = int(std::max(0.0f, x)) / CELL, r = std::max(0, int(y) / CELL);
    // A place in a wall from top to bottom (an object placed at the room's
    // edge) stands for the open column beside it.
    for (int shift : {0, 1, 2, 3, 4, -1, -2, -3, -4}) {
        const int cc = c + shift;
        bool open = false;
        for (int rr = r; rr >= 0 && !open; rr--)
            open = !coll_solid_kind_class(room_map_cell(map, cc, rr));
        if (open) {
            c = cc;
            break;
        }
    }
    // A place inside a wall stands for the wall's top.
    while (r > 0 && coll_solid_kind_class(room_map_cell(map, c, r)))
        r--;
    for (; r < rows; r++) {
        const uint8_t code = room_map_cell(map, c, r);
        if (coll_solid_kind_class(code) || coll_is_slope_kind(code))
            return r;
    }
    return -1;
}

bool WalkReach::reaches(float x, float y) const
{
    // Standing on the floor under it; under a place in the air (its box more
    // than a cell over the floor: a flyer's), on any floor below it.
    const int r = floor_under(x, y);
    const bool aloft = r >= 0 && float(r * CELL) - (y + 40.0f) > float(2 * CELL);
    for (int fr = r; fr >= 0 && fr <= (aloft ? height / CELL : r); fr++)
        for (int px = int(x) - BODY_W + 1; px <= int(x) + 20; px++)
            if (stands(px, fr))
                return true;
    // Or its 40-pixel box met by the body or by the first weapon's swing, from
    // the body's middle: ahead and behind within 60 pixels from 2 above the
    // middle to 10 below, and over the head from 36 to 20 above it.
    struct Span {
        float x0, y0, x1, y1;
    };
    static const Span reach_spans[] = {{-20, -24, 20, 24}, {-60, -2, 60, 10}, {-26, -36, 26, -20}};
    const int cols = width / CELL, rows = height / CELL;
    for (int j = std::max(0, int(y) / CELL - 6); j <= std::min(rows - 1, int(y + 40.0f) / CELL + 6); j++)
        for (int i = std::max(0, int(x) / CELL - 10); i <= std::min(cols - 1, int(x + 40.0f) / CELL + 10); i++) {
            if (!passed[size_t(j) * size_t(cols) + size_t(i)])
                continue;
            const float mx = float(i * CELL + 5), my = float(j * CELL + 5);
            for (const Span& s : reach_spans)
                if (mx + s.x0 < x + 40.0f && x < mx + s.x1 && my + s.y0 < y + 40.0f && y < my + s.y1)
                    return true;
        }
    return false;
}

WalkArrival walk_new_game()
{
    return {WORLD_START_FIELD, WORLD_START_ROOM, float(SCREEN_W * WORLD_START_SCREEN) + 280.0f, 392.0f};
}
