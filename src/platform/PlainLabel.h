#pragma once

#include <QLabel>

namespace platform {

// A label that shows its text exactly as given: a name, reference or path with markup in it (a
// typed "<b>") is never read as rich text.
inline QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

inline QLabel* plainLabel(QWidget* parent) {
    return plainLabel(QString(), parent);
}

} // namespace platform
