/*
 * Turns request values into Qt network calls and carries text frames over a single reusable
 * websocket. Both kinds of address are built from the scheme, host and port of the project URL. An
 * HTTP reply completes its promise when it finishes, while the socket's several end signals are
 * merged into one socketClosed through _socketInUse.
 */
#include "supabase_transport.h"

#include "backend_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QWebSocket>

#include <memory>
#include <utility>

namespace kestrin::supabase {

namespace {

// Qt counts this as time without any bytes moving, not as a limit on the whole transfer.
constexpr int requestTimeoutMs = 30'000;

}  // namespace

SupabaseTransport::SupabaseTransport(const QUrl& projectUrl, QObject* parent)
    : QObject(parent),
      _base(projectUrl.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                QUrl::StripTrailingSlash)
                .toEncoded()),
      _network(new QNetworkAccessManager(this)),
      _socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)) {
    connect(_socket, &QWebSocket::connected, this, &SupabaseTransport::socketOpened);
    // A refused connection reports only an error, a dropped one an error and a disconnect:
    // either way the socket is reported closed once.
    connect(_socket, &QWebSocket::disconnected, this, &SupabaseTransport::reportSocketClosed);
    connect(_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this] {
                if (_socket->state() == QAbstractSocket::UnconnectedState) {
                    reportSocketClosed();
                }
            });
    connect(_socket, &QWebSocket::textMessageReceived, this, &SupabaseTransport::frameReceived);
}

SupabaseTransport::~SupabaseTransport() {
    // No signals from a socket torn down with us.
    _socket->disconnect(this);
}

QUrl SupabaseTransport::urlFor(const QByteArray& pathAndQuery, bool websocket) const {
    QByteArray url = _base + pathAndQuery;
    if (websocket) {
        if (url.startsWith("https:")) {
            url.replace(0, 5, "wss");
        } else if (url.startsWith("http:")) {
            url.replace(0, 4, "ws");
        }
    }
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QFuture<HttpResponse> SupabaseTransport::send(const HttpRequest& request) {
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    QNetworkRequest networkRequest(urlFor(request.pathAndQuery, false));
    networkRequest.setTransferTimeout(requestTimeoutMs);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    QNetworkReply* reply = _network->sendCustomRequest(networkRequest, request.method, request.body);
    connect(reply, &QNetworkReply::finished, this, [reply, promise] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The status decides, not reply->error(), because Qt also reports an error for answers
        // such as 404. No status means that no HTTP answer came.
        if (!status.isValid()) {
            promise->setException(std::make_exception_ptr(NetworkError(reply->errorString())));
        } else {
            HttpResponse response;
            response.status = status.toInt();
            response.headers = reply->rawHeaderPairs();
            response.body = reply->readAll();
            promise->addResult(std::move(response));
        }
        promise->finish();
    });
    return promise->future();
}

void SupabaseTransport::openSocket(const QByteArray& pathAndQuery) {
    if (_socket->state() != QAbstractSocket::UnconnectedState) {
        // Must come before the flag is set: a disconnect signalled during abort() belongs to the
        // old connection and is reported as its end, leaving the flag to the new one.
        _socket->abort();
    }
    _socketInUse = true;
    _socket->open(urlFor(pathAndQuery, true));
}

void SupabaseTransport::reportSocketClosed() {
    // The first end signal takes the flag, so a second one for the same connection emits nothing.
    if (std::exchange(_socketInUse, false)) {
        emit socketClosed();
    }
}

void SupabaseTransport::closeSocket() {
    _socket->close();
}

void SupabaseTransport::abortSocket() {
    _socket->abort();
}

bool SupabaseTransport::sendFrame(const QString& frame) {
    if (_socket->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    // The call returns the number of bytes sent, so 0 means failure except for an empty frame.
    return _socket->sendTextMessage(frame) > 0 || frame.isEmpty();
}

}  // namespace kestrin::supabase
