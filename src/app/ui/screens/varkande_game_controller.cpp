#include "ui/screens/varkande_game_controller.h"

#include <algorithm>
#include <exception>

#include "ui/widgets/varkande_card_style.h"

namespace kestrin {

namespace {

const QString kSelectionColor = QStringLiteral("#FFB300");

QString colourWord(StoneColor color) {
    return color == StoneColor::white ? QStringLiteral("Beyaz") : QStringLiteral("Siyah");
}

}  // namespace

VarkandeGameController::VarkandeGameController(QObject* parent) : QObject(parent) {}

void VarkandeGameController::startLocal(int boardSize, double komi) {
    if (boardSize < 2 || boardSize > kMaxBoardSize) return;
    start(VarkandeEngine(GoGame(boardSize, komi)));
}

bool VarkandeGameController::startFromDocument(const QString& document) {
    try {
        const auto json = nlohmann::ordered_json::parse(document.toStdString());
        start(VarkandeEngine::fromJson(json));
        return true;
    } catch (const nlohmann::json::exception&) {
        _message = QStringLiteral("Geçersiz oyun durumu: belge JSON olarak okunamadı.");
    } catch (const std::exception& e) {
        _message = QString::fromUtf8(e.what());
    }
    emit changed();
    return false;
}

void VarkandeGameController::start(VarkandeEngine engine) {
    _engine.emplace(std::move(engine));
    _selection.clear();
    _previewRotation = 0;
    _armed = false;
    _message.clear();
    _revealOpen = false;
    _revealCard = nullptr;
    _refresh();
}

template <typename Action>
bool VarkandeGameController::_perform(Action action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        _message = QString::fromUtf8(e.what());
        return false;
    }
}

void VarkandeGameController::_refresh() {
    if (_engine) _board = BoardPosition(_engine->game().board());
    // The chosen points and the preview rotation belong to the pending card: once it is gone
    // (resolved, or dropped by the conversion to plain Go) their rings must not stay behind.
    if (!_engine || !_engine->pendingCard()) {
        _selection.clear();
        _previewRotation = 0;
    }
    emit changed();
}

bool VarkandeGameController::inProgress() const {
    if (!_engine || _engine->isOver()) return false;
    return !_engine->game().moves().empty() || _engine->pendingCard() || !_engine->discard().empty() ||
           !_engine->handOf(StoneColor::black).empty() || !_engine->handOf(StoneColor::white).empty() ||
           _engine->converted();
}

void VarkandeGameController::tapPoint(int x, int y) {
    if (!running() || !_engine->game().board().isOnBoard(x, y)) return;
    _message.clear();
    const GoGame& game = _engine->game();
    const JokerCard* pending = _engine->pendingCard();
    if (!pending) {
        if (_engine->converted() || _armed) {
            if (game.canPlay(x, y) && _perform([&] { _engine->playNormalStone(x, y); })) _armed = false;
        } else {
            _message = QStringLiteral("Önce \"Kart Çek\" ya da \"Normal Hamle\" seçmelisin.");
        }
        _refresh();
        return;
    }
    const StoneColor mover = game.currentPlayer();
    const StoneColor stone = game.board().at(x, y);
    const int index = game.board().indexOf(x, y);
    switch (pending->kind) {
    case JokerCardKind::drawBonus:
        if (game.canPlay(x, y)) _perform([&] { _engine->resolveDrawBonusMove(x, y); });
        break;
    case JokerCardKind::skipTurn:
    case JokerCardKind::blockLastMove: break;
    case JokerCardKind::freePlacement:
    case JokerCardKind::illegalMovesAllowed:
    case JokerCardKind::firstLineThree: _toggleSelected(index); break;
    case JokerCardKind::sacrificeStones:
        if (stone == mover) {
            _toggleSelected(index);
        } else {
            _message = QStringLiteral("Kendi taşını seçmelisin.");
        }
        break;
    case JokerCardKind::swapStones:
    case JokerCardKind::captureStones:
        if (stone == opponentOf(mover)) {
            _toggleSelected(index);
        } else {
            _message = QStringLiteral("Rakip taşı seçmelisin.");
        }
        break;
    case JokerCardKind::shapeSelf:
    case JokerCardKind::shapeOpponent: _perform([&] { _engine->placeShapeStone(x, y); }); break;
    }
    _refresh();
}

void VarkandeGameController::_toggleSelected(int index) {
    const auto found = std::find(_selection.begin(), _selection.end(), index);
    if (found == _selection.end()) {
        _selection.push_back(index);
    } else {
        _selection.erase(found);
    }
}

