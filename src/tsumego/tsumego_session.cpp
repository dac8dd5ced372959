/*
 * Walks a player through a puzzle's answer tree while keeping a matching board. attempt looks for
 * the move among the current node's children, plays it through GoRules, steps down and lets
 * _autoAdvance play forced replies; reset starts the walk again. The node pointer, the board and
 * the side to move have to change together.
 */
#include "tsumego_session.h"

#include "core/errors.h"
#include "core/go_rules.h"

namespace kestrin {

// _problem has to be initialised first, which the member order ensures, because the board size and
// the root pointer are read from it.
TsumegoSession::TsumegoSession(TsumegoProblem problem)
    : _problem(std::make_shared<const TsumegoProblem>(std::move(problem))),
      _board(_problem->boardSize),
      _currentNode(&_problem->root) {
    _setupBoard();
    _autoAdvance();
}

void TsumegoSession::reset() {
    _currentNode = &_problem->root;
    _toMove = StoneColor::black;
    _isSolved = false;
    _isFailed = false;
    _message.reset();
    _setupBoard();
    _autoAdvance();
}

void TsumegoSession::_setupBoard() {
    _board = GoBoard(_problem->boardSize);
    for (const Point& p : _problem->blackStones) _board.setAt(p.x, p.y, StoneColor::black);
    for (const Point& p : _problem->whiteStones) _board.setAt(p.x, p.y, StoneColor::white);
}

TsumegoAttemptResult TsumegoSession::attempt(int x, int y) {
    if (_isSolved) return TsumegoAttemptResult::correct;
    if (_isFailed) return TsumegoAttemptResult::wrong;

    const TsumegoSolutionNode* child = _currentNode->childFor(x, y);
    if (!child) {
        _isFailed = true;
        _message = "Bu doğru hamle değil. \"Tekrar Dene\" ile baştan başlayabilirsiniz.";
        return TsumegoAttemptResult::wrong;
    }
    try {
        // The board is assigned only after applyMove returns, so a rejected move leaves both
        // position and node as they were.
        _board = GoRules::applyMove(_board, x, y, _toMove).board;
    } catch (const IllegalMoveException&) {
        _isFailed = true;
        _message = "Bu hamle Go kurallarına aykırı (ör. intihar).";
        return TsumegoAttemptResult::wrong;
    }
    _currentNode = child;
    _toMove = opponentOf(_toMove);
    _message = child->comment;

    if (!child->isLeaf()) {
        _autoAdvance();
        return TsumegoAttemptResult::continuing;
    }
    if (child->isCorrect) {
        _isSolved = true;
        return TsumegoAttemptResult::correct;
    }
    _isFailed = true;
    return TsumegoAttemptResult::wrong;
}

void TsumegoSession::_autoAdvance() {
    while (!_isSolved && !_isFailed && _currentNode->children.size() == 1 &&
           _currentNode->children.front().isAutoReply) {
        const TsumegoSolutionNode& reply = _currentNode->children.front();
        // A reply without coordinates, or one the rules forbid, stops the walk at the current node
        // instead of raising an exception.
        if (!reply.x || !reply.y ||
            !GoRules::isLegalMove(_board, *reply.x, *reply.y, _toMove)) {
            return;
        }
        _board = GoRules::applyMove(_board, *reply.x, *reply.y, _toMove).board;
        _currentNode = &reply;
        _toMove = opponentOf(_toMove);
        // A reply without a comment keeps the text of the player's own move on show.
        if (reply.comment) _message = reply.comment;
        if (reply.isLeaf()) {
            if (reply.isCorrect) _isSolved = true;
            return;
        }
    }
}

}  // namespace kestrin
