#pragma once

// A player that chooses every action of a variant game at random, for property tests and
// benchmarks that drive whole games through the engine.

#include <algorithm>
#include <random>
#include <vector>

#include "core/go_rules.h"
#include "varkande/varkande_engine.h"

namespace kestrin::testing {

class RandomVarkandePlayer {
public:
    explicit RandomVarkandePlayer(std::uint64_t seed) : _random(seed) {}

    // Plays actions for whichever side is to move until the game ends or `maxActions` were
    // taken; then both sides pass. Every engine refusal is a VarkandeIllegalActionException
    // and is answered with another choice. Returns the number of actions taken.
    template <typename AfterAction>
    int playGame(VarkandeEngine& engine, int maxActions, AfterAction afterAction) {
        int actions = 0;
        while (!engine.isOver() && actions < maxActions) {
            act(engine);
            ++actions;
            afterAction(engine);
        }
        while (!engine.isOver()) {
            if (!engine.pendingCard()) {
                engine.pass();
            } else {
                engine.resign();
            }
            afterAction(engine);
        }
        return actions;
    }

    // One action of the side to move.
    void act(VarkandeEngine& engine) {
        if (const JokerCard* card = engine.pendingCard()) {
            if (!resolve(engine, *card)) giveUpOn(engine, *card);
            return;
        }
        const auto hand = engine.handOf(engine.game().currentPlayer());
        if (!hand.empty() && chance(0.2)) {
            engine.startPlayingHeldCard(hand[pick(hand.size())]->id);
            return;
        }
        if (!engine.deckExhausted() && chance(0.3)) {
            try {
                const JokerCard& drawn = engine.drawCard();
                if (drawn.timing == JokerCardTiming::playWhenever && chance(0.5)) {
                    engine.keepPendingCardInHand();
                }
                return;
            } catch (const VarkandeIllegalActionException&) {
                // The deck closed: play a stone instead.
            }
        }
        const GoGame& game = engine.game();
        const auto legal = GoRules::legalMoves(game.board(), game.currentPlayer(), game.koPoint());
        if (legal.empty() || chance(0.02)) {
            engine.pass();
        } else {
            const Point p = legal[pick(legal.size())];
            engine.playNormalStone(p.x, p.y);
        }
    }

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(_random); }
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(_random); }

    std::vector<int> indexesOf(const GoBoard& board, StoneColor color) {
        std::vector<int> found;
        for (int i = 0; i < board.totalPoints(); ++i) {
            if (board.atIndex(i) == color) found.push_back(i);
        }
        std::shuffle(found.begin(), found.end(), _random);
        return found;
    }

    std::vector<Point> emptyPoints(const GoBoard& board, bool edgeOnly) {
        std::vector<Point> found;
        const int last = board.size() - 1;
        for (int y = 0; y <= last; ++y) {
            for (int x = 0; x <= last; ++x) {
                const bool edge = x == 0 || y == 0 || x == last || y == last;
                if (board.at(x, y) == StoneColor::empty && (edge || !edgeOnly)) found.push_back({x, y});
            }
        }
        std::shuffle(found.begin(), found.end(), _random);
        return found;
    }

    // Tries to resolve the pending card a few times; false when it could not be done.
    bool resolve(VarkandeEngine& engine, const JokerCard& card) {
        const GoGame& game = engine.game();
        const StoneColor mover = game.currentPlayer();
        for (int attempt = 0; attempt < 8; ++attempt) {
            try {
                switch (card.kind) {
                case JokerCardKind::skipTurn: engine.resolveSkipTurn(); return true;
                case JokerCardKind::blockLastMove: engine.resolveBlockLastMove(); return true;
                case JokerCardKind::drawBonus: {
                    const auto legal = GoRules::legalMoves(game.board(), mover, game.koPoint());
                    if (legal.empty()) return false;
                    const Point p = legal[pick(legal.size())];
                    engine.resolveDrawBonusMove(p.x, p.y);
                    return true;
                }
                case JokerCardKind::freePlacement:
                case JokerCardKind::illegalMovesAllowed:
                case JokerCardKind::firstLineThree: {
                    auto points = emptyPoints(game.board(), card.kind == JokerCardKind::firstLineThree);
                    const size_t needed = card.kind == JokerCardKind::firstLineThree ? 3 : card.count;
                    if (points.size() < needed) return false;
                    points.resize(needed);
                    if (card.kind == JokerCardKind::freePlacement) engine.resolveFreePlacement(points);
                    if (card.kind == JokerCardKind::illegalMovesAllowed) engine.resolveIllegalMoves(points);
                    if (card.kind == JokerCardKind::firstLineThree) engine.resolveFirstLineThree(points);
                    return true;
                }
                case JokerCardKind::sacrificeStones:
                case JokerCardKind::captureStones:
                case JokerCardKind::swapStones: {
                    const StoneColor owner =
                        card.kind == JokerCardKind::sacrificeStones ? mover : opponentOf(mover);
                    auto stones = indexesOf(game.board(), owner);
                    if (stones.size() < static_cast<size_t>(card.count)) return false;
                    stones.resize(card.count);
                    if (card.kind == JokerCardKind::sacrificeStones) engine.resolveSacrificeStones(stones);
                    if (card.kind == JokerCardKind::captureStones) engine.resolveCaptureStones(stones);
                    if (card.kind == JokerCardKind::swapStones) engine.resolveSwapStones(stones);
                    return true;
                }
                case JokerCardKind::shapeSelf:
                case JokerCardKind::shapeOpponent:
                    if (layShape(engine, card)) return true;
                    break;
                }
            } catch (const VarkandeIllegalActionException&) {
                // A suicide or a lost block snapshot: try another choice.
            }
        }
        return false;
    }

    // Lays the shape in a random symmetry at a random free place, stone by stone.
    bool layShape(VarkandeEngine& engine, const JokerCard& card) {
        const int size = engine.game().boardSize();
        const auto shape = transformShape(card.shape, chance(0.5), 90 * static_cast<int>(pick(4)));
        int width = 0;
        int height = 0;
        for (const Point& p : shape) {
            width = std::max(width, p.x);
            height = std::max(height, p.y);
        }
        if (width >= size || height >= size) return false;
        const int dx = static_cast<int>(pick(size - width));
        const int dy = static_cast<int>(pick(size - height));
        try {
            for (const Point& p : shape) engine.placeShapeStone(p.x + dx, p.y + dy);
            engine.confirmShapePlacement();
            return true;
        } catch (const VarkandeIllegalActionException&) {
            engine.clearShapeInProgress();
            return false;
        }
    }

    // A card that cannot be resolved is kept when it may be; otherwise both sides agree to
    // continue as plain Go, which clears it.
    void giveUpOn(VarkandeEngine& engine, const JokerCard& card) {
        if (card.timing == JokerCardTiming::playWhenever) {
            engine.keepPendingCardInHand();
            return;
        }
        engine.requestConvertToNormal(StoneColor::black);
        engine.requestConvertToNormal(StoneColor::white);
    }

    std::mt19937_64 _random;
};

}  // namespace kestrin::testing
