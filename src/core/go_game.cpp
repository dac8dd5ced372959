/*
 * Carries a game from its setup to its result. GoRules judges each placement, while this code
 * keeps the turn, ko point, captures, pass count and a board snapshot per move or pass. _endReason
 * alone decides whether the game is over, and the methods that end it leave an existing result
 * untouched. Setup stones are stored apart from the moves, so the starting position can be rebuilt
 * at any time.
 */
#include "go_game.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "errors.h"
#include "go_rules.h"
#include "number_text.h"

namespace kestrin {
namespace {

std::string colorWord(std::optional<StoneColor> winner) {
    return winner == StoneColor::black ? "Siyah" : "Beyaz";
}

// |margin| with one decimal and the given separator; "?" when unknown.
std::string marginText(std::optional<double> margin, char decimalSeparator) {
    if (!margin) return "?";
    std::string text = fixedDecimalText(std::fabs(*margin), 1);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

StoneColor usualFirstPlayer(const std::vector<Point>& handicap) {
    return handicap.empty() ? StoneColor::black : StoneColor::white;
}

}  // namespace

GoGame::GoGame(int boardSize, double komi, std::vector<Point> handicap)
    : GoGame(boardSize, komi, SetupPosition{std::move(handicap), {}, StoneColor::black}) {
    // The list was moved into the setup, so the first player is derived from _handicap; the
    // parameter is in a moved-from state by now.
    _firstPlayer = _currentPlayer = usualFirstPlayer(_handicap);
}

GoGame::GoGame(int boardSize, double komi, SetupPosition setup)
    : _boardSize(boardSize),
      _komi(komi),
      _handicap(std::move(setup.black)),
      _whiteSetup(std::move(setup.white)),
      _firstPlayer(setup.firstPlayer),
      _board(boardSize),
      _currentPlayer(setup.firstPlayer) {
    _board = _initialBoard();
}

bool GoGame::hasPlainHandicapSetup() const {
    return _whiteSetup.empty() && _firstPlayer == usualFirstPlayer(_handicap);
}

GoGame GoGame::startingGame() const {
    // Uses _firstPlayer rather than _currentPlayer, so neither moves nor setCurrentPlayer affect
    // the new game.
    return GoGame(_boardSize, _komi, SetupPosition{_handicap, _whiteSetup, _firstPlayer});
}

GoBoard GoGame::_initialBoard() const {
    GoBoard board(_boardSize);
    // Points off the board cannot hold a stone; skipping them keeps the cells intact.
    const auto place = [&board](const std::vector<Point>& points, StoneColor color) {
        for (const Point& p : points) {
            if (board.isOnBoard(p.x, p.y)) board.setAt(p.x, p.y, color);
        }
    };
    place(_handicap, StoneColor::black);
    place(_whiteSetup, StoneColor::white);
    return board;
}

void GoGame::playMove(int x, int y) {
    if (isOver()) throw StateError("Oyun bitti, hamle oynanamaz.");
    // applyMove works on its own copy and throws before any member changes, which is what keeps a
    // refused move from altering the game.
    MoveResult result = GoRules::applyMove(_board, x, y, _currentPlayer, _koPoint);
    _board = result.board;
    _captures[static_cast<int>(_currentPlayer)] += result.captureCount;
    _moves.push_back({x, y, _currentPlayer, _board});
    // Overwritten by every stone played, also with none, so a ko ban lasts one turn.
    _koPoint = result.koPoint;
    _consecutivePasses = 0;
    _currentPlayer = opponentOf(_currentPlayer);
}

void GoGame::pass() {
    if (isOver()) throw StateError("Oyun bitti, pas geçilemez.");
    // A pass stores the unchanged board too, so move numbers in boardAtMove count passes as well.
    _moves.push_back({std::nullopt, std::nullopt, _currentPlayer, _board});
    ++_consecutivePasses;
    _koPoint.reset();
    // After the second pass the turn stays with the player who passed last.
    if (_consecutivePasses < 2) {
        _currentPlayer = opponentOf(_currentPlayer);
    } else {
        _finishByScoring();
    }
}

void GoGame::_finishByScoring() {
    _endReason = GameEndReason::twoPasses;
    _score = AreaScoring::score(_board, _komi);
    // The sign names the winner: -6.5 means White by 6.5, and marginText drops the sign for
    // display.
    _margin = _score->scoreDiff;
    if (_score->scoreDiff > 0) {
        _winner = StoneColor::black;
    } else if (_score->scoreDiff < 0) {
        _winner = StoneColor::white;
    } else {
        _winner.reset();
    }
}

void GoGame::resign() {
    if (isOver()) return;
    _endReason = GameEndReason::resignation;
    _winner = opponentOf(_currentPlayer);
}

void GoGame::loseOnTime(StoneColor color) {
    // The first result stands: a timeout that arrives after a resignation changes nothing.
    if (isOver()) return;
    _endReason = GameEndReason::timeout;
    _winner = opponentOf(color);
}

void GoGame::endWithResult(GameEndReason reason, std::optional<StoneColor> winner,
                           std::optional<double> margin) {
    if (isOver()) return;
    _endReason = reason;
    _winner = winner;
    // Nothing is counted here, so score() stays empty even when the reason is twoPasses.
    _margin = margin;
}

void GoGame::setBoard(const GoBoard& board) {
    if (board.size() != _boardSize) {
        throw std::invalid_argument("Tahta boyutu oyunun boyutuyla aynı olmalı: " +
                                    std::to_string(board.size()));
    }
    // Earlier move records keep their snapshots, so boardAtMove shows the edit only once a later
    // move or pass has recorded it.
    _board = board;
}

bool GoGame::canPlay(int x, int y) const {
    return !isOver() && GoRules::isLegalMove(_board, x, y, _currentPlayer, _koPoint);
}

GoBoard GoGame::boardAtMove(int n) const {
    // Returning early also keeps a negative n out of the size_t conversion below, where it would
    // become a huge number and select the last move.
    if (n <= 0 || _moves.empty()) return _initialBoard();
    // n counts from 1 and is capped: with 30 moves, n = 1 reads entry 0 and n = 50 reads entry 29.
    return _moves[std::min<size_t>(n, _moves.size()) - 1].boardAfter;
}

std::string GoGame::statusText() const {
    switch (_endReason) {
    case GameEndReason::none:
        return std::string(_currentPlayer == StoneColor::black ? "Siyah" : "Beyaz") + " oynayacak";
    case GameEndReason::twoPasses:
        // The draw is handled before colorWord, which would turn a missing winner into "Beyaz".
        if (!_winner) return "Berabere";
        return colorWord(_winner) + " " + marginText(_margin, '.') + " puan farkla kazandı";
    case GameEndReason::resignation: return colorWord(_winner) + " kazandı (rakip terk etti)";
    case GameEndReason::timeout: return colorWord(_winner) + " kazandı (süre)";
    }
    return {};
}

std::string GoGame::compactResultText() const {
    switch (_endReason) {
    case GameEndReason::none: return {};
    case GameEndReason::twoPasses:
        if (!_winner) return "Berabere";
        // Uses a decimal comma, as in "Siyah +3,5 puan", where statusText uses a point.
        return colorWord(_winner) + " +" + marginText(_margin, ',') + " puan";
    case GameEndReason::resignation: return colorWord(_winner) + " +Terk";
    case GameEndReason::timeout: return colorWord(_winner) + " +Zaman";
    }
    // The switch covers every enumerator, so this is reached only by a value outside the enum.
    return {};
}

}  // namespace kestrin
