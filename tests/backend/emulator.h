/*
 * Connects a test to the running emulator, outside the client under test. Emulator::load has to
 * succeed first, because it reads the address and keys and creates the transport that raw and
 * control send through. Both wait for the reply and return nothing when the request fails or times
 * out. SettingOverride uses control to read a setting, change it and put the old value back on
 * destruction.
 */
#pragma once

// The local backend emulator of the `local_backend` CTest fixture, seen from a test: its URL,
// keys and test controls.

#include "backend/e2e_support.h"
#include "backend/supabase/supabase_transport.h"

#include <QFile>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

using nlohmann::json;

// The emulator started by the local_backend fixture, and its test controls.
class Emulator {
    using HttpRequest = kestrin::supabase::HttpRequest;
    using HttpResponse = kestrin::supabase::HttpResponse;
    using Header = kestrin::supabase::Header;
    using SupabaseTransport = kestrin::supabase::SupabaseTransport;

public:
    // On failure it fills problem, which must not be null, and leaves the transport unset, so raw
    // and control may not be called.
    bool load(QString* problem) {
        const QString stateFile = qEnvironmentVariable("MORVELO_LOCAL_BACKEND");
        QFile file(stateFile);
        if (stateFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            *problem = QStringLiteral("MORVELO_LOCAL_BACKEND does not name the emulator's state file");
            return false;
        }
        const auto state = kestrin::supabase::parseJson(file.readAll());
        using kestrin::supabase::stringMember;
        // All three members are checked here because the lines below dereference them
        // unconditionally.
        if (!state || !stringMember(*state, "url") || !stringMember(*state, "publishableKey") ||
            !stringMember(*state, "controlKey")) {
            *problem = QStringLiteral("the emulator's state file is incomplete");
            return false;
        }
        url = QUrl(*stringMember(*state, "url"));
        publishableKey = *stringMember(*state, "publishableKey");
        controlKey = *stringMember(*state, "controlKey");
        _transport = std::make_unique<SupabaseTransport>(url);
        return true;
    }

    // A request straight to the emulator, bypassing the client under test.
    std::optional<HttpResponse> raw(const QByteArray& method, const QByteArray& pathAndQuery,
                                    const QByteArray& bearer = {}, const QByteArray& body = {}) {
        HttpRequest request{method, pathAndQuery, {Header("apikey", publishableKey.toUtf8())}, body};
        // An empty bearer leaves the Authorization header out, so the request carries the API key
        // alone.
        if (!bearer.isEmpty()) {
            request.headers.append(Header("Authorization", "Bearer " + bearer));
        }
        if (!body.isEmpty()) {
            request.headers.append(Header("Content-Type", "application/json"));
        }
        return settle(_transport->send(request)).value;
    }

    // Authorizes with the control key instead of the API key. A GET goes out without a body,
    // whatever body was passed.
    std::optional<HttpResponse> control(const QByteArray& method, const QByteArray& path,
                                        const json& body = json::object()) {
        HttpRequest request{method, "/_emulator/v1/" + path,
                            {Header("Authorization", "Bearer " + controlKey.toUtf8()),
                             Header("Content-Type", "application/json")},
                            method == "GET" ? QByteArray() : kestrin::supabase::serializeJson(body)};
        return settle(_transport->send(request)).value;
    }

    QUrl url;
    QString publishableKey;
    QString controlKey;

private:
    // Null until load succeeds.
    std::unique_ptr<SupabaseTransport> _transport;
};

// Restores an emulator setting when the test ends, whether it passes or not.
class SettingOverride {
public:
    SettingOverride(Emulator& emulator, const char* name, const json& value)
        : _emulator(emulator), _name(name) {
        // The old value has to be read before the PATCH replaces it.
        const auto current = emulator.control("GET", "settings");
        bool known = false;
        if (current && current->status == 200) {
            const json settings = json::parse(current->body.toStdString());
            known = settings.contains(name);
            _previous = settings.value(name, json());  // null is a setting's value too ("no limit")
        }
        const auto changed = emulator.control("PATCH", "settings", {{name, value}});
        // True only if the setting was found and the change was accepted, so the destructor never
        // writes back a value that was not read.
        _applied = known && changed && changed->status == 200;
    }
    ~SettingOverride() {
        if (_applied) {
            _emulator.control("PATCH", "settings", {{_name, _previous}});
        }
    }
    bool applied() const { return _applied; }

private:
    // Must outlive this object, since the destructor sends a request through it.
    Emulator& _emulator;
    // Only the pointer is kept, so the name should be a string literal or live as long.
    const char* _name;
    json _previous;
    bool _applied = false;
};

