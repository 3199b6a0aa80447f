#pragma once

#include <QDialog>

class frmAddJob : public QDialog {
    Q_OBJECT
public:
    explicit frmAddJob(QWidget* parent = nullptr);
};
