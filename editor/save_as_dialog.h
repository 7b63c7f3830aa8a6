// SPDX-License-Identifier: MIT
// 名前を付けて保存: a route is saved as its number in a fare folder, its announcements and
// readings in an announcement folder (the same one unless chosen otherwise).
#pragma once

#include "editor/route_data.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

class SaveAsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaveAsDialog)

public:
    SaveAsDialog(const RoutePlace& initial, QWidget* parent = nullptr);
    RoutePlace place() const;

private:
    QSpinBox* m_number = nullptr;
    QLineEdit* m_fareFolder = nullptr;
    QLineEdit* m_tapeFolder = nullptr;
};
