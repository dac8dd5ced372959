/*
 * Holds the choices for a new simul and turns them, with the ticked people, into one session
 * request. Starting locks further starts until the request has ended. A created session is
 * announced by its id even if some invitations failed, while any other failure gives only a
 * message and leaves the choices in place for another try.
 */
#include "ui/screens/simul_setup_controller.h"

#include <QVariantMap>

#include "backend/service_support.h"
#include "backend/simul_service.h"

namespace kestrin {

SimulSetupController::SimulSetupController(QObject* parent) : QObject(parent) {}

SimulSetupController::SimulSetupController(supabase::SupabaseClient& client, QObject* parent)
    : QObject(parent), _client(&client) {}

SimulSetupController::~SimulSetupController() = default;

void SimulSetupController::setBoardSize(int size) {
    // Other sizes are ignored without a signal: asking for 15 on a fresh controller leaves 13.
    if (size != 9 && size != 13 && size != 19) return;
    if (size == _boardSize) return;
    _boardSize = size;
    emit changed();
}

void SimulSetupController::setHostWhite(bool white) {
    if (white == _hostWhite) return;
    _hostWhite = white;
    emit changed();
}

QString SimulSetupController::introText() const {
    return QStringLiteral("Aynı anda birden fazla rakibe karşı oynayacaksın — her tahtada sen ") +
           (_hostWhite ? QStringLiteral("beyaz") : QStringLiteral("siyah")) +
           QStringLiteral(" olacaksın. Çevrimiçi biri varsa aşağıdan hemen rakip seçebilirsin — istersen hiç "
                          "seçmeden de başlatıp rakipleri (ve yapay zeka tahtalarını) sonradan ekleyebilirsin.");
}

QString SimulSetupController::startLabel(int tickedCount) {
    // No one ticked is a valid start, so 0 has its own text; 3 gives "UBŞ Başlat (3 kişi)".
    return tickedCount == 0 ? QStringLiteral("UBŞ'yi Başlat (rakip sonra eklenir)")
                            : QStringLiteral("UBŞ Başlat (%1 kişi)").arg(tickedCount);
}

void SimulSetupController::start(const QVariantList& opponents) {
    // A second press during the request would otherwise create a second session.
    if (_starting) return;
    QList<SimulOpponent> people;
    for (const QVariant& entry : opponents) {
        const QVariantMap user = entry.toMap();
        people.append({user.value("userId").toString(), user.value("username").toString()});
    }
    try {
        // Built at the first start and kept for later ones. If this throws, the starting flag is
        // not yet set, so the button stays usable.
        if (!_service) _service = std::make_unique<SimulService>(_client ? *_client : service_support::processClient());
    } catch (const std::exception& e) {
        emit messageRequested(QStringLiteral("UBŞ başlatılamadı: ") + QString::fromUtf8(e.what()));
        return;
    }
    _starting = true;
    emit changed();
    // The failure handlers are tried in order, so the invitation error, which carries the session,
    // comes before the general one. With this object as context, none of them runs once the
    // controller is destroyed.
    _service->createSession(_boardSize, _hostWhite ? StoneColor::white : StoneColor::black, people)
        .then(this,
              [this](const SimulSessionRow& session) {
                  // Cleared before the signals go out, so whoever reacts to them finds the
                  // controller idle.
                  _starting = false;
                  emit changed();
                  emit sessionStarted(session.id);
              })
        .onFailed(this, [this](const SimulInviteError& error) {
            // The session exists with the boards invited so far: its host screen shows them and
            // can invite again, so it opens rather than inviting a second session.
            _starting = false;
            emit changed();
            emit sessionStarted(error.session().id);
            emit messageRequested(QStringLiteral("Davet gönderilemedi: ") + QString::fromUtf8(error.what()));
        })
        .onFailed(this, [this](const std::exception& error) {
            _starting = false;
            emit changed();
            emit messageRequested(QStringLiteral("UBŞ başlatılamadı: ") + QString::fromUtf8(error.what()));
        });
}

}  // namespace kestrin
