/*
 * Shows the stored and detected engines as ready-made rows and edits the stored ones. addEngine()
 * and removeEngine() load the list from QSettings, change it, save it and then call _reload(), so
 * the rows are rebuilt from the settings and not patched in memory.
 */
#include "ui/screens/settings_controller.h"

#include <QSettings>

#include "engines/external_engine.h"

namespace kestrin {

SettingsController::SettingsController(QObject* parent) : QObject(parent) {
    _reload();
}

void SettingsController::_reload() {
    QSettings settings;
    _engines.clear();
    for (const ExternalEngineConfig& engine : ExternalEngineStore::available(settings)) {
        QString commandLine = engine.program;
        // Joined by the store's own counterpart to splitArguments(), which addEngine() uses on
        // what the user typed.
        if (!engine.arguments.isEmpty()) commandLine += QLatin1Char(' ') + ExternalEngineStore::joinArguments(engine.arguments);
        _engines.append(QVariantMap{{QStringLiteral("name"), engine.name},
                                    {QStringLiteral("commandLine"), commandLine},
                                    {QStringLiteral("detected"), engine.detected}});
    }
    emit enginesChanged();
}

void SettingsController::_setAddError(const QString& error) {
    if (_addError == error) return;
    _addError = error;
    emit addErrorChanged();
}

bool SettingsController::addEngine(const QString& name, const QString& program, const QString& arguments) {
    QSettings settings;
    const ExternalEngineConfig engine{name.trimmed(), program.trimmed(), ExternalEngineStore::splitArguments(arguments), false};
    // Checked against the available engines, which include detected ones, while the list changed
    // and saved below is the one load() returns. A refusal leaves the settings untouched.
    if (const auto error = ExternalEngineStore::validate(engine, ExternalEngineStore::available(settings))) {
        _setAddError(*error);
        return false;
    }
    QList<ExternalEngineConfig> engines = ExternalEngineStore::load(settings);
    engines.append(engine);
    ExternalEngineStore::save(settings, engines);
    // Clears the message of an earlier refused attempt; it signals a change only if there was one.
    _setAddError({});
    emit messageRequested(QStringLiteral("Motor eklendi: ") + engine.name);
    _reload();
    return true;
}

void SettingsController::removeEngine(const QString& name) {
    QSettings settings;
    QList<ExternalEngineConfig> engines = ExternalEngineStore::load(settings);
    const auto removed = engines.removeIf([&](const ExternalEngineConfig& e) { return e.name == name; });
    // A name that is not in the loaded list changes nothing: no save, no message, no reload.
    if (removed == 0) return;
    ExternalEngineStore::save(settings, engines);
    emit messageRequested(QStringLiteral("Motor silindi: ") + name);
    _reload();
}

}  // namespace kestrin
