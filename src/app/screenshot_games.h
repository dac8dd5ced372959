/*
 * Builds sample games from two fixed lists of moves and hands them to QML as values, as taps on a
 * game screen or as stored records. The lists hold points only, so colours come from the turn
 * order and the same size gives the same game each time. Stored games go to the folder named by
 * the list screen, which is then told to reload. The dead-stone position is set up directly from
 * rows of text instead of being played.
 */
#pragma once

#include <vector>

#include <QObject>

#include "ai/ai_rank.h"
#include "app_environment.h"
#include "core/sgf_writer.h"
#include "storage/game_repository.h"
#include "ui/screens/game_values.h"
#include "ui/screens/local_game_controller.h"
#include "ui/screens/my_games_controller.h"

namespace kestrin {

// Sample games for the screenshots of the game, list and analysis screens.
class ScreenshotGames : public QObject {
    Q_OBJECT

public:
    // Plays a short opening on a game screen of that size (9 or 13).
    Q_INVOKABLE void playSample(QObject* gameScreen, int size) const {
        auto* screen = qobject_cast<LocalGameController*>(gameScreen);
        if (!screen) return;
        // Taps the points in order, as a player would, so the screen itself decides whose stone
        // each one is.
        for (const Point& p : _moves(size)) screen->tapPoint(p.x, p.y);
    }

    Q_INVOKABLE kestrin::GoGameValue sampleGame(int size) const { return GoGameValue(_game(size)); }

    // Stores a few games of every kind, once, and lists them again.
    Q_INVOKABLE void storeSampleGames(QObject* listScreen) const {
        auto* screen = qobject_cast<MyGamesController*>(listScreen);
        if (!screen) return;
        const GameRepository repository(filesystemPath(screen->documentsFolder()) / "games");
        // The list screen is built anew for each picture; the second one finds these five games
        // and only reloads.
        if (repository.loadAll().empty()) {
            GoGame running = _game(13);
            repository.save(_record(13, OpponentType::humanVsAi, GameFormat::standard)
                                .copyWith(false, std::nullopt, SgfWriter::write(running)));
            // Saved without moves, as a game just begun.
            repository.save(_record(9, OpponentType::humanVsHuman, GameFormat::teaching));
            GoGame resigned = _game(9);
            resigned.resign();
            repository.save(_record(9, OpponentType::humanVsAi, GameFormat::standard)
                                .copyWith(true, resigned.compactResultText(), SgfWriter::write(resigned)));
            GoGame scored = _game(9);
            scored.pass();
            scored.pass();
            repository.save(_record(9, OpponentType::humanVsHuman, GameFormat::memory)
                                .copyWith(true, scored.compactResultText(), SgfWriter::write(scored)));
            // Both calls replay the same list, so the record and its SGF agree.
            repository.save(GameRecord::imported(_game(9), SgfWriter::write(_game(9))));
        }
        screen->reload();
    }

    // A finished 9×9 position between two people with four dead white stones in Black's
    // area, White having passed: Black's pass ends the game.
    Q_INVOKABLE kestrin::GameRecordValue deadStonesSample() const {
        static const char* const kRows[] = {"..OOOOOX.", "..O.OXXX.", "..OOXXO..",
                                            "..OX.....", "..OXX.X..", ".OOOX..X.",
                                            "..OXXOO..", ".OOXOX...", ".OXX....."};
        SetupPosition setup;
        // White is to move, so the pass below is White's and the next one, made on the screen, is
        // Black's.
        setup.firstPlayer = StoneColor::white;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                if (kRows[y][x] == 'X') setup.black.push_back({x, y});
                if (kRows[y][x] == 'O') setup.white.push_back({x, y});
            }
        }
        GoGame game(9, 7.5, setup);
        game.pass();
        NewGameSettings settings;
        // Repeats the size and komi of the game above; the record and its SGF must not disagree.
        settings.boardSize = 9;
        settings.komi = 7.5;
        settings.opponent = OpponentType::humanVsHuman;
        settings.playerName = "Ayşe";
        return GameRecordValue(GameRecord::startNew(settings).copyWith(false, std::nullopt, SgfWriter::write(game)));
    }

private:
    // Gives 25 moves for 13×13; any other size gets the 28 moves at the end, whose coordinates run
    // from 1 to 7 and so fit a 9×9 board.
    static std::vector<Point> _moves(int size) {
        if (size == 13) {
            return {{3, 3}, {9, 9}, {9, 3}, {3, 9}, {6, 6}, {9, 6}, {10, 5}, {10, 6}, {6, 9},
                    {5, 10}, {7, 10}, {6, 10}, {3, 6}, {2, 10}, {4, 10}, {8, 3}, {9, 4}, {8, 4},
                    {8, 5}, {10, 3}, {10, 4}, {11, 4}, {9, 2}, {10, 2}, {11, 5}};
        }
        return {{2, 2}, {6, 6}, {6, 2}, {2, 6}, {4, 4}, {4, 6}, {3, 6}, {3, 7}, {5, 5}, {5, 6},
                {6, 5}, {7, 5}, {7, 4}, {7, 6}, {2, 5}, {1, 6}, {1, 5}, {6, 3}, {7, 3}, {5, 3},
                {5, 4}, {4, 3}, {3, 3}, {4, 2}, {3, 2}, {2, 7}, {5, 2}, {4, 1}};
    }

    static GoGame _game(int size) {
        GoGame game(size, 6.5);
        for (const Point& p : _moves(size)) {
            // A point the rules refuse is skipped without a pass, so the same player moves next
            // and later colours shift.
            if (game.canPlay(p.x, p.y)) game.playMove(p.x, p.y);
        }
        return game;
    }

    static GameRecord _record(int size, OpponentType opponent, GameFormat format) {
        NewGameSettings settings;
        settings.boardSize = size;
        settings.opponent = opponent;
        settings.aiLevel = 5;
        // Made from the same level as aiLevel; change both together.
        settings.aiRankLabel = aiRankLabel(5);
        settings.format = format;
        settings.playerName = "Ayşe";
        return GameRecord::startNew(settings);
    }
};

}  // namespace kestrin
