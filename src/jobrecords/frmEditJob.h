#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Corrects one field of the job loaded in the workspace's job frame. Opened for one field, it shows
// only that field's frame; Apply accepts the dialog with the corrected value, which the workspace then
// applies to its job. It writes nothing to the database.
class frmEditJob : public QDialog {
    Q_OBJECT
public:
    explicit frmEditJob(QWidget* parent = nullptr);

    // The field (0 date, 2 type, 7 start, 8 length, 9 submitted, 10 reference) and the label's caption.
    void PopForm(int lblIndex, const QVariant& lblValue);

    // Once accepted: the field corrected and its value, a QDate for the date, a QDateTime for the start,
    // the chosen type's id (qlonglong) for the type, and the text as it is stored for the length, the
    // submitted stamp and the reference.
    int editedField() const { return m_field; }
    QVariant editedValue() const { return m_value; }

    // Frames and Apply buttons by the index of the field they edit.
    QGroupBox* frEdit[11] = {};
    QPushButton* cmdApply[11] = {};
    QPushButton* cmdCancel = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr; // "Hours", over its box
    QLabel* lblMinHead = nullptr;
    QLabel* lblSecHead = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;

    QLineEdit* txtJobDate = nullptr;
    QLineEdit* txtStartDate = nullptr;
    QLineEdit* txtStartTime = nullptr;
    QLineEdit* txtHr = nullptr;
    QLineEdit* txtMin = nullptr;
    QLineEdit* txtSec = nullptr;
    QLineEdit* txtDateSub = nullptr;
    QLineEdit* txtTimeSub = nullptr;
    QLineEdit* txtRefId = nullptr;
    QListWidget* List1 = nullptr;

    void cmdApply_Click(int index);
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrames();
    void PopList();
    // The type list's column widths in characters for these rows (client, type, unit, rate): each as
    // wide as its longest text, the client and type columns narrowed only where the screen's room
    // runs out. Sets the heading and the list's width to match.
    QList<int> fitTypeColumns(const QList<QStringList>& rows);
    bool isDateBox(const QLineEdit* box) const;
    bool isValidated(const QObject* box) const;
    bool holdsValue(const QLineEdit* box) const;
    // Keeps the focus in a box whose text is no date or time, with its message.
    void refuse(QLineEdit* box);
    // False, after refusing the first box of the list that holds no valid value.
    bool checkBoxes(std::initializer_list<QLineEdit*> boxes);
    bool pendingRefusal();

    QPointer<QLineEdit> m_refused;
    int m_field = -1;
    QVariant m_value;
};
