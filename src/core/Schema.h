#pragma once

#include <QString>
#include <QStringList>

// Prepares an application folder: data/dB.mdb and data/BU.mdb with their tables (encrypted with the
// given passwords), templates/ and reports/. An existing database is never touched. The application
// itself never calls this; the set-up tool and the tests do.
namespace Schema {

bool prepareAppFolder(const QString& appDir, const QString& dbPassword, const QString& buPassword,
                      QStringList* messages, QString* error);

} // namespace Schema
