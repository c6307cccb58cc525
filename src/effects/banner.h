// The guardian name banner and the blinking message-log notice.
// Game thread only.
//
// Banner (list 0, ints: depth, name number n): a dark band across the screen
// that opens about y 170 in 10 frames, then three message windows one after the
// other, each when the last reports its text shown: text 4 line 205, 208 + n,
// then 206, or 207 when game flags 246..255 all hold 3 or more.
//   floats[0] opening 0..1, [1..3] the band's heights, [4] opening angle, [5]
//   the x of the last line placed; work[0], [2], [3] the windows' done words,
//   [1] the third line, [4..6] the windows' serials; ptrs[0..2] the windows;
//   state 0 opening, 1..3 waiting for window 1..3, 4 complete.
// Notice blink (list 3): work[0] alpha, work[1] blinks done; state 0
// brightening, 1 dimming.
#pragma once

struct Task;

void fx_notice_blink_create(Task* task);
bool fx_notice_blink_update(Task* task);
void fx_notice_blink_draw(Task* task);

void fx_guardian_banner_create(Task* task);
bool fx_guardian_banner_update(Task* task);
void fx_guardian_banner_draw(Task* task);
// Ends the windows it opened that still live.
void fx_guardian_banner_destroy(Task* task);
// Whether game flags 246..255 all hold 3 or more; the first that does not is
// read as scripts read flags (one that holds 1 has its message logged).
bool fx_guardian_banner_all_done();
