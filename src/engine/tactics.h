#pragma once

#include "engine/board.h"

namespace kestrin::engine {

// Reads the ladder of the chain through `stone`, which is in atari with its owner to move:
// true when running (extending at its liberty, the attacker answering with the atari that
// leaves the fewest liberties) ends in capture, false when the chain reaches three
// liberties, can capture an attacker next to it, or the ladder runs longer than the reading.
// Works on a copy: the board is unchanged.
bool isCapturedInLadder(const Board& board, Vertex stone);

// Whether `attacker` playing the empty `v` ataris an adjacent chain of two liberties that
// then cannot escape (isCapturedInLadder), with the atari stone not itself in atari.
bool isLadderCapture(const Board& board, Vertex v, Cell attacker);

}  // namespace kestrin::engine