void VarkandeGameController::draw() {
    if (!freeToAct()) return;
    _armed = false;
    const StoneColor drawer = _engine->game().currentPlayer();
    const JokerCard* card = nullptr;
    if (!_perform([&] { card = &_engine->drawCard(); })) {
        _refresh();
        return;
    }
    _selection.clear();
    _previewRotation = 0;
    _revealCard = card;
    _revealDrawer = drawer;
    _revealOpen = true;
    _refresh();
    emit revealRequested();
}

void VarkandeGameController::finishReveal(const QString& choice) {
    if (!_revealOpen) return;
    _revealOpen = false;
    if (_revealCard->timing == JokerCardTiming::playWhenever) {
        if (choice == QLatin1String("keep")) _perform([&] { _engine->keepPendingCardInHand(); });
    } else if (_revealCard->kind == JokerCardKind::skipTurn) {
        _perform([&] { _engine->resolveSkipTurn(); });
    }
    _refresh();
}

void VarkandeGameController::toggleNormalMove() {
    if (!freeToAct()) return;
    _armed = !_armed;
    _message.clear();
    _refresh();
}

void VarkandeGameController::pass() {
    if (!freeToAct()) return;
    _perform([&] { _engine->pass(); });
    _refresh();
}

void VarkandeGameController::resign() {
    if (!running()) return;
    _perform([&] { _engine->resign(); });
    _armed = false;
    _refresh();
}

void VarkandeGameController::playHeldCard(const QString& cardId) {
    // Only the side to move plays its chips, and only when free to act.
    if (!freeToAct()) return;
    if (_perform([&] { _engine->startPlayingHeldCard(cardId.toStdString()); })) {
        _armed = false;
        _selection.clear();
        _previewRotation = 0;
    }
    _refresh();
}

void VarkandeGameController::confirmSelection() {
    if (!canConfirmSelection()) return;
    const int size = _engine->game().boardSize();
    std::vector<Point> points;
    for (const int index : _selection) points.push_back({index % size, index / size});
    const bool done = _perform([&] {
        switch (_engine->pendingCard()->kind) {
        case JokerCardKind::freePlacement: _engine->resolveFreePlacement(points); break;
        case JokerCardKind::illegalMovesAllowed: _engine->resolveIllegalMoves(points); break;
        case JokerCardKind::firstLineThree: _engine->resolveFirstLineThree(points); break;
        case JokerCardKind::sacrificeStones: _engine->resolveSacrificeStones(_selection); break;
        case JokerCardKind::captureStones: _engine->resolveCaptureStones(_selection); break;
        case JokerCardKind::swapStones: _engine->resolveSwapStones(_selection); break;
        default: break;
        }
    });
    if (done) _selection.clear();
    _refresh();
}

void VarkandeGameController::clearSelection() {
    if (!canClearSelection()) return;
    _selection.clear();
    _refresh();
}

void VarkandeGameController::blockLastMove() {
    if (!showBlockButton() || !running()) return;
    _perform([&] { _engine->resolveBlockLastMove(); });
    _refresh();
}

void VarkandeGameController::confirmShape() {
    if (!canConfirmShape()) return;
    if (_perform([&] { _engine->confirmShapePlacement(); })) _selection.clear();
    _refresh();
}

void VarkandeGameController::clearShape() {
    if (!showShapeBanner() || !running()) return;
    _perform([&] { _engine->clearShapeInProgress(); });
    _refresh();
}

void VarkandeGameController::rotatePreview() {
    if (!pendingIsShape() || !running()) return;
    _previewRotation = (_previewRotation + 90) % 360;
    _refresh();
}

void VarkandeGameController::setConvertRequest(int color, bool asks) {
    if (!showConvertRow() || _revealOpen) return;
    if (color != static_cast<int>(StoneColor::black) && color != static_cast<int>(StoneColor::white)) return;
    const auto side = static_cast<StoneColor>(color);
    if (asks == _asksConvert(side)) return;
    _perform([&] {
        if (asks) {
            _engine->requestConvertToNormal(side);
        } else {
            _engine->cancelConvertRequest(side);
        }
    });
    _refresh();
}

QString VarkandeGameController::title() const {
    return converted() ? QStringLiteral("Varkande · Normal Go") : QStringLiteral("Varkande");
}

QString VarkandeGameController::deckText() const {
    if (!_engine || _engine->converted()) return {};
    return QStringLiteral("%1 kart kaldı").arg(_engine->deck().size());
}

QString VarkandeGameController::statusText() const {
    if (!_engine) return {};
    if (_engine->isOver()) return QString::fromStdString(_engine->game().statusText());
    return colourWord(_engine->game().currentPlayer()) + QStringLiteral(" oynayacak");
}

int VarkandeGameController::lastMoveIndex() const {
    if (!_engine) return -1;
    const auto& moves = _engine->game().moves();
    const auto last = std::find_if(moves.rbegin(), moves.rend(), [](const MoveRecord& m) { return !m.isPass(); });
    return last == moves.rend() ? -1 : _engine->game().board().indexOf(*last->x, *last->y);
}

