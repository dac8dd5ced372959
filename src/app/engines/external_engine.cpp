/*
 * Keeps the user's GTP engines in QSettings, offers a detected GNU Go beside them, and checks and
 * resolves their programs. The stored list is read by load and combined with detection in
 * available, which find then searches. validate compares against the list its caller passes and
 * stores nothing, so it has to be called before save, which replaces the whole stored list with
 * the one given.
 */
#include "engines/external_engine.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace kestrin {
namespace {

const QString kGroup = QStringLiteral("externalEngines");

// The rule for when a name is taken: " gnu go " and "GNU Go" count as one.
bool sameName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

QList<ExternalEngineConfig> ExternalEngineStore::load(QSettings& settings) {
    QList<ExternalEngineConfig> engines;
    const int count = settings.beginReadArray(kGroup);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        ExternalEngineConfig engine;
        engine.name = settings.value(QStringLiteral("name")).toString().trimmed();
        engine.program = settings.value(QStringLiteral("program")).toString().trimmed();
        engine.arguments = settings.value(QStringLiteral("arguments")).toStringList();
        if (!engine.name.isEmpty() && !engine.program.isEmpty()) engines.append(engine);
    }
    settings.endArray();
    return engines;
}

void ExternalEngineStore::save(QSettings& settings, const QList<ExternalEngineConfig>& engines) {
    // Without this, saving 2 engines over 3 would leave the keys of the third behind in the group.
    settings.remove(kGroup);
    settings.beginWriteArray(kGroup, static_cast<int>(engines.size()));
    for (int i = 0; i < engines.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("name"), engines[i].name);
        settings.setValue(QStringLiteral("program"), engines[i].program);
        settings.setValue(QStringLiteral("arguments"), engines[i].arguments);
    }
    settings.endArray();
    // Writes the change to permanent storage at once instead of waiting for the event loop.
    settings.sync();
}

std::optional<ExternalEngineConfig> ExternalEngineStore::detectGnuGo(const QStringList& extraFolders) {
    QString program = QStandardPaths::findExecutable(QStringLiteral("gnugo"));
    // Reached only when the PATH has no gnugo; given a folder list, findExecutable looks in those
    // folders alone.
    if (program.isEmpty()) program = QStandardPaths::findExecutable(QStringLiteral("gnugo"), extraFolders);
    if (program.isEmpty()) return std::nullopt;
    // Area scoring with every stone on the board alive: GNU Go counts the Chinese way and
    // captures the dead stones before it passes.
    return ExternalEngineConfig{
        kGnuGoName, program,
        {QStringLiteral("--mode"), QStringLiteral("gtp"), QStringLiteral("--chinese-rules"),
         QStringLiteral("--capture-all-dead")},
        true};
}

QList<ExternalEngineConfig> ExternalEngineStore::available(QSettings& settings) {
    QList<ExternalEngineConfig> engines = load(settings);
    const bool gnuGoAdded = std::any_of(engines.begin(), engines.end(),
                                        [](const auto& e) { return sameName(e.name, kGnuGoName); });
    if (!gnuGoAdded) {
        if (auto gnuGo = detectGnuGo()) engines.prepend(*gnuGo);
    }
    return engines;
}

std::optional<ExternalEngineConfig> ExternalEngineStore::find(QSettings& settings, const QString& name) {
    for (const ExternalEngineConfig& engine : available(settings)) {
        // Compares exactly, unlike sameName: "gnu go" does not find "GNU Go".
        if (engine.name == name) return engine;
    }
    return std::nullopt;
}

std::optional<QString> ExternalEngineStore::validate(const ExternalEngineConfig& engine,
                                                     const QList<ExternalEngineConfig>& existing) {
    // The trimmed name is what counts, so 60 characters with spaces around them still pass the
    // length check.
    const QString name = engine.name.trimmed();
    if (name.isEmpty()) return QStringLiteral("Motorun bir adı olmalı.");
    if (name.size() > kMaxNameLength) {
        return QStringLiteral("Motorun adı en çok %1 karakter olabilir.").arg(kMaxNameLength);
    }
    if (sameName(name, kStrongEngineName) ||
        std::any_of(existing.begin(), existing.end(), [&](const auto& e) { return sameName(e.name, name); })) {
        return QStringLiteral("\"%1\" adında bir motor zaten var.").arg(name);
    }
    if (engine.program.trimmed().isEmpty()) return QStringLiteral("Motorun programı belirtilmeli.");
    if (resolveProgram(engine.program).isEmpty()) {
        return QStringLiteral("Program bulunamadı ya da çalıştırılamıyor: %1").arg(engine.program.trimmed());
    }
    return std::nullopt;
}

// A bare "gnugo" is looked up on the PATH, while "./gnugo" or a name with a backslash is taken as
// a file path and made absolute. An empty result means that nothing executable was found.
QString ExternalEngineStore::resolveProgram(const QString& program) {
    const QString text = program.trimmed();
    if (text.isEmpty()) return {};
    if (!text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'))) {
        return QStandardPaths::findExecutable(text);
    }
    const QFileInfo file(text);
    return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
}

QStringList ExternalEngineStore::splitArguments(const QString& text) {
    return QProcess::splitCommand(text);
}

QString ExternalEngineStore::joinArguments(const QStringList& arguments) {
    QStringList words;
    for (const QString& argument : arguments) {
        if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('"'))) {
            words.append(argument);
        } else {
            QString quoted = argument;
            // Three quotes are how QProcess::splitCommand reads one literal quote, so a"b becomes
            // "a"""b" and splits back into the same word.
            quoted.replace(QLatin1String("\""), QLatin1String("\"\"\""));
            words.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
        }
    }
    return words.join(QLatin1Char(' '));
}

}  // namespace kestrin
