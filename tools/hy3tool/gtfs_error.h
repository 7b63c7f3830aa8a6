// SPDX-License-Identifier: MIT
// Why a GTFS feed could not be converted, in words for the user (naming file and line where known).
#pragma once

#include <QString>

#include <stdexcept>

class GtfsError : public std::runtime_error
{
public:
    explicit GtfsError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