int VarkandeGameController::koPoint() const {
    return _engine ? _engine->game().koPoint().value_or(-1) : -1;
}

QVariantMap VarkandeGameController::markers() const {
    QVariantMap rings;
    for (const int index : _selection) rings.insert(QString::number(index), kSelectionColor);
    return rings;
}

int VarkandeGameController::previewColor() const {
    if (!running()) return 0;
    const StoneColor mover = _engine->game().currentPlayer();
    const JokerCard* pending = _engine->pendingCard();
    if (!pending) return (_armed || _engine->converted()) ? static_cast<int>(mover) : 0;
    if (pending->kind == JokerCardKind::drawBonus) return static_cast<int>(mover);
    if (pending->isShape()) return static_cast<int>(varkandeDiagramStoneColor(*pending, mover));
    return 0;
}

int VarkandeGameController::sideToMove() const {
    return _engine ? static_cast<int>(_engine->game().currentPlayer()) : 0;
}

bool VarkandeGameController::showPendingBanner() const {
    return _engine && _engine->pendingCard() && !_engine->shapeInProgress() && !_revealOpen;
}

QString VarkandeGameController::pendingCardId() const {
    return _engine && _engine->pendingCard() ? QString::fromStdString(_engine->pendingCard()->id) : QString();
}

QString VarkandeGameController::pendingTitle() const {
    return _engine && _engine->pendingCard() ? QString::fromStdString(_engine->pendingCard()->titleTr)
                                             : QString();
}

QString VarkandeGameController::pendingInstruction() const {
    return _engine && _engine->pendingCard() ? varkandeBannerInstruction(*_engine->pendingCard()) : QString();
}

bool VarkandeGameController::pendingIsShape() const {
    return _engine && _engine->pendingCard() && _engine->pendingCard()->isShape();
}

int VarkandeGameController::requiredCount() const {
    return _engine && _engine->pendingCard() ? varkandeRequiredCount(*_engine->pendingCard()) : 0;
}

QString VarkandeGameController::selectionText() const {
    return QStringLiteral("%1/%2 seçildi").arg(selectedCount()).arg(requiredCount());
}

bool VarkandeGameController::canConfirmSelection() const {
    return running() && showPendingBanner() && requiredCount() > 0 && selectedCount() == requiredCount();
}

bool VarkandeGameController::showBlockButton() const {
    return showPendingBanner() && _engine->pendingCard()->kind == JokerCardKind::blockLastMove;
}

bool VarkandeGameController::showShapeBanner() const {
    return _engine && _engine->shapeInProgress().has_value();
}

QString VarkandeGameController::shapeText() const {
    if (!showShapeBanner()) return {};
    const int placed = static_cast<int>(_engine->shapeInProgress()->placedPoints.size());
    const int required = _engine->shapeRequiredCount();
    if (placed >= required) {
        return QStringLiteral(
            "Taşlar yerleşti — Onayla'ya basınca şekil kontrol edilip sıra rakibe geçecek.");
    }
    return QStringLiteral("%1/%2 taş yerleşti — tahtada dilediğin boş bir noktaya dokun.")
        .arg(placed)
        .arg(required);
}

bool VarkandeGameController::canConfirmShape() const {
    return running() && showShapeBanner() &&
           static_cast<int>(_engine->shapeInProgress()->placedPoints.size()) == _engine->shapeRequiredCount();
}

QVariantList VarkandeGameController::_hand(StoneColor color) const {
    QVariantList chips;
    if (!_engine) return chips;
    for (const JokerCard* card : _engine->handOf(color)) {
        chips << QVariantMap{{QStringLiteral("id"), QString::fromStdString(card->id)},
                             {QStringLiteral("title"), QString::fromStdString(card->titleTr)}};
    }
    return chips;
}

bool VarkandeGameController::_handEnabled(StoneColor color) const {
    return freeToAct() && _engine->game().currentPlayer() == color;
}

bool VarkandeGameController::_asksConvert(StoneColor color) const {
    if (!_engine) return false;
    const auto& requests = _engine->convertRequests();
    return std::find(requests.begin(), requests.end(), color) != requests.end();
}

QString VarkandeGameController::normalMoveText() const {
    return _armed ? QStringLiteral("Tahtaya Dokun") : QStringLiteral("Normal Hamle");
}

QString VarkandeGameController::revealCardId() const {
    return _revealCard ? QString::fromStdString(_revealCard->id) : QString();
}

bool VarkandeGameController::revealMayKeep() const {
    return _revealCard && _revealCard->timing == JokerCardTiming::playWhenever;
}

QString VarkandeGameController::revealText() const {
    return _revealCard ? describeVarkandeCard(*_revealCard) : QString();
}

}  // namespace kestrin
