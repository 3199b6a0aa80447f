#pragma once

#include <QObject>

class QLineEdit;

namespace platform {

// Text boxes that take typed dates, times, counts and codes turn light yellow with their whole text
// selected while they have the focus, and white again when they lose it.
class FocusHighlight : public QObject {
    Q_OBJECT
public:
    static void install(QLineEdit* box);
    // The focused look, for a box that keeps the focus after a refused entry.
    static void highlight(QLineEdit* box);
    static void unhighlight(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace platform
