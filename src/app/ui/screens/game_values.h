#pragma once

#include <memory>

#include <QMetaType>
#include <QtQml/qqmlregistration.h>

#include "core/go_game.h"
#include "storage/game_record.h"

namespace kestrin {

// A stored game record handed between screens (the list of games → the game screen).
class GameRecordValue {
    Q_GADGET
    QML_VALUE_TYPE(gameRecordValue)
    Q_PROPERTY(bool isNull READ isNull CONSTANT)

public:
    GameRecordValue() = default;
    explicit GameRecordValue(GameRecord record)
        : _record(std::make_shared<const GameRecord>(std::move(record))) {}

    bool isNull() const { return !_record; }
    // Only for a value that is not null.
    const GameRecord& record() const { return *_record; }

    friend bool operator==(const GameRecordValue& a, const GameRecordValue& b) {
        return a._record == b._record;
    }

private:
    std::shared_ptr<const GameRecord> _record;
};

// A game handed to a screen that only reads it (the analysis screen).
class GoGameValue {
    Q_GADGET
    QML_VALUE_TYPE(goGameValue)
    Q_PROPERTY(bool isNull READ isNull CONSTANT)

public:
    GoGameValue() = default;
    explicit GoGameValue(GoGame game) : _game(std::make_shared<const GoGame>(std::move(game))) {}

    bool isNull() const { return !_game; }
    // Only for a value that is not null.
    const GoGame& game() const { return *_game; }

    friend bool operator==(const GoGameValue& a, const GoGameValue& b) { return a._game == b._game; }

private:
    std::shared_ptr<const GoGame> _game;
};

}  // namespace kestrin
