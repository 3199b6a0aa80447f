#pragma once

#include <QDialog>

class frmEditJob : public QDialog {
    Q_OBJECT
public:
    explicit frmEditJob(QWidget* parent = nullptr);
};
