#pragma once

#include "http_message.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QWebSocket;

namespace kestrin::supabase {

// The client's only contact with the network: HTTP requests to the project and the one
// realtime websocket. Everything above it works with message values.
class SupabaseTransport : public QObject {
    Q_OBJECT

public:
    // `projectUrl`: "https://<ref>.supabase.co" (or a local emulator's http URL).
    explicit SupabaseTransport(const QUrl& projectUrl, QObject* parent = nullptr);
    ~SupabaseTransport() override;

    // Sends a request below the project URL. Any HTTP answer, error statuses included, is a
    // result; the future fails only with NetworkError, when no answer arrived within 30 s.
    QFuture<HttpResponse> send(const HttpRequest& request);

    // Opens the websocket at that path below the project URL (ws:// for http, wss:// for
    // https), dropping a socket still open.
    void openSocket(const QByteArray& pathAndQuery);
    // Closes the socket; socketClosed follows.
    void closeSocket();
    // Drops the connection at once, as a broken network would; socketClosed follows.
    void abortSocket();
    bool sendFrame(const QString& frame);

signals:
    void socketOpened();
    // The socket is gone: closed by either side, dropped, or it could not be opened.
    void socketClosed();
    void frameReceived(const QString& frame);

private:
    QUrl urlFor(const QByteArray& pathAndQuery, bool websocket) const;
    void reportSocketClosed();

    QByteArray _base;  // scheme://host[:port], without a trailing slash
    QNetworkAccessManager* _network;
    QWebSocket* _socket;
    bool _socketInUse = false;  // opened and not yet reported closed
};

}  // namespace kestrin::supabase
