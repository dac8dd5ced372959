#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/stone.h"
#include "engines/computer_move.h"

// The Go Text Protocol as values: vertices, replies and generated moves, without any transport.
namespace kestrin::gtp {

// "D4" for x = 3, y = N − 4 on a board of size N (no letter I); "pass" is not a vertex.
std::string vertexText(Point point, int boardSize);
// A vertex in any letter case, or none when the text names no point of the board.
std::optional<Point> parseVertex(std::string_view text, int boardSize);

// One reply: "=" with a text on success, "?" with the error text on failure.
struct Reply {
    bool success = false;
    std::string text;
};

// Takes one complete reply (a line starting with "=" or "?", up to the empty line ending it)
// from the front of `buffer`, which holds what the engine wrote so far with "\r" removed.
// Lines before the reply that do not start a reply are skipped, as the protocol allows
// engines to print nothing else there but some do. None until a whole reply has arrived.
std::optional<Reply> takeReply(std::string& buffer);

// What genmove answered: "pass", "resign" or a vertex of the board, in any letter case;
// none for anything else.
std::optional<ComputerMove> parseGeneratedMove(std::string_view text, int boardSize);

}  // namespace kestrin::gtp
