#pragma once

#include <QString>
#include <QTest>

#include <nlohmann/json.hpp>

// QCOMPARE for JSON values, shown as their serialized text when they differ.
#define QCOMPARE_JSON(actual, expected)                                   \
    QCOMPARE(QString::fromStdString(nlohmann::json(actual).dump()),       \
             QString::fromStdString(nlohmann::json(expected).dump()))
