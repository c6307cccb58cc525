// The player's end sequences: the death poses, the timed pose sequences and the
// sinking deaths that lead to the game-over screen.
#pragma once

struct Task;

// Creation callback (int: the sequence kind 0..4).
void player_sequence_create(Task* task);
