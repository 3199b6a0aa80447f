#pragma once

#include <QDialog>

class frmCallTemp : public QDialog {
    Q_OBJECT
public:
    explicit frmCallTemp(QWidget* parent = nullptr);
};
