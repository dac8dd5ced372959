// Shared by the application probes: starts `KestrinApp.qml` exactly as `morvelo` does, with a
// saved local profile in a temporary documents folder, and finds items in the window.
#pragma once

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "app_environment.h"
#include "storage/profile_repository.h"

namespace probe {

// The visible item named `name` in the visual tree below `root`, if any.
inline QQuickItem* visibleItem(QQuickItem* root, const QString& name) {
    if (!root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = visibleItem(child, name)) return found;
    }
    return nullptr;
}

// The application window, started with the nickname "Ayşe" saved, or null.
inline QQuickWindow* startApplication(QQmlApplicationEngine& engine, const QTemporaryDir& documents) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QString folder = documents.filePath(QStringLiteral("kestrin"));
    kestrin::ProfileRepository(kestrin::filesystemPath(folder))
        .save(kestrin::Profile{"Ayşe", kestrin::currentTimestamp()});

    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Point the documents folder at the prepared profile before the gate reads it.
    QQmlComponent importer(&engine);
    importer.setData("import Morvelo\nimport QtQml\nQtObject {}", QUrl());
    delete importer.create();
    engine.singletonInstance<kestrin::AppEnvironment*>(qmlTypeId("Morvelo", 1, 0, "AppEnvironment"))
        ->setDocumentsFolder(folder);

    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Morvelo/KestrinApp.qml")));
    return qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
}

}  // namespace probe
